/*
 * Builds and persists the program's settings. The CFtsOption constructor derives the program
 * folder and base name from the path, applies the branding file, and chooses the page and the data
 * folder. It then either loads config.ini or, on first run, writes a fresh one. Load and Save map
 * the fields to fixed ini sections and keys, while ReadInt, ReadText, WriteInt and WriteText
 * reload or rewrite the file on each call. SetConfig, GetConfig and ChangeSavePath serve scripts:
 * a few names map to fields that are saved as a whole, and the others go straight to the dll
 * section.
 */
#include "settings/fts_option.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/debug_output.h"
#include "base/encoding.h"
#include "base/strings.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "settings/branding_file.h"
#include "settings/ini_file.h"

namespace zv::settings {
namespace {

// The character limits apply through Utf8Prefix, so a setting is cut after that many UTF-8
// characters. kMaxCompanyBytes instead bounds the stored GB18030 bytes.
constexpr size_t kMaxIntChars = 10;
constexpr size_t kMaxTextChars = 260;
constexpr size_t kMaxCompanyBytes = 100;
constexpr size_t kMaxCompanyChars = 49;
constexpr size_t kMaxTitleChars = 59;
constexpr std::string_view kDefaultSection = "dll";

// An empty section name means the dll section for every read and write.
std::string_view SectionOrDefault(std::string_view section) {
    return section.empty() ? kDefaultSection : section;
}

// A save folder must be absolute: a relative one (for example a path written by a copy of the
// program on another system) would land wherever the program happened to start. A folder read
// from the settings file is created one level deep at most; one the user just chose (Save) with
// every missing level, so that a new nested folder is kept.
bool UsableSaveFolder(const std::string& folder, bool wholeTree) {
    // An empty folder also fails the absolute-path test.
    if (folder.empty() || folder.front() != '/') {
        return false;
    }
    if (platform::GetFileKind(folder) == platform::FileKind::Directory) {
        return true;
    }
    return wholeTree ? platform::CreateDirectoryTree(folder)
                     : platform::CreateSingleDirectory(folder);
}

// Why a folder could not be made, in the user's words.
std::string CreateProblem(const std::string& folder, int error) {
    // Any errno not listed here falls back to the bare message, with no reason given.
    switch (error) {
        case EACCES:
        case EPERM:
            return "无法建立目录 " + folder + ": 没有权限";
        case EROFS:
            return "无法建立目录 " + folder + ": 只读的磁盘";
        case ENOTDIR:
            return "无法建立目录 " + folder + ": 路径中有一段是文件";
        case ENOSPC:
            return "无法建立目录 " + folder + ": 磁盘已满";
        default:
            return "无法建立目录 " + folder;
    }
}

// An integer setting: the default as decimal text when the key is absent, at most 10 characters,
// then a decimal parse (so non-numeric text gives 0).
int IntValue(const IniFile& ini, std::string_view section, std::string_view key, int defaultValue) {
    const std::optional<std::string> value = ini.Get(SectionOrDefault(section), key);
    // A missing key parses the default's own text, so the default goes through the same
    // 10-character cut and parse as a stored value.
    const std::string text = value ? *value : std::to_string(defaultValue);
    return base::ParseDecimal(base::Utf8Prefix(text, kMaxIntChars));
}

// A text setting: at most 260 characters, empty when absent.
std::string TextValue(const IniFile& ini, std::string_view section, std::string_view key) {
    const std::optional<std::string> value = ini.Get(SectionOrDefault(section), key);
    return value ? std::string(base::Utf8Prefix(*value, kMaxTextChars)) : std::string();
}

}  // namespace

Environment CurrentEnvironment() {
    return Environment{platform::ProgramPath(), platform::UserConfigDirectory(),
                       platform::UserDownloadDirectory(), 13};
}

CFtsOption::CFtsOption(const Environment& env) : osCode(env.osCode) {
    programPath = env.programPath;
    const size_t slash = programPath.rfind('/');
    // Example: /opt/zv/zv.bin gives programDirectory /opt/zv/ and programBaseName zv. A path
    // without '/' uses ./ as the folder and the whole path as the file name.
    programDirectory = slash == std::string::npos ? "./" : programPath.substr(0, slash + 1);
    const std::string fileName =
        slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    const size_t dot = fileName.rfind('.');
    // Only the last dot is removed, so a.b.c becomes a.b; a name without a dot is kept whole.
    programBaseName = dot == std::string::npos ? fileName : fileName.substr(0, dot);

    ApplyBrandingFile();
    // An edition of 0 from the branding file stops construction here, leaving the page, the data
    // folder and the settings unset.
    if (exitRequested) {
        return;
    }

    // Edition 1 prefers viewer/viewer.html and falls back to clt/index.html when that is not a
    // regular file. Any other edition uses viewer-N with no check; edition 3, for example, gives
    // viewer-3/viewer.html.
    if (editionNumber == 1) {
        pagePath = programDirectory + "viewer/viewer.html";
        if (!platform::IsRegularFile(pagePath)) {
            pagePath = programDirectory + "clt/index.html";
        }
    } else {
        pagePath = programDirectory + "viewer-" + std::to_string(editionNumber) + "/viewer.html";
    }

    ChooseDataDirectory(env);
    if (platform::GetFileKind(dataDirectory) != platform::FileKind::Directory &&
        !platform::CreateDirectoryTree(dataDirectory)) {
        // Failing to create the data folder only warns. Construction goes on, and the later load
        // or save may fail.
        platform::ShowMessage("无权限建立配置文件,目录不可写", "Error",
                              platform::MessageButtons::OkCancel);
    }

    settingsFile = dataDirectory + "config.ini";
    defaultSaveDir_ = base::WithTrailingSlash(env.defaultSaveDir);
    saveDirectory = defaultSaveDir_;
    DirTimeType = 0;
    // A first run writes the defaults at once, so config.ini exists at the next start.
    if (platform::IsRegularFile(settingsFile)) {
        firstRun = 0;
        Load(settingsFile);
    } else {
        firstRun = 1;
        Save();
    }
}

void CFtsOption::ApplyBrandingFile() {
    BrandingFields fields;
    // The branding file shares the name config.ini but sits in the program folder, not in the data
    // folder.
    switch (ReadBrandingFile(programDirectory + "config.ini", fields)) {
        case BrandingStatus::Missing:
        case BrandingStatus::NoSeparator:
            return;
        case BrandingStatus::Corrupt:
            base::DebugOutput("branding file unreadable: " + programDirectory + "config.ini");
            platform::ShowMessage("配置文件初始化错误！", "提示");
            return;
        case BrandingStatus::Read:
            break;
    }
    // A company of 100 or more stored bytes discards the whole file, leaving company, edition and
    // title unchanged.
    if (fields.company.size() >= kMaxCompanyBytes) {
        return;
    }
    companyName =
        std::string(base::Utf8Prefix(base::Gb18030ToUtf8(fields.company), kMaxCompanyChars));
    // Non-numeric edition text parses as 0 and so also requests exit.
    editionNumber = base::ParseDecimal(fields.edition);
    title = std::string(base::Utf8Prefix(base::Gb18030ToUtf8(fields.title), kMaxTitleChars));
    if (editionNumber == 0) {
        exitRequested = true;
    }
}

void CFtsOption::ChooseDataDirectory(const Environment& env) {
    // A program folder that carries its own settings (portable mode) keeps them there when it can
    // write to them; otherwise the settings live in the user's configuration folder.
    const std::string portable = programDirectory + "data/";
    // An osCode below 11 always uses the program's data folder. From 11 up, that folder is used
    // only when data/config.ini already exists and the folder is writable.
    if (osCode < 11 || (platform::IsRegularFile(portable + "config.ini") &&
                        platform::IsWritableFolder(portable))) {
        dataDirectory = portable;
        return;
    }
    std::string base = base::WithTrailingSlash(env.userConfigDir) + programBaseName;
    // Only this one level is made here, and its result is ignored; the data subfolder is created
    // later by the constructor or by Save.
    platform::CreateSingleDirectory(base);
    dataDirectory = base + "/data/";
}

void CFtsOption::Load(const std::string& path) {
    const IniFile ini = IniFile::Load(path);
    isAnswer = IntValue(ini, "dll", "isAnswer", isAnswer);
    autorecv = IntValue(ini, "server", "autorecv", autorecv);
    longesttime = IntValue(ini, "server", "longesttime", longesttime);
    port = IntValue(ini, "server", "serverport", port);

    // A savedir that is missing, relative, or cannot be made one level deep is replaced by the
    // fallback folder.
    saveDirectory = base::WithTrailingSlash(TextValue(ini, "server", "savedir"));
    if (!UsableSaveFolder(saveDirectory, false)) {
        saveDirectory = platform::FallbackSaveFolder();
    }

    // clientport wins over serverport: it is read last, with serverport as its default.
    port = IntValue(ini, "client", "clientport", port);
    HotKey = IntValue(ini, "client", "HotKey", HotKey);
    NoTray = IntValue(ini, "client", "NoTray", NoTray);
    DirTimeType = IntValue(ini, "current", "DirTimeType", DirTimeType);
}

int CFtsOption::Save(const std::string& newPath) {
    if (!newPath.empty()) {
        settingsFile = newPath;
    }
    // Only one level of the data folder is created here, unlike the constructor, which builds the
    // whole tree.
    const bool dataReady = platform::GetFileKind(dataDirectory) == platform::FileKind::Directory ||
                           platform::CreateSingleDirectory(dataDirectory);
    const bool saveReady = UsableSaveFolder(saveDirectory, true);
    // When either folder is unusable, nothing is written and 0 is returned; ChangeSavePath reports
    // that as an unwritable settings file.
    if (!dataReady || !saveReady) {
        return 0;
    }
    // Loading first keeps keys this method does not set, such as the dll entries written by
    // WriteText.
    IniFile ini = IniFile::Load(settingsFile);
    ini.Set("client", "clientport", std::to_string(port));
    ini.Set("client", "HotKey", std::to_string(HotKey));
    ini.Set("client", "NoTray", std::to_string(NoTray));
    ini.Set("server", "autorecv", std::to_string(autorecv));
    ini.Set("server", "longesttime", std::to_string(longesttime));
    // The single port field is written under both clientport and serverport, so the two agree
    // after each save.
    ini.Set("server", "serverport", std::to_string(port));
    ini.Set("server", "savedir", saveDirectory);
    ini.Set("dll", "isAnswer", std::to_string(isAnswer));
    ini.Set("current", "DirTimeType", std::to_string(DirTimeType));
    return ini.Store(settingsFile) ? 1 : 0;
}

int CFtsOption::ReadInt(std::string_view section, std::string_view key, int defaultValue) const {
    // Each read reloads the file, so it sees what WriteText wrote without reloading the options.
    return IntValue(IniFile::Load(settingsFile), section, key, defaultValue);
}

std::string CFtsOption::ReadText(std::string_view section, std::string_view key) const {
    return TextValue(IniFile::Load(settingsFile), section, key);
}

bool CFtsOption::WriteInt(std::string_view section, std::string_view key, int value) const {
    return WriteText(section, key, std::to_string(value));
}

bool CFtsOption::WriteText(std::string_view section, std::string_view key,
                           std::string_view value) const {
    IniFile ini = IniFile::Load(settingsFile);
    ini.Set(SectionOrDefault(section), key, value);
    // The write touches only this one key and leaves the fields held in memory unchanged.
    return ini.Store(settingsFile);
}

std::string EditionFolderName(int edition) {
    if (edition == 1) {
        return "viewer";
    }
    // Edition 5 uses viewer-ent; edition 2, for example, gives viewer-2.
    return edition == 5 ? "viewer-ent" : "viewer-" + std::to_string(edition);
}

CFtsOption& Options() {
    // Built once on the first call from the current environment; every later call returns the same
    // object.
    static const std::unique_ptr<CFtsOption> instance =
        std::make_unique<CFtsOption>(CurrentEnvironment());
    return *instance;
}

namespace {

// The settings that scripts reach by name, and the field each one is.
template <class Options>
auto NamedIntField(Options& options, std::string_view name) -> decltype(&options.port) {
    // Script names are matched exactly; sPort and cPort both reach the one port field.
    if (name == "isMoreSaveDir") {
        return &options.autorecv;
    }
    if (name == "isAnswer") {
        return &options.isAnswer;
    }
    if (name == "sPort" || name == "cPort") {
        return &options.port;
    }
    if (name == "DirTimeType") {
        return &options.DirTimeType;
    }
    return nullptr;
}

int32_t ArgumentAsInt(const ConfigArgument& value) {
    // Text is parsed as decimal, so non-numeric text becomes 0; every other kind gives its number
    // field.
    return value.kind == ConfigArgument::Kind::Text ? base::ParseDecimal(value.text) : value.number;
}

}  // namespace

SetConfigResult SetConfig(CFtsOption& options, std::string_view name, const ConfigArgument& value) {
    using Kind = ConfigArgument::Kind;
    if (int* field = NamedIntField(options, name)) {
        // An omitted value only reads the field and saves nothing.
        if (value.kind == Kind::Omitted) {
            return {SetConfigResult::Kind::Integer, *field};
        }
        *field = ArgumentAsInt(value);
        // The result of Save is ignored, so the new value stays in memory even when the file could
        // not be written.
        options.Save();
        if (name == "DirTimeType") {
            return {SetConfigResult::Kind::Integer, *field};
        }
        // Only DirTimeType reports the stored value back; the other named fields return an
        // Argument result with 0.
        return {SetConfigResult::Kind::Argument, 0};
    }
    // Names without a field are stored in the dll section; Omitted and Other values change
    // nothing.
    switch (value.kind) {
        case Kind::Text:
            options.WriteText("dll", name, value.text);
            break;
        case Kind::Integer16:
        case Kind::Integer32:
        case Kind::Boolean:
            options.WriteInt("dll", name, value.number);
            break;
        case Kind::Omitted:
        case Kind::Other:
            break;
    }
    return {SetConfigResult::Kind::Nothing, 0};
}

ConfigValue GetConfig(const CFtsOption& options, std::string_view name) {
    if (const int* field = NamedIntField(options, name)) {
        return *field;
    }
    // Other names come back as text read from the dll section, empty when absent.
    return options.ReadText("dll", name);
}

bool PutSavePath(CFtsOption& options, std::string_view folder) {
    return ChangeSavePath(options, folder).empty();
}

std::string ChangeSavePath(CFtsOption& options, std::string_view folder) {
    std::string path(base::Trim(folder));
    if (path.empty()) {
        return "保存目录不能为空";
    }
    // "~" and "~/x" expand to the home folder: "~" becomes the home folder itself and "~/in"
    // becomes the home folder plus "in". "~user" stays as it is and then fails the absolute-path
    // check.
    if (path == "~" || path.starts_with("~/")) {
        path = base::WithTrailingSlash(platform::HomeDirectory()) +
               path.substr(std::min<size_t>(2, path.size()));
    }
    if (path.front() != '/') {
        return "保存目录必须是完整路径 (以 / 开头): " + path;
    }
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();  // the kind of "file/" would be "missing"
    }
    switch (platform::GetFileKind(path)) {
        case platform::FileKind::Directory:
            break;
        case platform::FileKind::Missing:
            // errno is cleared first, so CreateProblem sees only the error from this creation.
            errno = 0;
            if (!platform::CreateDirectoryTree(path)) {
                return CreateProblem(path, errno);
            }
            break;
        default:
            // A file or any other non-folder at the path is rejected.
            return path + " 不是目录";
    }
    path = base::WithTrailingSlash(path);
    if (!platform::IsWritableFolder(path)) {
        return "目录 " + path + " 不可写";
    }
    const std::string old = options.saveDirectory;
    options.saveDirectory = path;
    // A failed save restores the previous folder, so the value in memory matches the file.
    if (options.Save() == 0) {
        options.saveDirectory = old;
        return "设置文件无法写入 (" + options.settingsFile + ")";
    }
    // The empty string means success, which PutSavePath turns into true.
    return "";
}

}  // namespace zv::settings
