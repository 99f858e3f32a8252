#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zv::transfer {

/// Event numbers the receive server hands to the page (internal code minus 1024).
inline constexpr int kEventMessage = 89;       ///< a message arrived: peer address, text
inline constexpr int kEventUserId = 92;        ///< asks for the local user id
inline constexpr int kEventSenderFolder = 93;  ///< asks for the folder of files from sender si

/// Where the receive server reports to the page: the server event function. Called from
/// connection threads; the call is synchronous.
class ServerEvents {
public:
    virtual ~ServerEvents() = default;
    /// Raises an event with its integer and two texts (UTF-8); the function's result when it
    /// returned a string, nothing otherwise (also when no function is registered).
    virtual std::optional<std::string> Raise(int eventNumber, int32_t value,
                                             const std::string& first,
                                             const std::string& second) = 0;
};

}  // namespace zv::transfer
