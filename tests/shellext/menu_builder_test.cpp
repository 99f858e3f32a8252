// The send menu built from the program's description: which top-level menus a selection gets,
// their items, icons, help texts and codes, the default and the uninstall entries, and what
// hostile descriptions come to.

#include "shellext/menu_builder.h"

#include <gtest/gtest.h>

#include "base/encoding.h"

namespace zv::shellext {
namespace {

using Kind = MenuEntry::Kind;

// Wraps a UTF-8 description as the program's answer, encoded to GB18030 as the pipe delivers it.
MenuAnswer Text(const std::string& utf8) {
    return {MenuAnswer::Kind::Text, base::Utf8ToGb18030(utf8)};
}

// One-item selections: the second field marks a folder, and the third a whole file system, as the
// mount-root cases use it.
Selection File(const std::string& path) {
    return Selection({{path, false, false}});
}
Selection Folder(const std::string& path) {
    return Selection({{path, true, false}});
}
// n plain files named /tmp/f0, /tmp/f1 and so on.
Selection Several(size_t n) {
    std::vector<SelectedItem> items;
    for (size_t i = 0; i < n; ++i) {
        items.push_back({"/tmp/f" + std::to_string(i), false, false});
    }
    return Selection(std::move(items));
}

// Top-level captions, in order.
std::vector<std::string> Captions(const BuiltMenu& menu) {
    std::vector<std::string> out;
    for (const MenuEntry& e : menu.entries) {
        out.push_back(e.caption);
    }
    return out;
}

TEST(SelectionTest, TypeTextAndSinglePath) {
    struct Case {
        Selection selection;
        bool held;
        std::string single;
        std::string type;
    };
    // Columns are IsHeld, SinglePath and TypeText: the type is the text after the last dot of the
    // whole path with case kept, a folder gives ?, and a file without a dot or any selection of
    // other than one item gives empty text; IsHeld is false only for nothing selected and for a
    // file-system root.
    const Case cases[] = {
        {File("/h/a.doc"), true, "/h/a.doc|", "doc|"},
        {File("/h/a"), true, "/h/a|", ""},
        {File("/h/x.d/a"), true, "/h/x.d/a|", "d/a|"},  // the last dot of the whole path
        {File("/h/A.DOC"), true, "/h/A.DOC|", "DOC|"},
        {Folder("/h/x.d"), true, "/h/x.d|", "?|"},
        {Selection({{"/", true, true}}), false, "/|", "?|"},  // a whole file system
        {Several(2), true, "", ""},
        {Selection(), false, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.selection.IsHeld(), c.held) << c.single;
        EXPECT_EQ(c.selection.SinglePath(), c.single);
        EXPECT_EQ(c.selection.TypeText(), c.type) << c.single;
    }
    // AllPaths ends every path, the last one included, with '|'.
    EXPECT_EQ(Several(2).AllPaths(), "/tmp/f0|/tmp/f1|");
}

// Which top-level menus are offered for which selection ("ct" count, "e" type filter).
TEST(MenuBuilderTest, FiltersByCountAndType) {
    struct Case {
        std::string attributes;  // of <m1>
        Selection selection;
        bool offered;
    };
    // A leading ^ turns the e list into an exclusion, ? stands for folders, matching is
    // case-sensitive and skipped for several items, and ct is read with LeadingDecimal, so text
    // without digits reads 0 and 1abc reads 1.
    const Case cases[] = {
        {R"(e="doc|xls")", File("/h/a.doc"), true},
        {R"(e="doc|xls")", File("/h/a.txt"), false},
        {R"(e="^doc")", File("/h/a.doc"), false},
        {R"(e="^doc")", File("/h/a.txt"), true},
        {R"(e="^|?")", File("/h/a"), true},      // no dot: only the list ^|? offers
        {R"(e="^|?")", File("/h/a.doc"), true},  // ^|?| does not hold doc|
        {R"(e="^|?")", Folder("/h/d"), false},
        {R"(e="?")", Folder("/h/d"), true},
        {R"(e="doc")", Folder("/h/d"), false},
        {R"(e="doc")", File("/h/a"), false},
        {R"(e="DOC")", File("/h/a.doc"), false},  // case counts
        {R"(e="doc")", Several(3), true},         // several items: no type filter
        {R"(ct="2")", Several(2), true},
        {R"(ct="2")", File("/h/a.doc"), false},
        {R"(ct="x")", File("/h/a.doc"), false},  // no digits: 0
        {R"(ct="1abc")", File("/h/a.doc"), true},
    };
    for (const Case& c : cases) {
        // The first menu <m> has no filters and is offered in every case, so only the second,
        // <m1>, tests the attributes.
        const std::string text =
            R"(<r><m n="first" v="7"/><m1 n="second" v="8" )" + c.attributes + "/></r>";
        // The empty module files mean no uninstall entry can appear.
        const BuiltMenu menu = BuildMenu(Text(text), c.selection, {});
        const std::vector<std::string> expected = c.offered
                                                      ? std::vector<std::string>{"first", "second"}
                                                      : std::vector<std::string>{"first"};
        EXPECT_EQ(Captions(menu), expected) << c.attributes << " " << c.selection.SinglePath();
    }
}

TEST(MenuBuilderTest, ItemsSubmenusIconsHelpTextsAndCodes) {
    const std::string text = R"(<menus cf="0">
        <m n="发送给同事" d="top help">
            <p c="张三" v="101" o="2" d="在线"/>
            <p c="-"/>
            <p c="" v="5"/>
            <g c="财务部">
                <p c="李四" v="102" o="1"/>
                <p c="王五" v="x" o="0"/>
            </g>
            <g c=""><p c="hidden" v="9"/></g>
        </m>
        <m1 n="发给所有人" v="90000001" d="all"/>
        <m2 n="空"><x c="-"/></m2>
    </menus>)";
    // Ids go out in document order, post-order for submenus: each item and separator takes the
    // next id, and a submenu takes its id after all of its children.
    const BuiltMenu menu = BuildMenu(Text(text), File("/h/a.doc"), {});
    ASSERT_EQ(menu.entries.size(), 3u);

