/*
 * Writes or deletes the COM registration of the program's classes, AppID and type library under
 * Software\Classes of the current-user or local-machine root. RegisterServer picks the root, then
 * Register or Unregister walks Classes() through a ClassesWriter, which prefixes every key and
 * folds each create or set result into one flag. Register's failures become E_FAIL; Unregister
 * does not track failures.
 */
#include "script/registration.h"

#include "platform/paths.h"
#include "platform/registry.h"
#include "script/class_table.h"
#include "script/variant.h"

namespace zv::script {

namespace {

using platform::RegistryRoot;
namespace registry = platform::registry;

// The proxy/stub of dual interfaces: the type library marshaler.
constexpr std::string_view kOleAutomationMarshaler = "{00020424-0000-0000-C000-000000000046}";

// Writes keys under one classes root ("Software\Classes\" of the chosen registry root),
// remembering whether every write succeeded.
class ClassesWriter {
public:
    ClassesWriter(RegistryRoot root) : root_(root) {}

    // The write runs before the &&, so one failure never skips later writes; once false, ok_ stays
    // false.
    void Key(std::string_view key) { ok_ = registry::CreateKey(root_, Path(key)) && ok_; }
    void Text(std::string_view key, std::string_view name, std::string_view value) {
        ok_ = registry::SetValue(root_, Path(key), std::string(name), std::string(value)) && ok_;
    }
    void Default(std::string_view key, std::string_view value) { Text(key, "", value); }
    // Removing a key that is not there is no failure.
    void Remove(std::string_view key) { registry::DeleteKeyTree(root_, Path(key)); }
    bool Exists(std::string_view key) const { return registry::KeyExists(root_, Path(key)); }
    bool HasSubKeys(std::string_view key) const {
        return !registry::SubKeys(root_, Path(key)).empty();
    }
    bool ok() const { return ok_; }

private:
    // Keys are joined with backslashes, and every key passed in is relative to this classes root.
    std::string Path(std::string_view key) const {
        return "Software\\Classes\\" + std::string(key);
    }

    RegistryRoot root_;
    bool ok_ = true;
};

std::string Join(std::string_view a, std::string_view b) {
    return std::string(a) + "\\" + std::string(b);
}

// Keeps the trailing slash: "/opt/app/prog" gives "/opt/app/"; a path without '/' gives an empty
// folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void Register(ClassesWriter& w, const std::string& program) {
    // The AppID.
    const std::string appId = Join("AppID", kAppId);
    w.Default(appId, kAppIdName);
    // A second AppID entry, named by kAppIdExeKey, carries the AppID as a named value rather than
    // as its default.
    w.Text(Join("AppID", kAppIdExeKey), "AppID", kAppId);

    for (const ClassInfo& c : Classes()) {
        // The versioned ProgID, then the version-independent one with its current version.
        w.Default(c.versionedProgId, c.description);
        w.Default(Join(c.versionedProgId, "CLSID"), c.clsid);
        w.Default(c.progId, c.description);
        w.Default(Join(c.progId, "CLSID"), c.clsid);
        w.Default(Join(c.progId, "CurVer"), c.versionedProgId);

        const std::string clsid = Join("CLSID", c.clsid);
        w.Default(clsid, c.description);
        w.Default(Join(clsid, "ProgID"), c.versionedProgId);
        w.Default(Join(clsid, "VersionIndependentProgID"), c.progId);
        w.Key(Join(clsid, "Programmable"));
        // Each class is served by launching program, the same path the type library entry names
        // below.
        w.Default(Join(clsid, "LocalServer32"), program);
        w.Default(Join(clsid, "TypeLib"), kTypeLibGuid);
    }

    // The type library (resource 1 of the program) and the interfaces it describes.
    const std::string lib = Join(Join("TypeLib", kTypeLibGuid), kTypeLibVersion);
    w.Default(lib, kTypeLibName);
    w.Default(Join(lib, "0\\win32"), program);
    w.Default(Join(lib, "FLAGS"), "0");
    w.Default(Join(lib, "HELPDIR"), FolderOf(program));
    for (const ClassInfo& c : Classes()) {
        const std::string itf = Join("Interface", c.iid);
        w.Default(itf, c.interfaceName);
        w.Default(Join(itf, "ProxyStubClsid"), kOleAutomationMarshaler);
        w.Default(Join(itf, "ProxyStubClsid32"), kOleAutomationMarshaler);
        w.Default(Join(itf, "TypeLib"), kTypeLibGuid);
        // The interface's TypeLib key holds the GUID as its default and the version as a named
        // value.
        w.Text(Join(itf, "TypeLib"), "Version", kTypeLibVersion);
    }
}

void Unregister(ClassesWriter& w) {
    w.Remove(Join("AppID", kAppId));
    w.Remove(Join("AppID", kAppIdExeKey));
    // Each class's whole ProgID, CLSID and interface trees are deleted, but never the shared roots
    // above them.
    for (const ClassInfo& c : Classes()) {
        w.Remove(c.versionedProgId);
        w.Remove(c.progId);
        w.Remove(Join("CLSID", c.clsid));
        w.Remove(Join("Interface", c.iid));
    }
    // This version of the library; the library key itself only when no other version is left.
    const std::string libKey = Join("TypeLib", kTypeLibGuid);
    w.Remove(Join(libKey, kTypeLibVersion));
    if (w.Exists(libKey) && !w.HasSubKeys(libKey)) {
        w.Remove(libKey);
    }
}

}  // namespace

int RegisterServer(bool perUser, bool unregister, const std::string& programPath) {
    ClassesWriter writer(perUser ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine);
    if (unregister) {
        Unregister(writer);
        // Removal results are not collected, so unregistering reports S_OK even when keys remain.
        return S_OK;
    }
    // An empty programPath falls back to the running program's path.
    Register(writer, programPath.empty() ? platform::ProgramPath() : programPath);
    // A single failed create or set makes the call E_FAIL; keys already written are left in place.
    return writer.ok() ? S_OK : E_FAIL;
}

}  // namespace zv::script
