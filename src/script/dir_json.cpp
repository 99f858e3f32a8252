/*
 * Produces the folder listings handed to page script as JSON-style text. The flat and nested forms
 * share one Walker, which filters files by extension, counts files and entered folders against the
 * limit, sums file sizes and stops listing once the limit is used up. The two forms differ only in
 * how each entry is written. BuildFileListJson lists a single folder without recursion and stamps
 * each entry with LongDateTime.
 */
#include "script/dir_json.h"

#include <ctime>
#include <vector>

#include "base/strings.h"
#include "net/json_text.h"
#include "platform/file_tree.h"

namespace zv::script {
namespace {

using platform::WalkEntry;

// Deeper trees than this are not walked.
constexpr int kMaxDepth = 256;

// Adds a slash only when the folder lacks one at its end: "a/" with "b" gives "a/b", and so does
// "a" with "b".
std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The filter's extensions without dots; none means every file.
std::vector<std::string> FilterExtensions(const std::string& filter) {
    std::vector<std::string> extensions;
    // A leading '*' means every file, so "*.doc" lists all files, not only .doc ones.
    if (filter.empty() || filter.front() == '*') {
        return extensions;
    }
    std::string current;
    // The appended ';' flushes the last token. Leading dots and stars are stripped and empty
    // tokens dropped, so ".doc;*.xls, txt" yields doc, xls and txt.
    for (char c : filter + ";") {
        if (c == ';' || c == ',' || c == '|' || c == ' ') {
            while (!current.empty() && (current.front() == '.' || current.front() == '*')) {
                current.erase(0, 1);
            }
            if (!current.empty()) {
                extensions.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    return extensions;
}

bool Matches(const std::vector<std::string>& extensions, const std::string& name) {
    if (extensions.empty()) {
        return true;
    }
    // Only the text after the last dot counts: "a.tar.gz" is tested as gz, and a name without a
    // dot never matches a non-empty filter.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    for (const std::string& e : extensions) {
        if (base::EqualsIgnoreCase(e, ext)) {
            return true;
        }
    }
    return false;
}

// The shared walk: counts files and folders against the limit and hands each to the writer.
class Walker {
public:
    Walker(const DirJsonOptions& options, bool nested)
        : options_(options), nested_(nested), extensions_(FilterExtensions(options.filter)) {}

    // A negative limit such as -1 never stops the walk; with a limit of 3, the walk stops before
    // it counts a fourth entry.
    bool LimitReached() const { return options_.limit >= 0 && count_ >= options_.limit; }

    // Appends the items of folder to out (comma separated); false when it cannot be listed.
    bool Walk(const std::string& folder, int depth, std::string& out) {
        if (depth > kMaxDepth) {
            return false;
        }
        bool first = true;
        auto separate = [&] {
            if (!first) {
                out += ',';
            }
            first = false;
        };
        return platform::ListFolder(folder, [&](const WalkEntry& e) {
            // Returning false ends the listing, so once the limit is used up the remaining entries
            // are never visited.
            if (LimitReached()) {
                return false;
            }
            const std::string path = Join(folder, e.name);
            if (e.kind == WalkEntry::Kind::File && Matches(extensions_, e.name)) {
                ++count_;
                ++files_;
                size_ += e.size;
                separate();
                out += nested_ ? "{n:\"" + net::JsonEscape(e.name) + "\"}"
                               : "\"" + net::JsonEscape(path) + "\"";
            } else if (e.kind == WalkEntry::Kind::Folder && options_.recurse) {
                // Folders are counted and entered only with recurse; without it they are skipped,
                // like entries of other kinds.
                ++count_;
                ++folders_;
                std::string inner;
                Walk(path, depth + 1, inner);
                // The nested form keeps every folder, an empty one as {n:"x",f:[]}; the flat form
                // adds only the folder's items, and it calls separate() just when there are some,
                // so no empty element or stray comma appears.
                if (nested_) {
                    separate();
                    out += "{n:\"" + net::JsonEscape(e.name) + "\",f:[" + inner + "]}";
                } else if (!inner.empty()) {
                    separate();
                    out += inner;
                }
            }
            return true;
        });
    }

    int32_t count() const { return count_; }
    int32_t files() const { return files_; }
    int32_t folders() const { return folders_; }
    uint64_t size() const { return size_; }

private:
    const DirJsonOptions& options_;
    bool nested_;
    std::vector<std::string> extensions_;
    int32_t count_ = 0;
    int32_t files_ = 0;
    int32_t folders_ = 0;
    uint64_t size_ = 0;
};

}  // namespace

DirJsonResult BuildDirJson(const std::string& fpath, const DirJsonOptions& options) {
    DirJsonResult result;
    // A zero limit counts as reached without reading the disk.
    if (options.limit == 0) {
        result.limitReached = true;
        return result;
    }
    Walker walker(options, false);
    std::string items;
    walker.Walk(fpath, 0, items);
    result.limitReached = walker.LimitReached();
    // An empty folder, a filter that matched nothing, or a walk that hit the limit all give empty
    // text.
    if (walker.count() == 0 || result.limitReached) {
        return result;
    }
    result.text = "{\"f\":[" + items + "],\"n\":\"" + net::JsonEscape(fpath) +
                  "\",fsize:" + std::to_string(walker.size()) +
                  ",fnum:" + std::to_string(walker.files()) +
                  ",dnum:" + std::to_string(walker.folders()) + "}";
    return result;
}

std::string BuildNestedDirJson(const std::string& fpath, const DirJsonOptions& options) {
    Walker walker(options, true);
    std::string items;
    walker.Walk(fpath, 0, items);
    return items;
}

std::string LongDateTime(int64_t secondsSince1970) {
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    localtime_r(&t, &local);
    char names[128];
    // The day goes in as a plain number between the two formatted parts, so the 5th of March reads
    // "March 5", not "March 05".
    std::strftime(names, sizeof names, "%A, %B ", &local);
    char rest[64];
    std::strftime(rest, sizeof rest, ", %Y %H:%M:%S", &local);
    return names + std::to_string(local.tm_mday) + rest;
}

std::optional<std::string> BuildFileListJson(const std::string& folder, const std::string& base) {
    std::string files;
    const bool listed = platform::ListFolder(folder, [&](const WalkEntry& e) {
        if (e.kind == WalkEntry::Kind::Folder) {
            files += "{filename:\"" + net::JsonEscape(e.name) + "\",size:0,lasttime:\"" +
                     net::JsonEscape(LongDateTime(e.modified)) + "\",isDir:1},";
        } else {
            // Size by opening the file (0 when that fails: pipes, devices, no permission).
            const uint64_t size = e.kind == WalkEntry::Kind::File
                                      ? platform::OpenedFileSize(Join(folder, e.name)).value_or(0)
                                      : 0;
            files += "{filename:\"" + net::JsonEscape(e.name) + "\",size:" + std::to_string(size) +
                     ",lasttime:\"" + net::JsonEscape(LongDateTime(e.modified)) + "\"},";
        }
        return true;
    });
    if (!listed) {
        return std::nullopt;
    }
    // Each entry was written with a trailing comma, and the last one is removed here; an empty
    // folder gives files:[].
    if (!files.empty()) {
        files.pop_back();
    }
    return "{basepath:\"" + net::JsonEscape(base) + "\",files:[" + files + "]}";
}

}  // namespace zv::script
