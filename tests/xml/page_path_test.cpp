#include "xml/page_path.h"

#include <gtest/gtest.h>

namespace zv::xml {
namespace {

TEST(PagePath, ExpandsFoldersAndEditionName) {
    const PageFolders folders{"/opt/zv/", "/home/u/Desktop", "/home/u/.config/zv/data/", "/tmp/",
                              "viewer-2"};
    const std::pair<const char*, const char*> cases[] = {
        {".\\*\\list.xml", "/opt/zv/viewer-2/list.xml"},
        {"./*/list.xml", "/opt/zv/viewer-2/list.xml"},
        {"../*/a.xml", "/opt/zv/viewer-2/a.xml"},
        {"..\\snd\\a.wav", "/opt/zv/snd/a.wav"},
        {":desktop:\\a.txt", "/home/u/Desktop/a.txt"},
        {":data:set.xml", "/home/u/.config/zv/data/set.xml"},
        {":temp:x.tmp", "/tmp/x.tmp"},
        {"a/:temp:x", "a/:temp:x"},      // :temp: only counts at the start
        {"./:data:", "/opt/zv/:data:"},  // only the first matching rule applies
        {":desktop::data:", "/home/u/Desktop:data:"},
        {"/abs/file.xml", "/abs/file.xml"},
        {"*", "viewer-2"},
        {"", ""},
    };
    for (const auto& [path, expanded] : cases) {
        EXPECT_EQ(ExpandPagePath(path, folders), expanded) << path;
    }
}

}  // namespace
}  // namespace zv::xml