    const MenuEntry& top = menu.entries[0];
    EXPECT_EQ(top.kind, Kind::Submenu);
    EXPECT_EQ(top.icon, MenuIcon::Logo);
    EXPECT_EQ(top.caption, "发送给同事");
    // Three children, because the item with an empty caption and the group with an empty caption
    // are dropped without taking ids, as the offsets 1 then 2 show.
    ASSERT_EQ(top.children.size(), 3u);
    // o="2" gives the marked person icon, and the help text comes from d.
    EXPECT_EQ(top.children[0],
              (MenuEntry{Kind::Command, 0, "张三", "在线", MenuIcon::PersonMarked, {}}));
    EXPECT_EQ(top.children[1].kind, Kind::Separator);  // a separator takes an id
    EXPECT_EQ(top.children[1].offset, 1u);
    const MenuEntry& group = top.children[2];
    EXPECT_EQ(group.kind, Kind::Submenu);
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0].offset, 2u);
    // o="1" gives Person and o="0" gives PersonGrey.
    EXPECT_EQ(group.children[0].icon, MenuIcon::Person);
    EXPECT_EQ(group.children[1].icon, MenuIcon::PersonGrey);
    EXPECT_EQ(group.offset, 4u);  // a submenu takes its id after its items
    EXPECT_EQ(top.offset, 5u);    // the top-level entry after all of its subtree

    EXPECT_EQ(menu.entries[1].kind, Kind::Command);
    EXPECT_EQ(menu.entries[1].offset, 6u);
    // The third holds only a separator: a plain entry, its separator's id still taken.
    EXPECT_EQ(menu.entries[2].kind, Kind::Command);
    EXPECT_EQ(menu.entries[2].offset, 8u);

    // Only items with v get codes: v="x" reads 0 through LeadingDecimal, and the top-level m
    // without v and the m2 holding only a separator get none.
    const std::map<uint32_t, int32_t> codes = {{0, 101}, {2, 102}, {3, 0}, {6, 90000001}};
    EXPECT_EQ(menu.commandCodes, codes);
    // Help texts keep the pipe's GB18030 bytes, so non-ASCII help compares against the encoded
    // form.
    EXPECT_EQ(menu.helpTexts.at(0), base::Utf8ToGb18030("在线"));
    EXPECT_EQ(menu.helpTexts.at(5), "top help");
    EXPECT_EQ(menu.helpTexts.at(6), "all");
    EXPECT_FALSE(menu.confirmSend);
    EXPECT_EQ(menu.reservedIds, 10u);
}

