/*
 * Holds the item map and start line shared by header and form-data parsing, with lookup,
 * replacement and removal by name. Items live in a std::map with a transparent comparator, so
 * string_view lookups need no temporary string and iteration is always in the byte order of the
 * names.
 */
#include "net/http_data.h"

#include "base/strings.h"

namespace zv::net {

void CHttpData::Parse(const char* text, bool keep) {
    // A null pointer becomes an empty view, which adds no items but still clears them when keep is
    // false.
    Parse(text == nullptr ? std::string_view() : std::string_view(text), keep);
}

const HttpItem* CHttpData::Find(std::string_view name) const {
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : &it->second;
}

const HttpItem* CHttpData::FindNoCase(std::string_view name) const {
    if (const HttpItem* exact = Find(name)) {
        return exact;
    }
    // The exact match is tried first; after that, the first case-insensitive match in name order
    // is returned.
    for (const auto& [key, item] : items_) {
        if (base::EqualsIgnoreCase(key, name)) {
            return &item;
        }
    }
    return nullptr;
}

std::string CHttpData::Value(std::string_view name) const {
    const HttpItem* item = Find(name);
    return item == nullptr ? std::string() : item->value;
}

void CHttpData::SetText(std::string_view name, std::string_view value) {
    HttpItem item;
    item.name = std::string(name);
    item.value = std::string(value);
    // length is the byte count of the value.
    item.length = value.size();
    SetItem(std::move(item));
}

void CHttpData::SetItem(HttpItem item) {
    auto it = items_.find(item.name);
    if (it != items_.end()) {
        it->second = std::move(item);
    } else {
        // The key is copied before the move, because moving item would leave item.name empty for
        // the map key.
        std::string key = item.name;
        items_.emplace(std::move(key), std::move(item));
    }
}

void CHttpData::Remove(std::string_view name) {
    const auto it = items_.find(name);
    if (it != items_.end()) {
        items_.erase(it);
    }
}

void CHttpData::Clear() {
    items_.clear();
    // extra_ is not cleared here.
    startLine_.clear();
}

}  // namespace zv::net
