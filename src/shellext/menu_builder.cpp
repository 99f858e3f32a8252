/*
 * Turns the program's XML menu description into a BuiltMenu. BuildMenu checks the top-level
 * elements m and m1 to m9, filters each by count and type, and lets Builder walk their children
 * recursively. Builder hands out command offsets in the order entries are completed and records
 * codes and help texts by offset. One shared budget caps the whole menu at kMaxMenuEntries entries
 * and kMaxMenuDepth levels. A default entry is added when nothing was offered, and an uninstall
 * entry when the module's own file is selected.
 */
#include "shellext/menu_builder.h"

#include "base/decimal.h"
#include "base/encoding.h"
#include "xml/dom_document.h"

namespace zv::shellext {
namespace {

using Kind = MenuEntry::Kind;

MenuEntry Entry(Kind kind, uint32_t offset, std::string caption, std::string help = "",
                MenuIcon icon = MenuIcon::None) {
    return MenuEntry{kind, offset, std::move(caption), std::move(help), icon, {}};
}

// The state of one build: the next command offset, the entry budget and the tables it fills.
class Builder {
public:
    explicit Builder(BuiltMenu& menu) : menu_(menu) {}

    // The next free command offset; BuildMenu reads it and advances it for top-level, default and
    // uninstall entries.
    uint32_t nextId = 0;

    // Fills `into` from the children of `element`; returns how many command entries it holds.
    size_t FillSubmenu(const xml::DOMElement& element, std::vector<MenuEntry>& into, int depth) {
        size_t items = 0;
        for (const xml::DOMElement* child = element.FirstChild(); child != nullptr;
             child = child->NextSibling()) {
            const std::string caption = child->GetAttribute("c");
            // An element without "c" is skipped together with its whole subtree, and takes no
            // offset or budget.
            if (caption.empty()) {
                continue;
            }
            if (child->FirstChild() != nullptr) {
                // The depth is checked before the budget, so a subtree that is too deep costs
                // nothing; a submenu over the limit drops its subtree.
                if (depth >= kMaxMenuDepth || !Spend()) {
                    continue;
                }
                MenuEntry submenu = Entry(Kind::Submenu, 0, base::Gb18030ToUtf8(caption));
                // items adds the command entries of every nested level; separators and the
                // submenus themselves are not counted.
                items += FillSubmenu(*child, submenu.children, depth + 1);
                // The submenu takes its offset after its children, so its children come first:
                // starting at 0, two items get 0 and 1 and their submenu gets 2.
                submenu.offset = nextId++;
                into.push_back(std::move(submenu));
                continue;
            }
            if (!Spend()) {
                continue;
            }
            const uint32_t offset = nextId++;
            // A "-" caption is a separator: it uses an offset and budget but records no code or
            // help.
            if (caption == "-") {
                into.push_back(Entry(Kind::Separator, offset, ""));
                continue;
            }
            const std::string help = child->GetAttribute("d");
            // A missing or non-numeric "v" stores 0, which Invoke turns into the default command.
            menu_.commandCodes[offset] = LeadingDecimal(child->GetAttribute("v"));
            // Help is kept here in its original GB18030, while the entry carries a UTF-8 copy.
            menu_.helpTexts[offset] = help;
            into.push_back(Entry(Kind::Command, offset, base::Gb18030ToUtf8(caption),
                                 base::Gb18030ToUtf8(help), PersonIcon(child->GetAttribute("o"))));
            ++items;
        }
        return items;
    }

