#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "xml/dom_document.h"
#include "xml/dom_element.h"

namespace zv::xml {

/// The index argument of the item methods. The script object maps its argument like this:
/// omitted or any other type -> monostate; an integer, float or double -> the number (floats
/// truncated); a text -> the text converted to GB18030, read as "@attr=value", "child=value" or,
/// without "=", as omitted.
using ItemIndex = std::variant<std::monostate, std::int64_t, std::string>;

/// The document behind one script XML object: a DOMDocument, the element relative paths start
/// at (the root), the element of the last path search, the load flag and the path of the last
/// file load. Each method of the script object is one call here.
///
/// Bytes: every text going in or out (tag paths, values, selectors, results) is in the
/// documents' code page, GB18030. The script object converts its UTF-8 arguments with
/// base::Utf8ToGb18030 before calling and its text results with base::Gb18030ToUtf8 after; file
/// paths are file-system paths and cross unconverted.
///
/// Tag paths: segments separated by "/"; a leading "/" or "\" starts at the root (as does every
/// path, since the current element is the root). Empty segments are skipped; a path without
/// any segment finds and creates nothing.
class XmlDoc {
public:
    /// An empty document (unnamed root), not loaded; diagnostics of the parser go to stdout.
    XmlDoc();
    XmlDoc(const XmlDoc&) = delete;
    XmlDoc& operator=(const XmlDoc&) = delete;

    /// The wrapped document.
    DOMDocument& Document() { return doc_; }
    /// The element relative paths start at (the root).
    DOMElement* Current() const { return current_; }
    /// The element found by the last path search (null when it found nothing).
    DOMElement* LastFound() const { return lastFound_; }

    /// load(path): remembers the path, loads the file; the new load flag.
    bool Load(const std::string& path);
    /// loadXML(text): parses the text; the new load flag.
    bool LoadXml(std::string_view text);
    /// isLoadOk: true only after the last load, reload or refresh succeeded.
    bool IsLoadOk() const { return loadOk_; }
    /// The path of the last Load ("" before any).
    const std::string& LoadPath() const { return loadPath_; }
    /// save(xmlPath): declaration line + root to `path`, or to the last Load path when none is
    /// given; true when the file could be opened.
    bool Save(std::optional<std::string_view> path = std::nullopt);
    /// XML (property): the root's text form without declaration line.
    std::string Xml() const;

    /// The element at the tag path (see the class comment), null when a segment has no match.
    DOMElement* FindByPath(std::string_view path);
    /// Creates the last segment anew below the path's other segments (created when missing);
    /// "./" and ".\" give the current element. The created element gets `text` (not CDATA).
    DOMElement* CreateByPath(std::string_view path,
                             std::optional<std::string_view> text = std::nullopt);
    /// FindByPath(tag) narrowed by the index: the n-th following sibling of the same name, or
    /// the first of them whose attribute ("@attr=value") or first direct child ("child=value")
    /// matches; null when there is none.
    DOMElement* ResolveItem(std::string_view tag, const ItemIndex& index);

    /// createElement(tagName, value): true when an element was created.
    bool CreateElement(std::string_view tag, std::optional<std::string_view> value);
    /// getItemText: the element's text, "" when none is found.
    std::string GetItemText(std::string_view tag, const ItemIndex& index);
    /// setItemText: sets text and CDATA flag of the found element, else creates the path with
    /// the value; true when set or created. `cdata` is isCreate when that is a boolean, else false.
    bool SetItemText(std::string_view tag, std::string_view value, const ItemIndex& index,
                     bool cdata);
    /// getItemArr: the attribute's value, "" when the element or the attribute is missing.
    std::string GetItemArr(std::string_view tag, std::string_view name, const ItemIndex& index);
    /// setItemArr: adds the attribute (an existing one keeps its old value); true when the
    /// element exists.
    bool SetItemArr(std::string_view tag, std::string_view name, std::string_view value,
                    const ItemIndex& index);
    /// getItemJson: "[...]" of the element and its same-named following siblings when the
    /// index is omitted or negative, else the found element's object; "{}" when none is found.
    std::string GetItemJson(std::string_view tag, const ItemIndex& index, bool isCode);
    /// delItem: with the index omitted or negative, the found element and every element after
    /// it under the same parent; else the resolved element. True when something was removed
    /// (never the root, which the document owns).
    bool DelItem(std::string_view tag, const ItemIndex& index);
    /// getItemCom: the text a new script XML object is loaded with (LoadXml), the text form of
    /// the resolved element; nothing when it is not found.
    std::optional<std::string> GetItemCom(std::string_view tag, const ItemIndex& index);
    /// resetItem: replaces the found element's attributes and content by those of the XML text
    /// and reloads the document; the new load flag (false, unchanged flag, when the element is
    /// not found or the text does not parse).
    bool ResetItem(std::string_view tag, const ItemIndex& index, std::string_view xml);
    /// refresh: writes the root to text and loads it again; the new load flag.
    bool Refresh();
    /// setItemChildText: the first direct child of that name gets the value; with `create`,
    /// a missing child is added, and a missing element path is created with the value as the
    /// text of its last element. `create` is isCreate when that is the boolean true.
    bool SetItemChildText(std::string_view tag, std::string_view child, std::string_view value,
                          const ItemIndex& index, bool create);
    /// getItemChildText: the text of the first direct child of that name, "" when missing.
    std::string GetItemChildText(std::string_view tag, std::string_view child,
                                 const ItemIndex& index);
    /// getItemCount: 0 when the path finds nothing, else 1 + its same-named following siblings.
    int GetItemCount(std::string_view tag);

private:
    bool AfterLoad(int result);
    DOMElement* StartOf(std::string_view& path) const;

    DOMDocument doc_;
    DOMElement* current_;
    DOMElement* lastFound_ = nullptr;
    bool loadOk_ = false;
    std::string loadPath_;
};

/// The element as a script object literal: "{" + name:"text" of each direct child, joined by
/// "," + "}". With isCode, '"', '<' and '>' in the texts become "&quot;", "&lt;" and "&gt;".
std::string ElementJson(const DOMElement& element, bool isCode);

}  // namespace zv::xml
