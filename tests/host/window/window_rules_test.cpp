/*
 * Tests the host window's pure decision rules, none of which need a window or a page. The title is
 * built from a template, an optional script answer is turned into a quit action, and tray clicks,
 * drag targets, dropped file URIs and key state bits are each mapped to plain values.
 * ExternalObjectRule decides what the page's external object is: a host object created once and
 * bound through SetZVStateData, then the page window, until the page asks for the object again.
 */
#include "host/window/window_rules.h"

#include <gtest/gtest.h>

#include "host/window/external_rule.h"

namespace zv::host {
namespace {

using script::Variant;
using Action = QuitDecision::Action;

TEST(WindowRules, TitleReplacesCompanyAndVersion) {
    // "{0}" takes the company text and "{1}" the version "2.0", and a state suffix is always
    // appended.
    EXPECT_EQ(BuildWindowTitle("{0} 办公 {1}", "ACME"), "ACME 办公 2.0 [状态: 未登陆]");
    // An empty company text leaves only the suffix, with its leading space.
    EXPECT_EQ(BuildWindowTitle("{0}{0}", ""), " [状态: 未登陆]");
    // The company text is not searched again, so a "{1}" inside it stays as it is.
    EXPECT_EQ(BuildWindowTitle("zv", "{1}"), "zv [状态: 未登陆]");
}

// No function, an empty value or an empty string quits at once, and a non-empty string quits after
// asking it as the question; only VT_I4 0 and -1 choose the tray or hiding, and only false does
// nothing.
TEST(WindowRules, QuitAnswers) {
    const struct {
        std::optional<Variant> answer;
        Action action;
        std::string question;
    } cases[] = {
        {std::nullopt, Action::Quit, ""},
        {Variant(), Action::Quit, ""},
        {Variant::String(""), Action::Quit, ""},
        {Variant::String("确定?"), Action::Quit, "确定?"},
        {Variant::Long(0), Action::HideToTray, ""},
        {Variant::Long(-1), Action::Hide, ""},
        {Variant::Long(2), Action::Quit, ""},
        {Variant::Short(0), Action::Quit, ""},  // only VT_I4 counts
        {Variant::Boolean(true), Action::Quit, ""},
        {Variant::Boolean(false), Action::Nothing, ""},
        {Variant::Double(0), Action::Quit, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer->Describe() : "no function");
        const QuitDecision d = DecideQuit(c.answer);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.question, c.question);
    }
}

TEST(WindowRules, ToggleShowsOrHides) {
    // The last two ticks are compared by their difference: 1501 - 1000 = 501 shows, while exactly
    // 500 does not, so a deactivation caused by the tray click itself does not count as inactive.
    EXPECT_TRUE(ToggleShows(true, false, true, 1000, 999));     // minimized
    EXPECT_TRUE(ToggleShows(false, true, true, 1000, 999));     // hidden
    EXPECT_TRUE(ToggleShows(false, false, false, 1501, 1000));  // inactive for long
    EXPECT_FALSE(
        ToggleShows(false, false, false, 1500, 1000));       // the tray click's own deactivation
    EXPECT_FALSE(ToggleShows(false, false, true, 9000, 0));  // active and shown
    // The subtraction wraps in 32 bits: 5 - 0xFFFFFE00 gives 517, which is past 500, so it shows.
    EXPECT_TRUE(ToggleShows(false, false, false, 5, 0xFFFFFE00u));  // tick wrapped
}

TEST(WindowRules, WhatADragOffers) {
    // A uri list gives 1 even next to plain text, UTF8_STRING alone gives 2, and anything else or
    // nothing gives 0.
    EXPECT_EQ(DropKindOfTargets({"text/plain", "text/uri-list"}), 1);
    EXPECT_EQ(DropKindOfTargets({"UTF8_STRING"}), 2);
    EXPECT_EQ(DropKindOfTargets({"image/png", "application/x-color"}), 0);
    EXPECT_EQ(DropKindOfTargets({}), 0);
}

TEST(WindowRules, DroppedFilesAreJoinedInOrder) {
    // Only file URIs are kept; each is percent-decoded into a path, so %E6%96%87 becomes a
    // character and %7C becomes "|" inside the last name, and the list has no trailing separator.
    EXPECT_EQ(JoinDroppedFiles({"file:///home/u/a.txt", "file:///home/u/%E6%96%87.doc",
                                "https://example.invalid/x", "file:///tmp/b%7Cc"}),
              "/home/u/a.txt|/home/u/文.doc|/tmp/b|c");
    const std::string longName(600, 'x');
    // The 601-character path is cut to 520 characters: the slash and 519 of the letters.
    EXPECT_EQ(JoinDroppedFiles({"file:///" + longName}), "/" + std::string(519, 'x'));
    EXPECT_EQ(JoinDroppedFiles({}), "");
}

TEST(WindowRules, KeyStateBits) {
    EXPECT_EQ(KeyStateOf(0), 0u);
    // Each input bit maps to one output bit: bit 8 gives 0x01 and bit 2 gives 0x08; the second
    // case sets four bits whose results add up to 0x36.
    EXPECT_EQ(KeyStateOf((1u << 8) | (1u << 2)), 0x09u);  // left button + control
    EXPECT_EQ(KeyStateOf((1u << 0) | (1u << 3) | (1u << 9) | (1u << 10)), 0x36u);
}

// A stand-in for CHostInfo that records SetZVStateData.
class FakeHostInfo final : public script::Dispatch {
public:
    // Keeps the first argument of any call as an integer, so a test can see which value
    // SetZVStateData was given.
    script::InvokeResult Invoke(script::DISPID, script::InvokeKind,
                                std::vector<Variant> args) override {
        boundTo = args.at(0).IntegerValue();
        return {};
    }
    // Only the name SetZVStateData has an id, 46; any other name is unknown.
    std::optional<script::DISPID> GetIdOfName(std::string_view name) const override {
        return name == "SetZVStateData" ? std::optional<script::DISPID>(46) : std::nullopt;
    }
    int64_t boundTo = 0;
};

TEST(ExternalRule, HostObjectFirstThenPageWindowUntilThePageResets) {
    script::AppState state;
    // An empty optional means the page has no such function, which never counts as a reset.
    std::optional<Variant> getcom;  // nothing: the page has no i_exe_getcom
    int created = 0;
    ExternalObjectRule rule({[&] { return getcom; },
                             [&]() -> script::DispatchPtr {
                                 ++created;
                                 return std::make_shared<FakeHostInfo>();
                             },
                             &state, 17});
    const ExternalAnswer first = rule.Answer();
    ASSERT_EQ(first.kind, ExternalAnswer::Kind::Object);
    EXPECT_EQ(static_cast<FakeHostInfo&>(*first.object).boundTo, 17);
    // The created object is also stored in the shared AppState.
    EXPECT_EQ(state.external, first.object);

    // After the first answer the rule gives the page window until a reset is seen.
    EXPECT_EQ(rule.Answer().kind, ExternalAnswer::Kind::PageWindow);
    getcom = Variant::Short(1);  // only VT_I4 1 resets
    EXPECT_EQ(rule.Answer().kind, ExternalAnswer::Kind::PageWindow);

    getcom = Variant::Long(1);
    const ExternalAnswer again = rule.Answer();
    EXPECT_EQ(again.kind, ExternalAnswer::Kind::Object);
    EXPECT_EQ(again.object, first.object);  // the cached object, not a new one
    EXPECT_EQ(created, 1);
}

TEST(ExternalRule, NoObjectWhenCreationFails) {
    script::AppState state;
    // Neither a getcom function nor a working creator: the first answer is None, the count still
    // goes to 1, and later answers fall back to the page window.
    ExternalObjectRule rule({nullptr, [] { return script::DispatchPtr(); }, &state, 1});
    EXPECT_EQ(rule.Answer().kind, ExternalAnswer::Kind::None);
    EXPECT_EQ(rule.counter(), 1);
    EXPECT_EQ(rule.Answer().kind, ExternalAnswer::Kind::PageWindow);
}

}  // namespace
}  // namespace zv::host
