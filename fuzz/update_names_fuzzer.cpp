// The entry names of an update archive on arbitrary bytes: a name that is accepted must stay
// below the target folder (no ".." part, not absolute, no backslash left). A part such as "c:"
// after a "." part is an ordinary folder name here, below the target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/install_update.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    std::string relative;
    if (!zv::update::SafeEntryPath(name, relative)) {
        return 0;
    }
    if (!relative.empty() && relative.front() == '/') {
        std::abort();
    }
    if (relative.find('\\') != std::string::npos) {
        std::abort();
    }
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.compare(start, end - start, "..") == 0) {
            std::abort();
        }
        start = end + 1;
    }
    return 0;
}
