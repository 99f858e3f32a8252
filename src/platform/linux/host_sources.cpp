// Host identity sources on Linux: getifaddrs and sysfs for adapters, sysfs (or the udev
// database) for disk serials, gethostname/getpwuid for the names.
#include "platform/host_sources.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace zv::platform {
namespace {

// Strips every byte at or below the space character (blanks, tabs, newlines and other control
// bytes) from both ends; a text made only of such bytes becomes empty.
std::string Trim(std::string text) {
    const auto notSpace = [](unsigned char c) { return c > ' '; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

// A missing or unreadable file copies nothing into the buffer, so the result is empty; the newline
// that ends sysfs values is removed by Trim.
std::string ReadTrimmed(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return Trim(text.str());
}

// "aa:bb:cc:dd:ee:ff" as six bytes; empty for anything else.
std::vector<uint8_t> ParseHardwareAddress(const std::string& text) {
    std::vector<uint8_t> bytes;
    unsigned values[6];
    char tail = 0;
    // The trailing %c turns any text after the sixth byte into a count of 7, so
    // "aa:bb:cc:dd:ee:ff:00" is refused; each %2x reads at most two hex digits.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &values[0], &values[1], &values[2],
                    &values[3], &values[4], &values[5], &tail) == 6) {
        bytes.assign(values, values + 6);
    }
    return bytes;
}

std::string DottedText(const sockaddr* address) {
    char text[INET_ADDRSTRLEN] = {};
    if (address == nullptr || address->sa_family != AF_INET) {
        return "0.0.0.0";
    }
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

// A value "E:<key>=<value>" from the udev database record of a block device.
std::string UdevProperty(const std::string& devNumbers, const std::string& key) {
    // devNumbers is the "major:minor" text from the block's dev file, so disk 8:0 reads
    // /run/udev/data/b8:0; a missing record yields no lines and an empty result.
    std::ifstream in("/run/udev/data/b" + devNumbers);
    const std::string prefix = "E:" + key + "=";
    for (std::string line; std::getline(in, line);) {
        // rfind starting at position 0 can only match at the start, so this is a prefix test; the
        // first matching line wins.
        if (line.rfind(prefix, 0) == 0) {
            return Trim(line.substr(prefix.size()));
        }
    }
    return {};
}

class LinuxHostSources : public HostSourcesService {
public:
    std::string HostName() override {
        char name[256] = {};
        // One byte less than the buffer is passed, so the zeroed last byte still ends the text if
        // the name is cut short.
        if (gethostname(name, sizeof name - 1) != 0) {
            return {};
        }
        return name;
    }

    // Looks up the effective user in the password database; if the lookup fails or gives no name,
    // USER is used, and "" if that is unset too.
    std::string LoginName() override {
        struct passwd entry {};
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_name != nullptr) {
            return found->pw_name;
        }
        const char* user = std::getenv("USER");
        return user != nullptr ? user : "";
    }

    std::vector<AdapterRecord> Adapters() override {
        std::vector<AdapterRecord> adapters;
        ifaddrs* list = nullptr;
        // When the interface list cannot be read, the result is an empty list.
        if (getifaddrs(&list) != 0) {
            return adapters;
        }
        // Frees the whole linked list on every return path.
        std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, freeifaddrs);
        std::vector<std::string> names;
        // getifaddrs lists one entry per address family, so one interface can appear several
        // times; names keeps first-seen order, and its index matches the index into adapters.
        for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
            if (item->ifa_name == nullptr || (item->ifa_flags & IFF_LOOPBACK) != 0) {
                continue;
            }
            const std::string name = item->ifa_name;
            auto at = std::find(names.begin(), names.end(), name);
            if (at == names.end()) {
                names.push_back(name);
                adapters.push_back(Describe(name));
                at = names.end() - 1;
            }
            // Only IPv4 addresses are recorded, each paired with its netmask as dotted text.
            if (item->ifa_addr != nullptr && item->ifa_addr->sa_family == AF_INET) {
                adapters[at - names.begin()].addresses.emplace_back(DottedText(item->ifa_addr),
                                                                    DottedText(item->ifa_netmask));
            }
        }
        // Like the system's adapter list: adapters with an IPv4 address, and network cards even
        // while they have none; address-less virtual devices are not adapters.
        std::erase_if(adapters, [](const AdapterRecord& a) {
            std::error_code error;
            // The interface name is the description up to its first space, because Describe
            // appends the driver after a space: "eth0 e1000e" probes /sys/class/net/eth0/device.
            // An error from exists counts as absent.
            return a.addresses.empty() &&
                   !std::filesystem::exists(std::filesystem::path("/sys/class/net") /
                                                a.description.substr(0, a.description.find(' ')) /
                                                "device",
                                            error);
        });
        return adapters;
    }

    std::vector<DiskRecord> Disks() override {
        std::vector<std::filesystem::path> blocks;
        std::error_code error;
        // If /sys/block cannot be opened, the error is stored, the loop visits nothing and the
        // result is empty.
        for (const auto& entry : std::filesystem::directory_iterator("/sys/block", error)) {
            // Physical disks have a device link; loop, ram and mapper devices have none.
            if (std::filesystem::exists(entry.path() / "device", error)) {
                blocks.push_back(entry.path());
            }
        }
        // Sorting by path gives a stable disk order, for example sda before sdb, whatever order
        // the directory returns.
        std::sort(blocks.begin(), blocks.end());
        std::vector<DiskRecord> disks;
        for (const auto& block : blocks) {
            DiskRecord disk;
            disk.serial = ReadTrimmed(block / "device" / "serial");
            disk.model = ReadTrimmed(block / "device" / "model");
            const std::string devNumbers = ReadTrimmed(block / "dev");
            // The udev record is read only when the sysfs file gave nothing and the dev numbers
            // are known; the same holds for the model.
            if (disk.serial.empty() && !devNumbers.empty()) {
                disk.serial = UdevProperty(devNumbers, "ID_SERIAL_SHORT");
            }
            if (disk.model.empty() && !devNumbers.empty()) {
                disk.model = UdevProperty(devNumbers, "ID_MODEL");
            }
            disks.push_back(std::move(disk));
        }
        return disks;
    }

    // Returns 1 when the kernel's machine name contains "64", as x86_64 and aarch64 do, and 0
    // otherwise, including when uname fails.
    int Is64System() override {
        struct utsname names {};
        if (uname(&names) != 0) {
            return 0;
        }
        const std::string machine = names.machine;
        return machine.find("64") != std::string::npos ? 1 : 0;
    }

private:
    // The description is the interface name plus a space and the driver name when device/driver is
    // a readable symlink. hardwareAddress stays empty unless the address file holds exactly six
    // colon-separated bytes.
    static AdapterRecord Describe(const std::string& name) {
        AdapterRecord adapter;
        const std::filesystem::path sys = std::filesystem::path("/sys/class/net") / name;
        std::error_code error;
        const auto driver = std::filesystem::read_symlink(sys / "device" / "driver", error);
        adapter.description = error ? name : name + " " + driver.filename().string();
        adapter.hardwareAddress = ParseHardwareAddress(ReadTrimmed(sys / "address"));
        return adapter;
    }
};

}  // namespace

// One process-wide instance, built on first use and returned to every caller of the seam.
template <>
HostSourcesService& ServiceSeam<HostSourcesService>::DefaultInstance() {
    static LinuxHostSources instance;
    return instance;
}

}  // namespace zv::platform
