#pragma once

#include <string>

#include "platform/service.h"

namespace zv::platform {

/// Plays sound files asynchronously through the desktop's sound-event library.
class SoundService {
public:
    virtual ~SoundService() = default;
    /// Stops the sound this service is playing, if any.
    virtual void Stop() = 0;
    /// Starts playing the file and returns at once; false when it cannot be played.
    virtual bool Play(const std::string& path) = 0;
};

/// The sound service in use.
inline SoundService& Sounds() {
    return ServiceSeam<SoundService>::Get();
}

}  // namespace zv::platform
