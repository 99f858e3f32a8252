/*
 * Writes a bus configuration that listens on a socket in its own temporary folder and allows every
 * user, name and message. It forks dbus-daemon in the foreground and waits up to 10 s for the
 * socket to appear. The constructor returns even if the socket never appears; later connections
 * then fail.
 */
#include "testing/private_bus.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace zv::testing {

PrivateBus::PrivateBus() {
    const std::string socket = dir_ / "bus";
    address_ = "unix:path=" + socket;
    WriteFile(dir_ / "bus.conf",
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>" +
                  address_ +
                  "</listen>"
                  "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                  "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                  "</policy></busconfig>\n");
    const std::string config = "--config-file=" + (dir_ / "bus.conf");
    pid_ = fork();
    if (pid_ == 0) {
        // execlp searches PATH. _exit(127) keeps a failed child from running the parent's exit
        // handlers.
        execlp("dbus-daemon", "dbus-daemon", config.c_str(), "--nofork", nullptr);
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The socket file appearing is taken as the sign that the bus is ready.
    while (access(socket.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PrivateBus::~PrivateBus() {
    if (pid_ > 0) {
        // The daemon is reaped so no zombie outlives the test.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace zv::testing
