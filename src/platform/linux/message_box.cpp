#include "platform/message_box.h"

#include <cstdio>
#include <string>

namespace zv::platform {
namespace {

// Without a desktop nobody can answer: the text goes to standard error and the question takes
// its default answer, so that the program never waits for a person.
class TextMessageBox final : public MessageBoxService {
public:
    int Show(std::string_view text, std::string_view caption, MessageButtons buttons) override {
        return ShowMessageOnStandardError(text, caption, buttons);
    }
};

}  // namespace

int ShowMessageOnStandardError(std::string_view text, std::string_view caption,
                               MessageButtons buttons) {
    std::string line = "[";
    line.append(caption).append("] ").append(text).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? kIdYes
                                                                                      : kIdOk;
}

template <>
MessageBoxService& ServiceSeam<MessageBoxService>::DefaultInstance() {
    static TextMessageBox instance;
    return instance;
}

}  // namespace zv::platform
