#pragma once

// The texts that arrived on the send pipe, waiting for the window's thread to hand them to the
// page. The server thread appends, the window's thread walks; a lock serialises the two.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zv::host {

/// One text message from the send pipe.
struct PendingPipeText {
    uint32_t command = 0;
    uint32_t handled = 0;             ///< 1 once passed to the page
    uint32_t length = 0;              ///< body length announced by the head
    std::optional<std::string> text;  ///< the received bytes (GB18030), released once handled
    uint32_t control = 0;
};

/// The list of pipe texts in order of arrival; handled records stay, without their text.
class PendingPipeTexts {
public:
    /// Appends a record (any thread).
    void Append(PendingPipeText record);
    /// Marks the first unhandled record that holds a text as handled and returns it with its
    /// text (the list keeps it without); nothing when there is none.
    std::optional<PendingPipeText> TakeNext();
    /// A copy of the list (for tests and diagnostics).
    std::vector<PendingPipeText> Records() const;

private:
    mutable std::mutex mutex_;
    std::vector<PendingPipeText> records_;
};

/// What the window's thread does with the texts.
struct PipeTextSink {
    std::function<void()> bringToFront;
    std::function<void(const std::string& script)> runScript;
};

/// Command 6630: every unhandled text in order is decoded from GB18030, turned into its
/// i_SendFile statement and run in the page (the window first comes to the front for 90000000).
void HandPendingTexts(PendingPipeTexts& texts, const PipeTextSink& sink);

}  // namespace zv::host
