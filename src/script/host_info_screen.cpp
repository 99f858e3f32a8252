// IHostInfo: the screen tool, screenshots and the clipboard's pictures and files.
#include <cstdio>
#include <random>
#include <string>

#include "platform/desktop_pictures.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "script/companion_programs.h"
#include "script/host_info.h"
#include "script/window_control.h"

namespace zv::script {
namespace {

// A fresh GUID as the picture files are named: "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X".
std::string NewGuidName() {
    std::random_device random;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char b[16];
    for (unsigned char& x : b) {
        x = static_cast<unsigned char>(byte(random));
    }
    const unsigned data1 =
        (unsigned{b[0]} << 24) | (unsigned{b[1]} << 16) | (unsigned{b[2]} << 8) | b[3];
    const unsigned data2 = (unsigned{b[4]} << 8) | b[5];
    const unsigned data3 = (((unsigned{b[6]} << 8) | b[7]) & 0x0FFF) | 0x4000;  // version 4
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", data1,
                  data2, data3, (b[8] & 0x3F) | 0x80, b[9], b[10], b[11], b[12], b[13], b[14],
                  b[15]);
    return text;
}

// A new picture file's path: the data folder's "temp/" (created as needed) and a GUID name.
std::string NewPictureFile(const settings::CFtsOption& options) {
    const std::string folder = options.dataDirectory + "temp/";
    platform::CreateDirectoryTree(folder);
    return folder + NewGuidName() + ".bmp";
}

}  // namespace

// The files of the clipboard's file list, each followed by "|"; empty without one.
Variant CHostInfo::GetClipBoardFile(const CallArgs&) {
    std::string list;
    for (const std::string& file : platform::Pictures().ClipboardFiles()) {
        list += file + "|";
    }
    return Variant::String(std::move(list));
}

// With a picture on the clipboard: inFileName when it is a text, else the picture written to a
// new picture file and its path (empty when that failed). Without a picture: empty.
Variant CHostInfo::GetClipBoardBitMapFilename(const CallArgs& args) {
    platform::DesktopPictures& pictures = platform::Pictures();
    if (!pictures.ClipboardHasPicture()) {
        return Variant::String("");
    }
    if (args[0].IsText()) {
        return Variant::String(args[0].TextValue());
    }
    std::string path = NewPictureFile(options_);
    if (!pictures.SaveClipboardPicture(path)) {
        return Variant::String("");
    }
    return Variant::String(std::move(path));
}

// The whole screen written to a new picture file: its path, or a null text (the page sees an
// empty one) when that failed.
Variant CHostInfo::GetScreenShotFileName(const CallArgs&) {
    std::string path = NewPictureFile(options_);
    if (!platform::Pictures().SaveScreenPicture(path)) {
        return Variant::String("");
    }
    return Variant::String(std::move(path));
}

// Starts the screen tool beside the program with "-o". isHideVozida non-zero: the main window
// is hidden while the tool runs, waited for, and shown again; zero: the tool runs on its own.
Variant CHostInfo::CapScreen(const CallArgs& args) {
    const std::string tool = options_.programDirectory + std::string(companion::kScreenTool);
    if (!platform::IsRegularFile(tool)) {
        return {};
    }
    const bool hide = args.Long(0) != 0;
    AppState* state = FindAppState(appState_);
    WindowControl* window = hide && state ? state->window : nullptr;
    platform::RunRequest request;
    request.file = tool;
    request.parameters = "-o";
    request.showCommand = platform::kShowNormal;
    request.wait = hide;
    if (window) {
        window->Hide();
    }
    platform::RunProgram(request);
    if (window) {
        window->BringToFront();
    }
    return {};
}

}  // namespace zv::script
