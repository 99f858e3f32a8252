/*
 * Loads a Nautilus extension module the way the file manager does and asks its menu provider for
 * file items, so tests can read and activate the resulting menu without running Nautilus. Selected
 * files are represented by a minimal GObject type implementing NautilusFileInfo with only
 * location, directory, URI and gone queries. NautilusHarness::Load opens the module once per
 * process and creates the provider; Open builds the file objects and collects the item tree into
 * an OpenedMenu, which keeps each item's reference until it is destroyed, so Activate can still
 * reach the items.
 */
#include "nautilus_harness.h"

#include <dlfcn.h>
#include <gio/gio.h>
extern "C" {
#include <nautilus-extension.h>
}

#include <functional>

namespace zv::testing {
namespace {

// --- the file-information stand-in ------------------------------------------------------

struct StandInInfo {
    // GObject comes first so an instance pointer casts to GObject and back; path is owned here and
    // freed in StandInFinalize.
    GObject parent;
    char* path;
    gboolean isFolder;
};

// Registered on first use; zero means not yet registered.
GType standInType = 0;

GFile* StandInLocation(NautilusFileInfo* info) {
    // Each call returns a new GFile that the caller owns.
    return g_file_new_for_path(reinterpret_cast<StandInInfo*>(info)->path);
}
gboolean StandInIsDirectory(NautilusFileInfo* info) {
    return reinterpret_cast<StandInInfo*>(info)->isFolder;
}
char* StandInUri(NautilusFileInfo* info) {
    // Returns a newly allocated file URI, or null when the path cannot be converted.
    return g_filename_to_uri(reinterpret_cast<StandInInfo*>(info)->path, nullptr, nullptr);
}
gboolean StandInIsGone(NautilusFileInfo*) {
    return FALSE;
}

void StandInFinalize(GObject* object) {
    g_free(reinterpret_cast<StandInInfo*>(object)->path);
    // After freeing path, chains to the parent class's finalize, as GObject requires.
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

GType StandInType() {
    if (standInType == 0) {
        // Captureless lambdas convert to the plain function pointers GLib expects for class
        // initialisation.
        standInType = g_type_register_static_simple(
            G_TYPE_OBJECT, "HarnessFileInfo", sizeof(GObjectClass),
            [](gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = StandInFinalize; },
            sizeof(StandInInfo), nullptr, GTypeFlags{});
        // The interface init fills in only the four queries the harness supports.
        const GInterfaceInfo fileInfo = {[](gpointer iface, gpointer) {
                                             auto* f =
                                                 static_cast<NautilusFileInfoInterface*>(iface);
                                             f->get_location = StandInLocation;
                                             f->is_directory = StandInIsDirectory;
                                             f->get_uri = StandInUri;
                                             f->is_gone = StandInIsGone;
                                         },
                                         nullptr, nullptr};
        g_type_add_interface_static(standInType, NAUTILUS_TYPE_FILE_INFO, &fileInfo);
    }
    return standInType;
}

// --- the type module that loads the extension ------------------------------------------

using Initialize = void (*)(GTypeModule*);
using ListTypes = void (*)(const GType**, int*);
// Set by Load before the type module is used, because ModuleLoad, called from g_type_module_use,
// forwards to it.
Initialize initializeEntry = nullptr;

gboolean ModuleLoad(GTypeModule* module) {
    // Hands the type module to the extension so it registers its types within it.
    initializeEntry(module);
    return TRUE;
}
// Does nothing on unload; the harness never dlcloses the library.
void ModuleUnload(GTypeModule*) {}

GType HarnessModuleType() {
    // A function-local static registers the type only once, however often this is called.
    static GType type = g_type_register_static_simple(
        G_TYPE_TYPE_MODULE, "HarnessTypeModule", sizeof(GTypeModuleClass),
        [](gpointer klass, gpointer) {
            G_TYPE_MODULE_CLASS(klass)->load = ModuleLoad;
            G_TYPE_MODULE_CLASS(klass)->unload = ModuleUnload;
        },
        sizeof(GTypeModule), nullptr, GTypeFlags{});
    return type;
}

std::string Property(GObject* object, const char* name) {
    char* value = nullptr;
    // g_object_get copies string properties, so the copy is freed once turned into a std::string,
    // and an unset property gives empty text.
    g_object_get(object, name, &value, nullptr);
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
}

void ReadItems(GList* list, std::vector<HarnessItem>& out, std::vector<void*>& references) {
    for (GList* l = list; l != nullptr; l = l->next) {
        GObject* object = G_OBJECT(l->data);
        references.push_back(object);  // the list's reference, released with the menu
        HarnessItem item{Property(object, "name"),
                         Property(object, "label"),
                         Property(object, "tip"),
                         Property(object, "icon"),
                         {},
                         object};
        NautilusMenu* submenu = nullptr;
        // The menu property gives a new reference to the submenu, dropped after its items are
        // read; the children list is freed while its items' references stay in references.
        g_object_get(object, "menu", &submenu, nullptr);
        if (submenu != nullptr) {
            GList* children = nautilus_menu_get_items(submenu);
            ReadItems(children, item.children, references);
            g_list_free(children);
            g_object_unref(submenu);
        }
        out.push_back(std::move(item));
    }
}

// Walks labels one level per element, taking the first item at each level whose label matches;
// labels must be non-empty, which Activate checks.
const HarnessItem* Find(const std::vector<HarnessItem>& items,
                        const std::vector<std::string>& labels, size_t at) {
    for (const HarnessItem& item : items) {
        if (item.label == labels[at]) {
            return at + 1 == labels.size() ? &item : Find(item.children, labels, at + 1);
        }
    }
    return nullptr;
}

// Writes each item as label[icon], its children in braces, each followed by a space, so whole
// menus compare as one string.
void Describe(const std::vector<HarnessItem>& items, std::string& out) {
    for (const HarnessItem& item : items) {
        out += item.label + "[" + item.icon + "]";
        if (!item.children.empty()) {
            out += "{";
            Describe(item.children, out);
            out += "}";
        }
        out += " ";
    }
}

}  // namespace

OpenedMenu::~OpenedMenu() {
    for (void* reference : references_) {
        g_object_unref(reference);
    }
}

// The moved-from menu's references are cleared so only one destructor releases them.
OpenedMenu::OpenedMenu(OpenedMenu&& other) noexcept
    : items(std::move(other.items)), references_(std::move(other.references_)) {
    other.references_.clear();
}

bool OpenedMenu::Activate(const std::vector<std::string>& labels) const {
    const HarnessItem* item = labels.empty() ? nullptr : Find(items, labels, 0);
    if (item == nullptr) {
        return false;
    }
    // Emits the item's activate signal, which runs the extension's handler for that entry.
    nautilus_menu_item_activate(NAUTILUS_MENU_ITEM(item->handle));
    return true;
}

std::string OpenedMenu::Describe() const {
    std::string out;
    zv::testing::Describe(items, out);
    return out;
}

NautilusHarness& NautilusHarness::Load(const std::string& path) {
    // Built once per process by a static initializer: later calls return the same harness and
    // ignore path, and a failure stays recorded in error_.
    static NautilusHarness harness = [&path] {
        NautilusHarness h;
        // As Nautilus does: load the module, let its type module initialise it, list its
        // types and make one object of each; ours is the menu provider.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            h.error_ = dlerror();
            return h;
        }
        initializeEntry =
            reinterpret_cast<Initialize>(dlsym(library, "nautilus_module_initialize"));
        auto list = reinterpret_cast<ListTypes>(dlsym(library, "nautilus_module_list_types"));
        // nautilus_module_shutdown is only checked for, never called.
        if (initializeEntry == nullptr || list == nullptr ||
            dlsym(library, "nautilus_module_shutdown") == nullptr) {
            h.error_ = "the module lacks the extension entry points";
            return h;
        }
        auto* module = G_TYPE_MODULE(g_object_new(HarnessModuleType(), nullptr));
        g_type_module_set_name(module, path.c_str());
        // g_type_module_use calls ModuleLoad, which runs the extension's initialize with this
        // module.
        if (!g_type_module_use(module)) {
            h.error_ = "the type module did not load";
            return h;
        }
        const GType* types = nullptr;
        int count = 0;
        list(&types, &count);
        for (int i = 0; i < count; ++i) {
            // If several listed types are menu providers, the last one made is kept.
            if (g_type_is_a(types[i], NAUTILUS_TYPE_MENU_PROVIDER)) {
                h.provider_ = g_object_new(types[i], nullptr);
            }
        }
        if (h.provider_ == nullptr) {
            h.error_ = "the module lists no menu provider";
        }
        return h;
    }();
    return harness;
}

OpenedMenu NautilusHarness::Open(const std::vector<StandInFile>& files) {
    GList* infos = nullptr;
    for (const StandInFile& file : files) {
        // Each selected file becomes a fresh StandInInfo with its own copy of the path.
        auto* info = static_cast<StandInInfo*>(g_object_new(StandInType(), nullptr));
        info->path = g_strdup(file.path.c_str());
        info->isFolder = file.isFolder ? TRUE : FALSE;
        infos = g_list_append(infos, info);
    }
    OpenedMenu menu;
    // The provider returns a list holding a reference to each item, and ReadItems moves those
    // references into the menu.
    GList* items = nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider_), infos);
    ReadItems(items, menu.items, menu.references_);
    g_list_free(items);
    // The harness's own references to the file objects are dropped once the items are read.
    g_list_free_full(infos, g_object_unref);
    return menu;
}

}  // namespace zv::testing
