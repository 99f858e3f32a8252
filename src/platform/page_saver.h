#pragma once

#include <optional>
#include <string>

#include "platform/service.h"

namespace zv::platform {

/// Loads a web page off screen and gives it as one MHTML text. Needs a web engine: the
/// platform's default has none and gives nothing; the host installs its own.
class PageSaverService {
public:
    virtual ~PageSaverService() = default;
    /// The MHTML text of the page at the address; nothing when it could not be loaded. Called
    /// on the main thread or on a worker (the host runs the engine on the main thread).
    virtual std::optional<std::string> SaveAsMhtml(const std::string& url) = 0;
};

/// The page saver in use.
inline PageSaverService& PageSaver() {
    return ServiceSeam<PageSaverService>::Get();
}

}  // namespace zv::platform
