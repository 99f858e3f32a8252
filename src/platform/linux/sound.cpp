/*
 * Plays sound files through libcanberra as the default SoundService. One context is created on the
 * first Play and reused afterwards. A mutex guards it, so Play and Stop may run on different
 * threads. Every sound is played under the same id, which lets Stop cancel whatever is playing.
 */
#include "platform/sound.h"

#include <canberra.h>

#include <mutex>

#include "base/debug_output.h"

namespace zv::platform {
namespace {

// The one sound the page plays at a time carries this id, so that the next one can stop it.
constexpr uint32_t kSoundId = 1;

class CanberraSound final : public SoundService {
public:
    ~CanberraSound() override {
        if (context_ != nullptr) {
            ca_context_destroy(context_);
        }
    }
    void Stop() override {
        std::lock_guard lock(mutex_);
        if (context_ != nullptr) {
            ca_context_cancel(context_, kSoundId);
        }
    }
    bool Play(const std::string& path) override {
        std::lock_guard lock(mutex_);
        // Creation waits until the first Play. After a failure, context_ is reset to null, so the
        // next Play tries again.
        if (context_ == nullptr && ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            base::DebugOutput("sound: no sound context");
            return false;
        }
        // The property list passed to the variadic call ends with nullptr.
        const int rc = ca_context_play(context_, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(),
                                       CA_PROP_EVENT_DESCRIPTION, "zv", nullptr);
        if (rc != CA_SUCCESS) {
            base::DebugOutput("sound " + path + ": " + ca_strerror(rc));
        }
        return rc == CA_SUCCESS;
    }

private:
    std::mutex mutex_;
    ca_context* context_ = nullptr;
};

}  // namespace

template <>
SoundService& ServiceSeam<SoundService>::DefaultInstance() {
    static CanberraSound instance;
    return instance;
}

}  // namespace zv::platform
