// Menu descriptions from the menu pipe, as the file-manager module builds its menu from them:
// for one file, one folder, the module's own file and several items. A build must stay within
// the entry budget and never crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shellext/menu_builder.h"

namespace {

size_t CountEntries(const std::vector<zv::shellext::MenuEntry>& entries) {
    size_t count = entries.size();
    for (const auto& entry : entries) {
        count += CountEntries(entry.children);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zv::shellext;
    const MenuAnswer answer{MenuAnswer::Kind::Text,
                            std::string(reinterpret_cast<const char*>(data), size)};
    const ModuleFiles module{"/opt/zv/zv2.so", true};
    const Selection selections[] = {
        Selection({{"/h/a.doc", false, false}}),
        Selection({{"/h/d", true, false}}),
        Selection({{"/opt/zv/zv2.so", false, false}}),
        Selection({{"/h/a", false, false}, {"/h/b", true, false}}),
    };
    for (const Selection& selection : selections) {
        const BuiltMenu menu = BuildMenu(answer, selection, module);
        // The budget plus the default and the uninstall entries.
        if (CountEntries(menu.entries) > kMaxMenuEntries + 2) {
            abort();
        }
    }
    return 0;
}
