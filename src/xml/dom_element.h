#pragma once

#include <cstddef>
#include <functional>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::xml {

class DOMDocument;

/// One element of a document tree: name, text (plain or CDATA), sorted attributes and owned
/// children linked to their siblings. All texts are bytes in the documents' code page (GB18030).
/// An element and everything below it live in the memory resource it was made with (a
/// document's arena for the elements of a DOMDocument).
class DOMElement {
public:
    /// One attribute: name and value.
    using Attribute = std::pair<std::pmr::string, std::pmr::string>;
    /// The attributes, sorted by name with plain byte comparison; names are unique.
    using AttributeList = std::pmr::vector<Attribute>;
    /// Callback of Visit: a non-zero result stops the walk and becomes its result.
    using VisitCallback = std::function<int(DOMElement& element)>;

    /// A detached element without name (a document's root is one); its subtree is allocated
    /// from `memory`.
    explicit DOMElement(std::pmr::memory_resource* memory = std::pmr::get_default_resource());
    /// Destroys the whole subtree without recursion, so no depth can exhaust the stack.
    virtual ~DOMElement();
    DOMElement(const DOMElement&) = delete;
    DOMElement& operator=(const DOMElement&) = delete;

    /// The tag name as written.
    std::string_view Name() const { return name_; }
    /// The element's text content.
    std::string_view Text() const { return text_; }
    /// 1 when the text is a CDATA section, else 0.
    int IsCData() const { return isCData_; }
    /// 0 for a root, the parent's depth + 1 for a child; drives indentation.
    int Depth() const { return depth_; }
    /// The parent element, null for a root.
    DOMElement* Parent() const { return parent_; }
    /// The following sibling, null for the last child.
    DOMElement* NextSibling() const { return next_; }
    /// The preceding sibling, null for the first child.
    DOMElement* PrevSibling() const { return prev_; }
    /// The first direct child, null when there is none.
    DOMElement* FirstChild() const { return firstChild_; }
    /// The last direct child, null when there is none.
    DOMElement* LastChild() const { return lastChild_; }
    /// Number of direct children.
    std::size_t ChildCount() const { return childCount_; }
    /// The direct child at the index (document order; a walk along the siblings); null past
    /// the end.
    DOMElement* Child(std::size_t index) const;
    /// The attributes, sorted by name.
    const AttributeList& Attributes() const { return attributes_; }

    /// Stores the text and the CDATA flag.
    void SetText(std::string_view text, int isCData = 0);
    /// Appends a new child with that name and no text; returns it.
    DOMElement* AddChild(std::string_view name);
    /// Appends a new child with that name and text (not CDATA); returns it.
    DOMElement* AddChild(std::string_view name, std::string_view text);
    /// The first child with exactly that name; with deep, each child's subtree is searched before
    /// the next sibling (document order). Null when none matches.
    DOMElement* FindChild(std::string_view name, bool deep = false) const;
    /// Unlinks this element from its parent and destroys it with its subtree; `this` is gone
    /// afterwards. A root (no parent) is owned by its document and is left untouched.
    void RemoveSelf();
    /// Destroys this child and every sibling after it; returns how many direct children went.
    /// Nothing happens when `child` is not a direct child of this element.
    std::size_t RemoveChildrenFrom(DOMElement* child);
    /// Destroys all children.
    void ClearChildren();
    /// The attribute's value into `out` ("" when it is missing).
    void GetAttribute(std::string_view name, std::string& out) const;
    /// The attribute's value, "" when it is missing.
    std::string GetAttribute(std::string_view name) const;
    /// Adds the attribute unless the name exists already (an existing value is never replaced);
    /// true when it was added.
    bool SetAttribute(std::string_view name, std::string_view value);
    /// Removes every attribute.
    void ClearAttributes() { attributes_.clear(); }
    /// Calls the callback on this element and then on every descendant in document order;
    /// returns the first non-zero result, else 0.
    int Visit(const VisitCallback& callback);
    /// Appends the element's text form (indentation of its depth, CR LF lines) to `out`; 0.
    int WriteTo(std::string& out) const;

private:
    friend class DOMDocument;

    std::pmr::memory_resource* Memory() const { return name_.get_allocator().resource(); }
    DOMElement* AppendChild();
    void Unlink(DOMElement* first, DOMElement* last);
    static void Destroy(DOMElement* element);
    void DropArenaContent();

    std::pmr::string name_;
    std::pmr::string text_;
    int isCData_ = 0;
    int depth_ = 0;
    DOMElement* parent_ = nullptr;
    DOMElement* next_ = nullptr;
    DOMElement* prev_ = nullptr;
    DOMElement* firstChild_ = nullptr;
    DOMElement* lastChild_ = nullptr;
    std::size_t childCount_ = 0;
    AttributeList attributes_;
};

}  // namespace zv::xml
