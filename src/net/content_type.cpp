/*
 * Maps a path's extension to a content type using only the plain "*.ext" entries of a MIME glob
 * file. ParseGlobs turns the file text into an extension table, and LowerExtension turns a path
 * into its key. ContentTypeForPath builds the table from the system file once per process, while
 * ContentTypeFromGlobs parses the text it is given on every call.
 */
#include "net/content_type.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace zv::net {
namespace {

constexpr const char* kGlobsFile = "/usr/share/mime/globs2";

// Takes the text after the last dot of the last path component, lower-cased in ASCII only:
// "dir/Photo.JPG" gives "jpg", while "a." and "dir.d/file" give an empty text.
std::string LowerExtension(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) {
        return {};
    }
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

// Extension -> type of the simple "*.ext" globs; the file lists higher weights first, and the
// first entry of an extension wins.
std::unordered_map<std::string, std::string> ParseGlobs(std::string_view text) {
    std::unordered_map<std::string, std::string> table;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // The fields are weight, type and glob. A line with fewer than two colons is skipped, and
        // anything after a third colon is cut off the glob below.
        const size_t c1 = line.find(':');
        const size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos) {
            continue;
        }
        std::string_view glob = line.substr(c2 + 1);
        glob = glob.substr(0, glob.find(':'));
        // Only plain extension globs pass: "*.txt" is kept, while "*", "*.[ch]" and "README" are
        // skipped, so no stored key is ever empty.
        if (glob.size() < 3 || glob.substr(0, 2) != "*." ||
            glob.find_first_of("*?[", 2) != std::string_view::npos) {
            continue;
        }
        std::string ext(glob.substr(2));
        for (char& c : ext) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        // emplace leaves an existing key alone, so a txt entry stored first is not replaced by a
        // later txt line.
        table.emplace(std::move(ext), std::string(line.substr(c1 + 1, c2 - c1 - 1)));
    }
    return table;
}

}  // namespace

std::string ContentTypeFromGlobs(std::string_view globsText, std::string_view path) {
    const auto table = ParseGlobs(globsText);
    const auto it = table.find(LowerExtension(path));
    return it == table.end() ? std::string() : it->second;
}

std::string ContentTypeForPath(std::string_view path) {
    static std::once_flag once;
    static std::unordered_map<std::string, std::string> table;
    // call_once makes concurrent first calls wait for the load, after which the table is only
    // read. An unreadable file leaves the table empty, so every look-up returns an empty text.
    std::call_once(once, [] {
        std::ifstream in(kGlobsFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        table = ParseGlobs(text.str());
    });
    const std::string ext = LowerExtension(path);
    if (ext.empty()) {
        return {};
    }
    const auto it = table.find(ext);
    return it == table.end() ? std::string() : it->second;
}

}  // namespace zv::net
