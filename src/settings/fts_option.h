#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/product_version.h"

namespace zv::settings {

/// What construction takes from the platform; tests build their own.
struct Environment {
    std::string programPath;     ///< full path of the program file
    std::string userConfigDir;   ///< per-user application-data folder, without trailing "/"
    std::string defaultSaveDir;  ///< default folder for received files, ending in "/"
    int osCode = 13;             ///< classification of the system (13 on Linux)
};

/// The real environment of this process.
Environment CurrentEnvironment();

/// The one settings and paths object of the program: program, data and page paths, the
/// branding file, and the user's settings kept in the INI settings file of the data directory.
/// Fields are public because other subsystems read them directly (32-bit fields are written
/// whole; there is no lock).
class CFtsOption {
public:
    /// Computes every field: paths, branding file, data directory, then loads the settings file
    /// or writes it with the defaults.
    explicit CFtsOption(const Environment& env);
    virtual ~CFtsOption() = default;
    CFtsOption(const CFtsOption&) = delete;
    CFtsOption& operator=(const CFtsOption&) = delete;

    /// Reads every key of the settings file into the fields.
    void Load(const std::string& path);
    /// Writes every key (after making sure the data and save folders exist); 1, or 0 when a
    /// folder is missing and cannot be created. A non-empty path becomes the settings file.
    int Save(const std::string& newPath = {});

    /// Integer from the settings file: at most 10 characters, decimal parse, default when absent.
    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
    /// Text from the settings file: at most 260 characters, empty when absent.
    std::string ReadText(std::string_view section, std::string_view key) const;
    /// Writes an integer as decimal text.
    bool WriteInt(std::string_view section, std::string_view key, int value) const;
    /// Writes a text value.
    bool WriteText(std::string_view section, std::string_view key, std::string_view value) const;

    int firstRun = 0;
    int NoTray = 0;
    int HotKey = 81;
    int editionNumber = 1;
    std::string title = "泽维办公 - {1} " + std::string(base::kEditionText) + " 让办公清晰起来";
    std::string companyName;
    std::string pipeChangeUserList = "zv2_pipe_changeuserlist";
    std::string pipeSend = "zv2_pipe_send";
    std::string pipeMenu = "zv2_pipe_menu_xml";
    std::string programBaseName;
    std::string programPath;
    std::string settingsFile;
    std::string saveDirectory;     ///< always ends in "/"
    std::string dataDirectory;     ///< ends in "/"
    std::string programDirectory;  ///< ends in "/"
    std::string pagePath;
    int isAnswer = 1;
    int autorecv = 1;
    int longesttime = 10;
    int DirTimeType = 0;
    int port = 8686;
    int osCode = 13;

    /// Set when the branding file names edition 0: the program must end at once (exit code 0).
    bool exitRequested = false;

private:
    void ApplyBrandingFile();
    void ChooseDataDirectory(const Environment& env);
    std::string defaultSaveDir_;
};

/// The edition's page folder name: "viewer" for edition 1, "viewer-ent" for 5, else
/// "viewer-<n>".
std::string EditionFolderName(int edition);

/// The process-wide settings object, built from CurrentEnvironment() on first use. The program
/// builds it first thing in main, before anything else runs.
CFtsOption& Options();

/// An argument handed to SetConfig, as the scripting layer classifies it.
struct ConfigArgument {
    enum class Kind { Omitted, Text, Integer16, Integer32, Boolean, Other };
    Kind kind = Kind::Omitted;
    std::string text;    ///< for Text
    int32_t number = 0;  ///< the 32-bit value for the integer kinds; -1 or 0 for Boolean
};

/// What SetConfig hands back to the script.
struct SetConfigResult {
    enum class Kind { Argument, Integer, Nothing };
    Kind kind = Kind::Nothing;
    int32_t integer = 0;  ///< for Integer
};

/// GetConfig result: an integer for the five named keys, text for free values.
using ConfigValue = std::variant<int32_t, std::string>;

/// INetLayer.SetConfig: changes a named setting (and saves) or writes a free value under [dll].
SetConfigResult SetConfig(CFtsOption& options, std::string_view name, const ConfigArgument& value);

/// INetLayer.GetConfig: a named setting, or the free value under [dll] (empty when absent).
ConfigValue GetConfig(const CFtsOption& options, std::string_view name);

/// INetLayer.SavePath put: stores the folder with a trailing "/" and saves; a folder that
/// ChangeSavePath refuses is refused here too (returns false, nothing changes).
bool PutSavePath(CFtsOption& options, std::string_view folder);

/// Makes folder the save folder when it can be one: a full path ("~" stands for the home
/// folder) to a folder this user can write to, created with every missing level; then saves.
/// '' when done, else the reason in the user's words, and nothing changes.
std::string ChangeSavePath(CFtsOption& options, std::string_view folder);

}  // namespace zv::settings
