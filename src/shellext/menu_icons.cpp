/*
 * Holds the module's menu pictures as SVG text in a table of five name and picture pairs.
 * Registration writes them out as icon files, and menus refer to them by name. MenuIconFiles hands
 * out the whole table, and MenuIconName maps each MenuIcon value to the name at a fixed index of
 * that table, so the table order and the switch must change together. The three person pictures
 * come from one macro that splices two colours and optional extra markup into the same template.
 */
#include "shellext/menu_icons.h"

#include <array>

namespace zv::shellext {
namespace {

// A blue rounded square with a white paper plane: the product logo, 16 x 16.
constexpr std::string_view kLogo =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="#1f6fd1"/>)"
    R"(<path d="M3 8.2 13 3.5 10.5 12.8 8 10.2 6.6 12.5 6.4 9.4z" fill="#fff"/></svg>)";

// A person (head and shoulders), 13 x 13, in the given colours.
#define ZV_PERSON(body, head, extra)                                                         \
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="13" height="13" viewBox="0 0 13 13">)" \
    R"(<circle cx="6.5" cy="4" r="2.6" fill=")" head R"("/>)"                                \
    R"(<path d="M1.5 12.5c0-3 2.2-5 5-5s5 2 5 5z" fill=")" body R"("/>)" extra "</svg>"

constexpr std::string_view kPerson = ZV_PERSON("#2f7fe0", "#f2c28b", "");
// The same figure with a small green disc at the top right, passed as the macro's extra markup.
constexpr std::string_view kPersonMarked =
    ZV_PERSON("#2f7fe0", "#f2c28b", R"(<circle cx="10.5" cy="2.5" r="2.3" fill="#2db34a"/>)");
constexpr std::string_view kPersonGrey = ZV_PERSON("#9a9a9a", "#c8c8c8", "");
#undef ZV_PERSON

// A red arrow on a yellow disc, 13 x 13.
constexpr std::string_view kUninstall =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="13" height="13" viewBox="0 0 13 13">)"
    R"(<circle cx="6.5" cy="6.5" r="6" fill="#f5c400"/>)"
    R"(<path d="M6.5 2.5v5M3.8 5.5 6.5 9.5 9.2 5.5" stroke="#d0201a" stroke-width="1.8")"
    R"( fill="none"/><path d="M3 11h7" stroke="#d0201a" stroke-width="1.4"/></svg>)";

// The index of each entry is what MenuIconName relies on: Logo is 0 and Uninstall is 4.
constexpr std::array<MenuIconFile, 5> kFiles = {{
    {kLogoIconName, kLogo},
    {"zv-person", kPerson},
    {"zv-person-marked", kPersonMarked},
    {"zv-person-grey", kPersonGrey},
    {"zv-uninstall", kUninstall},
}};

}  // namespace

std::span<const MenuIconFile> MenuIconFiles() {
    return kFiles;
}

const char* MenuIconName(MenuIcon icon) {
    switch (icon) {
        case MenuIcon::None:
            return nullptr;
        case MenuIcon::Logo:
            return kFiles[0].name;
        case MenuIcon::Person:
            return kFiles[1].name;
        case MenuIcon::PersonMarked:
            return kFiles[2].name;
        case MenuIcon::PersonGrey:
            return kFiles[3].name;
        case MenuIcon::Uninstall:
            return kFiles[4].name;
    }
    // This is reached only for a value outside the listed enumerators, such as one cast from an
    // integer, and it yields no icon, like None.
    return nullptr;
}

}  // namespace zv::shellext
