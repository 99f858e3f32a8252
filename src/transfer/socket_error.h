#pragma once

#include <stdexcept>
#include <string>

namespace zv::transfer {

/// A socket failure: the text is the decimal error code, a comma, the tag of the failing step
/// and the system's message for the code. Caught at the top of every transfer thread.
class SocketError : public std::runtime_error {
public:
    /// Carries the composed text.
    explicit SocketError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace zv::transfer