// "cf" of the first menu decides the confirmation even when that menu is not offered.
TEST(MenuBuilderTest, ConfirmationComesFromTheFirstMenu) {
    // The first menu needs two items and is not offered for one file, yet its cf="1" still turns
    // confirmation on, while cf on a later menu has no effect.
    const BuiltMenu menu =
        BuildMenu(Text(R"(<r><m n="a" ct="2" cf="1"/><m1 n="b"/></r>)"), File("/h/a.doc"), {});
    EXPECT_EQ(Captions(menu), std::vector<std::string>{"b"});
    EXPECT_TRUE(menu.confirmSend);
    const BuiltMenu other =
        BuildMenu(Text(R"(<r><m n="a"/><m1 n="b" cf="1"/></r>)"), File("/h/a.doc"), {});
    EXPECT_FALSE(other.confirmSend);
}

TEST(MenuBuilderTest, DefaultEntryAndWhenNothingIsShown) {
    struct Case {
        const char* name;
        MenuAnswer answer;
        Selection selection;
        std::vector<std::string> captions;
    };
    const std::vector<std::string> fallback = {kDefaultCaption};
    // No answer, an answer without menu elements, or menus all filtered out give the default
    // entry; a refused answer, unparsable text, an unclosed root, a file-system root or an empty
    // selection give no entries at all.
    const Case cases[] = {
        {"no program", {}, File("/h/a"), fallback},
        {"no menu element", Text("<r><x/></r>"), File("/h/a"), fallback},
        {"all filtered", Text(R"(<r><m ct="5"/></r>)"), File("/h/a"), fallback},
        {"/m missing ends the search", Text(R"(<r><m1 n="b"/></r>)"), File("/h/a"), fallback},
        {"refused length", {MenuAnswer::Kind::Refused, ""}, File("/h/a"), {}},
        {"garbage", {MenuAnswer::Kind::Text, "\x01\xff<<<"}, File("/h/a"), {}},
        {"unclosed root", Text("<r><m n='x'>"), File("/h/a"), {}},
        {"mount root", {}, Selection({{"/", true, true}}), {}},
        {"nothing selected", {}, Selection(), {}},
    };
    for (const Case& c : cases) {
        const BuiltMenu menu = BuildMenu(c.answer, c.selection, {});
        EXPECT_EQ(Captions(menu), c.captions) << c.name;
        // The default entry sits at offset 0 with the logo and no code, and when nothing is shown
        // no ids are reserved.
        if (!c.captions.empty()) {
            EXPECT_EQ(menu.entries[0].offset, 0u) << c.name;
            EXPECT_EQ(menu.entries[0].icon, MenuIcon::Logo) << c.name;
            EXPECT_TRUE(menu.commandCodes.empty()) << c.name;  // sends the default code
        } else {
            EXPECT_EQ(menu.reservedIds, 0u) << c.name;
        }
    }
}

