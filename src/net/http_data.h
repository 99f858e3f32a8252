#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "net/http_item.h"

namespace zv::net {

/// An ordered map of named items (headers or form parts) with a start line; the base of the
/// header and form-data maps.
class CHttpData {
public:
    /// Items ordered by name (byte order), as they are written.
    using ItemMap = std::map<std::string, HttpItem, std::less<>>;

    virtual ~CHttpData() = default;

    /// Parses text into items; without keep the items and the start line are cleared first.
    virtual void Parse(std::string_view text, bool keep) = 0;
    /// Parses a NUL-terminated text (a null pointer parses nothing).
    void Parse(const char* text, bool keep);
    /// The items as text; a second map, where the kind supports it, is merged in.
    virtual std::string Write(const CHttpData* second = nullptr) const = 0;

    /// The item of that exact name, or null.
    const HttpItem* Find(std::string_view name) const;
    /// The item whose name equals name without regard to ASCII case, or null.
    const HttpItem* FindNoCase(std::string_view name) const;
    /// The value of the named item, or an empty text.
    std::string Value(std::string_view name) const;
    /// True when an item of that exact name exists.
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    /// Adds or replaces a text item.
    void SetText(std::string_view name, std::string_view value);
    /// Adds or replaces an item.
    void SetItem(HttpItem item);
    /// Removes the named item (nothing when absent).
    void Remove(std::string_view name);
    /// Removes every item and the start line.
    void Clear();

    /// All items in name order.
    const ItemMap& Items() const { return items_; }
    /// The first line without a colon (status or request line), or empty.
    const std::string& StartLine() const { return startLine_; }
    /// Sets the start line.
    void SetStartLine(std::string_view line) { startLine_ = std::string(line); }

protected:
    ItemMap items_;
    std::string startLine_;
    std::string extra_;  // the multipart boundary for headers and form maps
};

}  // namespace zv::net
