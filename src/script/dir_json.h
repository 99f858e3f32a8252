#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zv::script {

/// Options of the flat folder listing.
struct DirJsonOptions {
    bool recurse = true;
    int32_t limit = 1000;  ///< entries (files and folders) counted at most; -1 for no limit
    std::string filter;    ///< extensions to list ("doc", ".doc", "doc;xls"); empty: every file
};

/// The flat listing of a folder: its text (empty when nothing was counted), and whether the
/// walk stopped at the limit (then the text is empty too). The walk stops as soon as the limit
/// is used up, so a huge folder costs only as much as the limit.
struct DirJsonResult {
    std::string text;
    bool limitReached = false;
};

/// Walks fpath and writes {"f":["path",...],"n":"fpath",fsize:N,fnum:N,dnum:N}; string values
/// are escaped for JSON.
DirJsonResult BuildDirJson(const std::string& fpath, const DirJsonOptions& options);

/// The nested form of the same walk: {n:"name"} for a file, {n:"name",f:[...]} for a folder,
/// items separated by commas.
std::string BuildNestedDirJson(const std::string& fpath, const DirJsonOptions& options);

/// The listing of one folder as the share browser shows it:
/// {basepath:"base",files:[{filename:"a",size:N,lasttime:"..."},...]}; nothing when the folder
/// cannot be listed.
std::optional<std::string> BuildFileListJson(const std::string& folder, const std::string& base);

/// A last-write time in the long date and time form of the share listing
/// ("Tuesday, March 14, 1995 12:41:29", names in the program's locale).
std::string LongDateTime(int64_t secondsSince1970);

}  // namespace zv::script
