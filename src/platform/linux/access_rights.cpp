/*
 * Translates Windows-style access masks into POSIX access bits and edits a path's POSIX access
 * lists through libacl. GrantAccess checks that the path exists, then calls Grant for the access
 * list and, for a folder with `inherit`, again for the default list. Grant reads the list, finds
 * or adds the grantee's entry, adds the wanted bits, fills in any base entries a default list
 * lacks, recomputes the mask and writes the list back. ClearAccess removes a folder's default list
 * and replaces the access list with one built from the owner's mode bits alone. Since libacl calls
 * may move a list, AclPtr ownership is released and retaken around them.
 */
#include "platform/access_rights.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "base/debug_output.h"

namespace zv::platform {
namespace {

// Frees any libacl object (lists and qualifier copies) when its owning pointer goes.
struct AclDeleter {
    void operator()(void* p) const { acl_free(p); }
};
using AclPtr = std::unique_ptr<std::remove_pointer_t<acl_t>, AclDeleter>;

// Windows access-right bits read by AccessBitsOfMask; any other bit in a mask is ignored.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kGenericExecute = 0x20000000u;
constexpr uint32_t kGenericAll = 0x10000000u;
constexpr uint32_t kFileReadData = 0x1u;
constexpr uint32_t kFileWriteData = 0x2u;
constexpr uint32_t kFileAppendData = 0x4u;
constexpr uint32_t kFileExecute = 0x20u;
constexpr uint32_t kDelete = 0x10000u;

// The entry of the grantee, created when missing.
acl_entry_t FindOrAddEntry(acl_t& acl, Grantee grantee) {
    // CurrentUser means a named-user entry for the effective uid; Everyone means the single
    // ACL_OTHER entry.
    const acl_tag_t wantedTag = grantee == Grantee::CurrentUser ? ACL_USER : ACL_OTHER;
    const uid_t uid = geteuid();
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_get_tag_type(entry, &tag);
        if (tag != wantedTag) {
            continue;
        }
        // ACL_OTHER carries no qualifier, so the first one found is the entry.
        if (tag == ACL_OTHER) {
            return entry;
        }
        // The qualifier is a copy that must be freed, whether or not it matches.
        auto* qualifier = static_cast<uid_t*>(acl_get_qualifier(entry));
        const bool same = qualifier != nullptr && *qualifier == uid;
        acl_free(qualifier);
        if (same) {
            return entry;
        }
    }
    // The list is taken by reference because acl_create_entry may move it and update the handle;
    // nullptr tells the caller that no entry could be added.
    if (acl_create_entry(&acl, &entry) != 0) {
        return nullptr;
    }
    acl_set_tag_type(entry, wantedTag);
    if (wantedTag == ACL_USER) {
        acl_set_qualifier(entry, &uid);
    }
    return entry;
}

// Only adds permissions, never removes them: an entry holding read, granted kAccessWrite (2), ends
// with read and write.
bool Grant(const std::string& path, acl_type_t type, Grantee grantee, int bits) {
    AclPtr owned(acl_get_file(path.c_str(), type));
    // When no default list can be read, an empty list with room for four entries is started.
    if (!owned && type == ACL_TYPE_DEFAULT) {
        owned.reset(acl_init(4));
    }
    if (!owned) {
        return false;
    }
    // Ownership is given up while FindOrAddEntry may move the list and retaken with the handle it
    // leaves, so the list is freed on every return below.
    acl_t acl = owned.release();
    acl_entry_t entry = FindOrAddEntry(acl, grantee);
    owned.reset(acl);
    if (entry == nullptr) {
        return false;
    }
    acl_permset_t perms;
    acl_get_permset(entry, &perms);
    if (bits & kAccessRead) {
        acl_add_perm(perms, ACL_READ);
    }
    if (bits & kAccessWrite) {
        acl_add_perm(perms, ACL_WRITE);
    }
    if (bits & kAccessExecute) {
        acl_add_perm(perms, ACL_EXECUTE);
    }
    acl_set_permset(entry, perms);
    if (type == ACL_TYPE_DEFAULT) {
        // A default list needs the owner, group and other entries of its own.
        struct stat st {};
        stat(path.c_str(), &st);
        AclPtr fromMode(acl_from_mode(st.st_mode));
        // Each missing base entry is copied from the list the folder's mode gives: mode 0750
        // yields owner rwx, group r-x, other nothing.
        for (acl_tag_t tag : {ACL_USER_OBJ, ACL_GROUP_OBJ, ACL_OTHER}) {
            bool present = false;
            acl_entry_t e;
            for (int w = ACL_FIRST_ENTRY; acl_get_entry(acl, w, &e) == 1; w = ACL_NEXT_ENTRY) {
                acl_tag_t t;
                acl_get_tag_type(e, &t);
                present = present || t == tag;
            }
            if (present) {
                continue;
            }
            acl_entry_t source;
            for (int w = ACL_FIRST_ENTRY; acl_get_entry(fromMode.get(), w, &source) == 1;
                 w = ACL_NEXT_ENTRY) {
                acl_tag_t t;
                acl_get_tag_type(source, &t);
                if (t == tag) {
                    // Same release and retake as above, because acl_create_entry may move the
                    // list.
                    acl_t a = owned.release();
                    acl_entry_t copy;
                    const bool created = acl_create_entry(&a, &copy) == 0;
                    owned.reset(a);
                    if (!created || acl_copy_entry(copy, source) != 0) {
                        return false;
                    }
                }
            }
        }
    }
    // Recomputes the mask entry as the union of the group-class entries, so a named user's bits
    // are not cut by an older mask; a moved handle replaces the owned one without freeing the old.
    acl = owned.get();
    if (acl_calc_mask(&acl) != 0) {
        return false;
    }
    if (acl != owned.get()) {
        owned.release();
        owned.reset(acl);
    }
    if (acl_set_file(path.c_str(), type, owned.get()) != 0) {
        base::DebugOutput("acl_set_file() failed for " + path);
        return false;
    }
    return true;
}

}  // namespace

