#pragma once

#include <string_view>

#include "platform/service.h"

namespace zv::platform {

/// Buttons of a message box, with the Windows style values.
enum class MessageButtons { Ok = 0, OkCancel = 1, YesNoCancel = 3, YesNo = 4 };

/// Answers of a message box, with the Windows values.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

/// Shows a text to the user and returns the button chosen. The platform's default has no
/// toolkit (see ShowMessageOnStandardError); a program with a desktop installs its own.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    /// Shows text under caption; returns kIdOk, kIdCancel, kIdYes or kIdNo.
    virtual int Show(std::string_view text, std::string_view caption, MessageButtons buttons) = 0;
};

/// Writes "[caption] text" to standard error and returns the default answer (kIdYes for the
/// yes/no questions, kIdOk otherwise): the message box of a process without a desktop.
int ShowMessageOnStandardError(std::string_view text, std::string_view caption,
                               MessageButtons buttons);

/// Shows a message box through the installed service.
inline int ShowMessage(std::string_view text, std::string_view caption,
                       MessageButtons buttons = MessageButtons::Ok) {
    return ServiceSeam<MessageBoxService>::Get().Show(text, caption, buttons);
}

}  // namespace zv::platform
