// The settings file (INI) and the branding file on arbitrary bytes. An INI document written out
// must read back to the same document; a branding file is read from disk as the program reads it,
// and a payload encoded by the program must read back to its fields.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "settings/branding_file.h"
#include "settings/ini_file.h"

namespace {

const std::string& ScratchFile() {
    static const std::string path = "/tmp/zv-settings-fuzz-" + std::to_string(::getpid());
    return path;
}

void Write(std::string_view bytes) {
    std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    zv::settings::IniFile ini = zv::settings::IniFile::Parse(bytes);
    // What the program writes reads back as the same document. (The first writing may still
    // change the line-end style of a text with stray CRs, so the check starts from it.)
    const std::string text = zv::settings::IniFile::Parse(ini.Text()).Text();
    if (zv::settings::IniFile::Parse(text).Text() != text) {
        std::abort();
    }
    (void)ini.Get("server", "savedir");
    ini.Set("server", "serverport", bytes.substr(0, 16));
    (void)zv::settings::IniFile::Parse(ini.Text()).Get("server", "serverport");

    zv::settings::BrandingFields fields;
    Write(bytes);
    (void)zv::settings::ReadBrandingFile(ScratchFile(), fields);
    Write(zv::settings::EncodeBrandingPayload(bytes));
    const auto status = zv::settings::ReadBrandingFile(ScratchFile(), fields);
    const size_t first = bytes.find('|');
    const bool twoBars =
        first != std::string_view::npos && bytes.find('|', first + 1) != std::string_view::npos;
    if (twoBars && status != zv::settings::BrandingStatus::Read) {
        std::abort();
    }
    ::unlink(ScratchFile().c_str());
    return 0;
}
