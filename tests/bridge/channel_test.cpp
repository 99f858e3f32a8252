#include "bridge/channel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <thread>

namespace zv::bridge {
namespace {

WireMessage CallOf(const std::string& name, int32_t arg) {
    WireMessage call;
    call.target = CallTarget::PageFunction;
    call.name = name;
    call.args = {WireValue::FromI4(arg)};
    return call;
}

// Two ends on one socket pair: "page" runs on its own thread and serves "zv"'s calls; each end
// may call the other while it serves a call, as the bridge does.
class ChannelPair : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        zv_ = std::make_unique<Channel>(
            fds[0], [this](WireMessage& call) { return ServeOnZv(call); },
            [this](const WireMessage& r) { releases_ += r.count; });
        page_ = std::make_unique<Channel>(
            fds[1], [this](WireMessage& call) { return ServeOnPage(call); }, nullptr);
        pageThread_ = std::thread([this] {
            while (page_->IsOpen()) {
                page_->ServeReady();
                pollfd p{page_->fd(), POLLIN, 0};
                poll(&p, 1, 20);
            }
        });
    }
    void TearDown() override {
        zv_->Close();
        pageThread_.join();
    }

    // zv: "twice" doubles; "ask page" calls the page's "inc" from inside.
    WireMessage ServeOnZv(WireMessage& call) {
        WireMessage reply;
        const int32_t x = static_cast<int32_t>(call.args.at(0).integer);
        if (call.name == "twice") {
            reply.result = WireValue::FromI4(2 * x);
        } else if (call.name == "ask page") {
            WireMessage inner = zv_->Call(CallOf("inc", x));
            reply.result = WireValue::FromI4(static_cast<int32_t>(inner.result.integer) * 10);
        } else {
            reply.status = ReplyStatus::NotFound;
        }
        return reply;
    }
    // page: "inc" adds one; "nest" calls zv's "ask page" (which calls "inc" here again).
    WireMessage ServeOnPage(WireMessage& call) {
        WireMessage reply;
        const int32_t x = static_cast<int32_t>(call.args.at(0).integer);
        if (call.name == "inc") {
            reply.result = WireValue::FromI4(x + 1);
        } else if (call.name == "nest") {
            WireMessage inner = page_->Call(CallOf("ask page", x));
            reply.result = WireValue::FromI4(static_cast<int32_t>(inner.result.integer) + 5);
        } else if (call.name == "close") {
            page_->Close();  // the page side goes away in the middle of a call
        } else if (call.name == "release") {
            page_->SendRelease(HandleSide::Native, 1, static_cast<uint32_t>(x));
        } else {
            reply.status = ReplyStatus::Exception;
            reply.error = "no " + call.name;
        }
        return reply;
    }

    std::unique_ptr<Channel> zv_;
    std::unique_ptr<Channel> page_;
    std::thread pageThread_;
    int releases_ = 0;
};

TEST_F(ChannelPair, CallsNestBothWays) {
    EXPECT_EQ(zv_->Call(CallOf("inc", 1)).result.integer, 2);
    // zv -> page "nest" -> zv "ask page" -> page "inc": ((3 + 1) * 10) + 5.
    EXPECT_EQ(zv_->Call(CallOf("nest", 3)).result.integer, 45);
    const WireMessage error = zv_->Call(CallOf("missing", 0));
    EXPECT_EQ(error.status, ReplyStatus::Exception);
    EXPECT_EQ(error.error, "no missing");
}

TEST_F(ChannelPair, ReleasesArriveWhileWaiting) {
    zv_->Call(CallOf("release", 3));
    zv_->Call(CallOf("inc", 0));  // the release came before this reply
    EXPECT_EQ(releases_, 3);
}

TEST_F(ChannelPair, LostConnectionEndsTheWait) {
    const WireMessage reply = zv_->Call(CallOf("close", 1));
    EXPECT_EQ(reply.status, ReplyStatus::Exception);
    EXPECT_FALSE(zv_->IsOpen());
}

}  // namespace
}  // namespace zv::bridge