    // Takes one entry from the budget; false when the menu is full.
    bool Spend() {
        if (entries_ >= kMaxMenuEntries) {
            return false;
        }
        ++entries_;
        return true;
    }

private:
    BuiltMenu& menu_;
    size_t entries_ = 0;
};

// The first element of that name in document order, the root included.
const xml::DOMElement* FindMenuElement(const xml::DOMElement& root, std::string_view name) {
    if (root.Name() == name) {
        return &root;
    }
    return root.FindChild(name, true);
}

// Whether the type filter "e" offers a menu for the single selected item.
bool TypeFilterOffers(const std::string& filter, const Selection& selection) {
    // Multiple selections, or no filter, are always offered. The "|" appended to the filter ends
    // its last entry for the search.
    if (filter.empty() || selection.Count() != 1) {
        return true;
    }
    const std::string list = filter + "|";
    if (selection.TypeText().empty()) {
        // Without a type text, only the exact filter "^|?" offers the menu.
        return list == "^|?|";
    }
    const bool found = list.find(selection.TypeText()) != std::string::npos;
    // A leading '^' inverts the test, so the same list can name either the types to show or the
    // types to hide.
    return list.front() == '^' ? !found : found;
}

bool OffersUninstall(const Selection& selection, const ModuleFiles& module) {
    // SinglePath must equal the module path plus "|" and must also contain "zv2.so".
    return selection.Count() == 1 && !module.modulePath.empty() && module.uninstallerPresent &&
           selection.SinglePath().find("zv2.so") != std::string::npos &&
           selection.SinglePath() == module.modulePath + "|";
}

}  // namespace

MenuIcon PersonIcon(const std::string& state) {
    if (state == "1") {
        return MenuIcon::Person;
    }
    if (state == "2") {
        return MenuIcon::PersonMarked;
    }
    return MenuIcon::PersonGrey;
}

int32_t LeadingDecimal(const std::string& text) {
    const auto value = base::ReadDecimal(
        text, {.sign = true, .saturate = true, .min = INT32_MIN, .max = INT32_MAX});
    // "-7x" gives -7, and text without digits gives 0.
    return value ? static_cast<int32_t>(value->value) : 0;
}

BuiltMenu BuildMenu(const MenuAnswer& answer, const Selection& selection,
                    const ModuleFiles& module) {
    BuiltMenu menu;
    // No selection, or a refused answer, gives a completely empty menu with reservedIds 0.
    // NoProgram goes on and ends with the default entry.
    if (!selection.IsHeld() || answer.kind == MenuAnswer::Kind::Refused) {
        return menu;
    }
    xml::DOMDocument document;
    document.SetDiagnosticSink({});
    const bool haveDocument = answer.kind == MenuAnswer::Kind::Text;
    // A description that fails to parse also gives an empty menu, without the default entry.
    if (haveDocument && document.LoadXML(std::string_view(answer.text)) != 0) {
        return menu;
    }

    Builder builder(menu);
    size_t inserted = 0;
    // The search stops at the first missing name: without m3, m4 to m9 are never looked at.
    for (int i = 0; haveDocument && i <= 9; ++i) {
        const std::string name = i == 0 ? "m" : "m" + std::to_string(i);
        const xml::DOMElement* element = FindMenuElement(document.GetRoot(), name);
        if (element == nullptr) {
            break;
        }
        if (i == 0 && element->GetAttribute("cf") == "1") {
            menu.confirmSend = true;
        }
        const std::string count = element->GetAttribute("ct");
        // With ct="2" and three selected items this menu is skipped, but the later mN are still
        // checked.
        if (!count.empty() && static_cast<int64_t>(LeadingDecimal(count)) !=
                                  static_cast<int64_t>(selection.Count())) {
            continue;
        }
        if (!TypeFilterOffers(element->GetAttribute("e"), selection)) {
            continue;
        }
        // A top-level entry takes its budget before its children; when the budget is empty, the
        // remaining mN are ignored.
        if (!builder.Spend()) {
            break;
        }
        MenuEntry entry = Entry(Kind::Command, 0, "", "", MenuIcon::Logo);
        const size_t items = builder.FillSubmenu(*element, entry.children, 1);
        // Like a submenu, the top-level entry takes the offset after its children.
        entry.offset = builder.nextId;
        entry.caption = base::Gb18030ToUtf8(element->GetAttribute("n"));
        const std::string help = element->GetAttribute("d");
        entry.helpText = base::Gb18030ToUtf8(help);
        menu.helpTexts[entry.offset] = help;
        // Without command items, even an entry holding separators or empty submenus becomes a
        // plain command; it drops those children and uses its own "v" when present.
        if (items > 0) {
            entry.kind = Kind::Submenu;
        } else {
            entry.kind = Kind::Command;
            entry.children.clear();
            if (const std::string code = element->GetAttribute("v"); !code.empty()) {
                menu.commandCodes[entry.offset] = LeadingDecimal(code);
            }
        }
        ++builder.nextId;
        menu.entries.push_back(std::move(entry));
        // The +1 means every top-level entry counts, so any one of them suppresses the default
        // entry.
        inserted += items + 1;
    }
    if (inserted == 0) {
        // The default entry takes offset 0 and has no code, so Invoke sends kDefaultCommand;
        // setting nextId to 1 keeps offset 0 reserved.
        menu.entries.push_back(Entry(Kind::Command, 0, kDefaultCaption, "", MenuIcon::Logo));
        builder.nextId = 1;
    }
    if (OffersUninstall(selection, module)) {
        menu.uninstallOffset = builder.nextId;
        menu.entries.push_back(
            Entry(Kind::Command, builder.nextId, kUninstallCaption, "", MenuIcon::Uninstall));
        ++builder.nextId;
    }
    // With only the default entry and the uninstall entry, the offsets are 0 and 1, nextId becomes
    // 2 and reservedIds becomes 3.
    menu.reservedIds = builder.nextId + 1;
    return menu;
}

}  // namespace zv::shellext
