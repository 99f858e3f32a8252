#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zv::transfer {

/// Event numbers the receive server hands to the page (internal code minus 1024).
inline constexpr int kEventMessage = 89;       ///< a message arrived: peer address, text
inline constexpr int kEventUserId = 92;        ///< asks for the local user id
inline constexpr int kEventSenderFolder = 93;  ///< asks for the folder of files from sender si

/// What the page's event function answered.
///
/// Event 93 (the folder for an upload of sender si) is asked on the connection thread before
/// any byte of the body is read, and the answer decides whether the file is taken at all:
///   - a string: the folder the file goes to (an empty string: the default save folder);
///   - the boolean false: refused. The sender gets the refusal reply and nothing is written;
///   - a number: "the user is being asked, ask again". The server asks again every
///     ConsentTiming::askAgainMs until another answer comes; when ConsentTiming::deadlineMs
///     passes first, the upload is refused. That deadline stays well inside the time a sender
///     waits for its writes (30 s for this program's sender, 60 s for the older one), so the
///     sender is still there to read the refusal;
///   - anything else (nothing, true, an object, no event function, a page error): today's
///     meaning, the default save folder; except after a "being asked" answer, when an answer
///     that is neither a folder nor a refusal means the page went away: refused.
/// Pages that only know folders keep working unchanged.
struct EventAnswer {
    enum class Kind { kNone, kText, kRefuse, kAskAgain };
    Kind kind = Kind::kNone;
    std::string text;  ///< for kText (UTF-8)

    /// A text answer.
    static EventAnswer Text(std::string value) { return {Kind::kText, std::move(value)}; }
    /// The refusal answer.
    static EventAnswer Refuse() { return {Kind::kRefuse, {}}; }
    /// The "being asked, ask again" answer.
    static EventAnswer AskAgain() { return {Kind::kAskAgain, {}}; }
    /// The text when the page answered with one.
    std::optional<std::string> TextValue() const {
        return kind == Kind::kText ? std::optional<std::string>(text) : std::nullopt;
    }
};

/// How long the receive server keeps asking the page about an upload (event 93).
struct ConsentTiming {
    int askAgainMs = 300;    ///< pause between two questions while the user is being asked
    int deadlineMs = 20000;  ///< no decision by then: the upload is refused
};

/// Where the receive server reports to the page: the server event function. Called from
/// connection threads; the call is synchronous.
class ServerEvents {
public:
    virtual ~ServerEvents() = default;
    /// Raises an event with its integer and two texts (UTF-8); what the function answered
    /// (kNone also when no function is registered).
    virtual EventAnswer Raise(int eventNumber, int32_t value, const std::string& first,
                              const std::string& second) = 0;
};

}  // namespace zv::transfer
