#include "desktop/services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "desktop/message_box.h"

namespace zv::desktop {
namespace {

// Removes an environment variable for the lifetime of the object.
class ScopedUnset {
public:
    explicit ScopedUnset(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        unsetenv(name);
    }
    ~ScopedUnset() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        }
    }
    ScopedUnset(const ScopedUnset&) = delete;
    ScopedUnset& operator=(const ScopedUnset&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The program's start-up puts the GTK message box behind the platform's seam; without a display
// it answers like the toolkit-free default instead of waiting for a person.
TEST(DesktopServices, InstallTheMessageBoxThatFallsBackWithoutADisplay) {
    ScopedUnset display("DISPLAY");
    ScopedUnset wayland("WAYLAND_DISPLAY");
    InstallServices();
    EXPECT_EQ(&platform::ServiceSeam<platform::MessageBoxService>::Get(), &GtkMessageBoxService());

    ::testing::internal::CaptureStderr();
    const int answer = platform::ShowMessage("继续?", "zv", platform::MessageButtons::YesNo);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[zv] 继续?\n");
    EXPECT_EQ(answer, platform::kIdYes);
    platform::ServiceSeam<platform::MessageBoxService>::Install(nullptr);
}

}  // namespace
}  // namespace zv::desktop