// Example: 0x80000000 | 0x2 gives read and write (6); kGenericAll alone gives all three bits (7);
// kDelete counts as write.
int AccessBitsOfMask(uint32_t mask) {
    int bits = 0;
    if (mask & (kGenericAll)) {
        bits = kAccessRead | kAccessWrite | kAccessExecute;
    }
    if (mask & (kGenericRead | kFileReadData)) {
        bits |= kAccessRead;
    }
    if (mask & (kGenericWrite | kFileWriteData | kFileAppendData | kDelete)) {
        bits |= kAccessWrite;
    }
    if (mask & (kGenericExecute | kFileExecute)) {
        bits |= kAccessExecute;
    }
    return bits;
}

// The access list is written first; the default list only for a folder with `inherit`, and its
// failure leaves the access grant in place. A file with `inherit` succeeds after the access grant
// alone.
bool GrantAccess(const std::string& path, Grantee grantee, int bits, bool inherit) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    if (!Grant(path, ACL_TYPE_ACCESS, grantee, bits)) {
        return false;
    }
    return !inherit || !S_ISDIR(st.st_mode) || Grant(path, ACL_TYPE_DEFAULT, grantee, bits);
}

// The default list's removal result is ignored; masking with S_IRWXU keeps only the owner bits, so
// mode 0754 becomes owner rwx with nothing for group and others.
bool ClearAccess(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        acl_delete_def_file(path.c_str());
    }
    AclPtr ownerOnly(acl_from_mode(st.st_mode & S_IRWXU));
    return ownerOnly && acl_set_file(path.c_str(), ACL_TYPE_ACCESS, ownerOnly.get()) == 0;
}

}  // namespace zv::platform
