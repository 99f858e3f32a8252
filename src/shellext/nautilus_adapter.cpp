// The adapter Nautilus loads: a menu provider that builds the send menu for the selected
// files each time the file manager asks, from the menu logic of ContextMenu, and runs a chosen
// entry. Nautilus runs this code in its own process, so nothing may throw out of it, block it
// for long or leak per menu opening.

#include <gio/gio.h>
// The extension header declares the module entry points without C linkage for C++; GLib's own
// headers, included first, keep theirs.
extern "C" {
#include <nautilus-extension.h>
}
#include <sys/stat.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/debug_output.h"
#include "shellext/dialog_message_box.h"
#include "shellext/menu_icons.h"
#include "shellext/module_entry.h"

namespace zv::shellext {
namespace {

GType providerType = 0;  // registered once per load of the module, as GObject requires

// A chosen entry: the menu it belongs to and its command offset. Owned by the item's signal
// connection, freed with the item.
struct Activation {
    std::shared_ptr<ContextMenu> menu;
    uint32_t offset = 0;
};

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct GObjectDeleter {
    void operator()(void* p) const { g_object_unref(p); }
};

bool IsMountRoot(const std::string& path) {
    struct stat self {};
    struct stat parent {};
    if (stat(path.c_str(), &self) != 0 || stat((path + "/..").c_str(), &parent) != 0) {
        return false;
    }
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// The menu caption without the Windows access-key marker ("&&" stays one "&").
std::string Label(const std::string& caption) {
    std::string label;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        label += caption[i];
    }
    return label;
}

void OnActivate(NautilusMenuItem*, gpointer data) {
    const auto* activation = static_cast<const Activation*>(data);
    try {
        // Confirmations, the send and the start of the program run beside the file manager's
        // thread, so it never waits for them. The thread shares the menu.
        std::thread([menu = activation->menu, offset = activation->offset] {
            try {
                menu->Invoke(offset);
            } catch (...) {
                base::DebugOutput("zv2: sending failed");
            }
        }).detach();
    } catch (...) {
        base::DebugOutput("zv2: cannot start sending");
    }
}

void FreeActivation(gpointer data, GClosure*) {
    std::unique_ptr<Activation> owned(static_cast<Activation*>(data));
}

NautilusMenuItem* NewItem(const MenuEntry& entry) {
    const std::string name = "ZvSendMenu::" + std::to_string(entry.offset);
    const std::string label = Label(entry.caption);
    return nautilus_menu_item_new(name.c_str(), label.c_str(),
                                  entry.helpText.empty() ? nullptr : entry.helpText.c_str(),
                                  MenuIconName(entry.icon));
}

// Appends the items of `entries` to `out` (a GList, newest first); submenus without a command
// below them and separators are left out (the file manager's menus have neither).
GList* AddItems(const std::shared_ptr<ContextMenu>& menu, const std::vector<MenuEntry>& entries,
                GList* out) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Separator) {
            continue;
        }
        if (entry.kind == MenuEntry::Kind::Submenu) {
            GList* children = AddItems(menu, entry.children, nullptr);
            if (children == nullptr) {
                continue;
            }
            NautilusMenuItem* item = NewItem(entry);
            NautilusMenu* submenu = nautilus_menu_new();
            for (GList* l = g_list_last(children); l != nullptr; l = l->prev) {
                nautilus_menu_append_item(submenu, NAUTILUS_MENU_ITEM(l->data));
                g_object_unref(l->data);
            }
            g_list_free(children);
            nautilus_menu_item_set_submenu(item, submenu);
            g_object_unref(submenu);
            out = g_list_prepend(out, item);
            continue;
        }
        NautilusMenuItem* item = NewItem(entry);
        auto activation = std::make_unique<Activation>(Activation{menu, entry.offset});
        g_signal_connect_data(item, "activate", G_CALLBACK(OnActivate), activation.release(),
                              FreeActivation, GConnectFlags{});
        out = g_list_prepend(out, item);
    }
    return out;
}

std::vector<SelectedItem> LocalItems(GList* files, bool& allLocal) {
    std::vector<SelectedItem> items;
    allLocal = true;
    for (GList* l = files; l != nullptr; l = l->next) {
        auto* info = NAUTILUS_FILE_INFO(l->data);
        std::unique_ptr<GFile, GObjectDeleter> location(nautilus_file_info_get_location(info));
        std::unique_ptr<char, GFreeDeleter> path(location ? g_file_get_path(location.get())
                                                          : nullptr);
        if (!path) {
            allLocal = false;
            return {};
        }
        items.push_back({.path = path.get(),
                         .isFolder = nautilus_file_info_is_directory(info) != FALSE,
                         .isMountRoot = IsMountRoot(path.get())});
    }
    return items;
}

GList* GetFileItems(NautilusMenuProvider*, GList* files) {
    try {
        bool allLocal = false;
        std::vector<SelectedItem> items = LocalItems(files, allLocal);
        if (!allLocal || items.empty()) {
            return nullptr;  // only files of this computer can be sent
        }
        auto menu = std::make_shared<ContextMenu>(LoadedModuleContext());
        menu->Initialize(std::move(items));
        GList* list = AddItems(menu, menu->Query().entries, nullptr);
        return g_list_reverse(list);
    } catch (...) {
        base::DebugOutput("zv2: the menu could not be built");
        return nullptr;
    }
}

GList* GetBackgroundItems(NautilusMenuProvider*, NautilusFileInfo*) {
    return nullptr;
}

void InitMenuProvider(gpointer iface, gpointer) {
    auto* provider = static_cast<NautilusMenuProviderInterface*>(iface);
    provider->get_file_items = GetFileItems;
    provider->get_background_items = GetBackgroundItems;
}

void ClassInit(gpointer, gpointer) {}
void InstanceInit(GTypeInstance*, gpointer) {}

}  // namespace
}  // namespace zv::shellext

extern "C" {

/// Registers the menu provider type with the module Nautilus gives.
__attribute__((visibility("default"))) void nautilus_module_initialize(GTypeModule* module) {
    using namespace zv::shellext;
    try {
        InstallDialogMessageBox();
        const GTypeInfo info = {
            sizeof(GObjectClass), nullptr, nullptr,      ClassInit, nullptr, nullptr,
            sizeof(GObject),      0,       InstanceInit, nullptr};
        providerType = g_type_module_register_type(module, G_TYPE_OBJECT, "ZvSendMenuProvider",
                                                   &info, GTypeFlags{});
        const GInterfaceInfo menuProvider = {InitMenuProvider, nullptr, nullptr};
        g_type_module_add_interface(module, providerType, NAUTILUS_TYPE_MENU_PROVIDER,
                                    &menuProvider);
    } catch (...) {
        providerType = 0;
    }
}

/// Nothing to release: menus live with their items.
__attribute__((visibility("default"))) void nautilus_module_shutdown() {}

/// The one type this module provides.
__attribute__((visibility("default"))) void nautilus_module_list_types(const GType** types,
                                                                       int* count) {
    *types = &zv::shellext::providerType;
    *count = zv::shellext::providerType != 0 ? 1 : 0;
}

}  // extern "C"
