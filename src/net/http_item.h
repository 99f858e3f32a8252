#pragma once

#include <cstdint>
#include <string>

namespace zv::net {

/// What an item of a header or form map holds.
enum class ItemKind : int {
    Text = 0,    ///< a header value or a plain form field
    Memory = 1,  ///< a form part whose bytes are held in memory
    File = 2,    ///< a form part whose bytes are read from a local file when the body is sent
};

/// One entry of an item map, keyed by name.
struct HttpItem {
    std::string name;          ///< header or form-field name
    std::string value;         ///< text value; the file name of a memory or file part (wire bytes)
    std::string data;          ///< bytes of a memory part
    std::uint64_t length = 0;  ///< length of data, or the size of the file of a file part
    ItemKind kind = ItemKind::Text;  ///< what the item holds
    std::string contentType;  ///< a part's content type; empty means application/octet-stream
    std::string localPath;    ///< the file a file part is read from (UTF-8 path)
};

}  // namespace zv::net