TEST(MenuBuilderTest, UninstallEntryForTheModuleItself) {
    const std::string module = "/opt/zv/zv2.so";
    struct Case {
        Selection selection;
        ModuleFiles files;
        bool offered;
    };
    // The uninstall entry needs exactly one selected file whose path equals the module path and an
    // installer flagged beside it; a longer name, another directory or a second item each prevent
    // it.
    const Case cases[] = {
        {File(module), {module, true}, true},
        {File(module), {module, false}, false},  // no installer beside it
        {File("/opt/zv/zv2.sox"), {module, true}, false},
        {File("/other/zv2.so"), {module, true}, false},  // another copy
        {Selection({{module, false, false}, {"/x", false, false}}), {module, true}, false},
    };
    for (const Case& c : cases) {
        const BuiltMenu menu = BuildMenu(Text(R"(<r><m n="a" v="3"/></r>)"), c.selection, c.files);
        if (!c.offered) {
            EXPECT_EQ(menu.uninstallOffset, 0u) << c.selection.SinglePath();
            EXPECT_EQ(menu.entries.size(), 1u);
            continue;
        }
        ASSERT_EQ(menu.entries.size(), 2u);
        EXPECT_EQ(menu.entries[1].caption, kUninstallCaption);
        EXPECT_EQ(menu.entries[1].icon, MenuIcon::Uninstall);
        // The single menu "a" holds offset 0, so the uninstall entry takes offset 1, and three ids
        // are reserved.
        EXPECT_EQ(menu.uninstallOffset, 1u);
        EXPECT_EQ(menu.reservedIds, 3u);
    }
}

TEST(MenuBuilderTest, HostileDescriptionsAreCut) {
    // Ten thousand items in one menu: the children stop at kMaxMenuEntries - 1, which with the
    // top-level entry itself makes kMaxMenuEntries.
    std::string many = "<r><m n='all'>";
    for (int i = 0; i < 10000; ++i) {
        many += "<p c='p" + std::to_string(i) + "' v='" + std::to_string(i) + "'/>";
    }
    many += "</m></r>";
    const BuiltMenu big = BuildMenu(Text(many), File("/h/a"), {});
    ASSERT_EQ(big.entries.size(), 1u);
    EXPECT_EQ(big.entries[0].children.size(), kMaxMenuEntries - 1);
    EXPECT_LE(big.commandCodes.size(), kMaxMenuEntries);

    // Five hundred nested groups around one leaf; the chain counted below, top-level entry
    // included, must stop within kMaxMenuDepth.
    std::string deep = "<r><m n='deep'>";
    for (int i = 0; i < 500; ++i) {
        deep += "<g c='g'>";
    }
    deep += "<p c='leaf'/>";
    for (int i = 0; i < 500; ++i) {
        deep += "</g>";
    }
    deep += "</m></r>";
    const BuiltMenu nested = BuildMenu(Text(deep), File("/h/a"), {});
    ASSERT_EQ(nested.entries.size(), 1u);
    int depth = 1;
    // Follows the first child down until an entry without children.
    for (const MenuEntry* e = &nested.entries[0]; !e->children.empty(); e = &e->children[0]) {
        ++depth;
    }
    EXPECT_LE(depth, kMaxMenuDepth);

    // Missing attributes read as empty; a caption GBK lacks arrives whole.
    const BuiltMenu sparse = BuildMenu(Text("<r><m><p/><p c='😀'/></m></r>"), File("/h/a"), {});
    ASSERT_EQ(sparse.entries.size(), 1u);
    // The top-level m has no n, so its caption is empty but it is still shown, while the p without
    // c is dropped.
    EXPECT_EQ(sparse.entries[0].caption, "");
    ASSERT_EQ(sparse.entries[0].children.size(), 1u);
    EXPECT_EQ(sparse.entries[0].children[0].caption, "😀");
}

TEST(MenuBuilderTest, LeadingDecimals) {
    // LeadingDecimal reads an optional sign and the digits at the start, stops at the first other
    // character, gives 0 when there are no digits and saturates at INT32_MAX.
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0}, {"12", 12}, {"-3x", -3}, {"+4", 4}, {"x1", 0}, {"99999999999", INT32_MAX}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(LeadingDecimal(text), value) << text;
    }
}

}  // namespace
}  // namespace zv::shellext
