/*
 * Builds, edits, searches and prints a tree of elements whose children form a doubly linked
 * sibling list under first and last pointers, with parent links and a cached depth and child
 * count. The tree walks follow those links and climb back through parent pointers instead of
 * recursing, so deep trees need no stack. Elements are made and destroyed through a polymorphic
 * allocator over the resource behind their name string, so a child always lives in its parent's
 * resource. Attribute lists stay sorted by BytesLess so lookups can binary search.
 */
#include "xml/dom_element.h"

#include <algorithm>

#include "xml/xml_bytes.h"

namespace zv::xml {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kIndentWidth = 4;

using Attribute = DOMElement::Attribute;

// Comparator for std::lower_bound over the sorted attribute list; it must order names exactly as
// the BytesLess checks in SetAttribute do.
bool NameBefore(const Attribute& attribute, std::string_view name) {
    return BytesLess(attribute.first, name);
}

void WriteStart(const DOMElement& element, std::string& out) {
    out.append(static_cast<std::size_t>(element.Depth()) * kIndentWidth, ' ');
    out += '<';
    out += element.Name();
    for (const auto& [name, value] : element.Attributes()) {
        out += ' ';
        out += name;
        out += " =\"";
        out += value;
        out += '"';
    }
    out += '>';
    // With no text the start tag ends its line so children begin on their own lines; with text,
    // the text follows the tag directly and WriteEnd closes it on the same line, as in <a>x</a>.
    if (element.Text().empty()) {
        out += kLineEnd;
        return;
    }
    if (element.IsCData() != 0) {
        out += "<![CDATA[";
    }
    out += element.Text();
    if (element.IsCData() != 0) {
        out += "]]>";
    }
}

void WriteEnd(const DOMElement& element, std::string& out) {
    if (element.Text().empty()) {
        out.append(static_cast<std::size_t>(element.Depth()) * kIndentWidth, ' ');
    }
    out += "</";
    out += element.Name();
    out += '>';
    out += kLineEnd;
}

}  // namespace

DOMElement::DOMElement(std::pmr::memory_resource* memory)
    : name_(memory), text_(memory), attributes_(memory) {}

DOMElement::~DOMElement() {
    text_.clear();
    ClearChildren();
}

DOMElement* DOMElement::Child(std::size_t index) const {
    DOMElement* child = firstChild_;
    for (; child != nullptr && index > 0; --index) {
        child = child->next_;
    }
    return child;
}

void DOMElement::SetText(std::string_view text, int isCData) {
    text_.assign(text);
    isCData_ = isCData;
}

DOMElement* DOMElement::AppendChild() {
    std::pmr::polymorphic_allocator<DOMElement> allocator(Memory());
    // The child is placed in this element's resource, so a whole tree shares one resource and
    // Destroy finds it again through the child's own name_.
    DOMElement* child = allocator.new_object<DOMElement>(Memory());
    child->parent_ = this;
    child->depth_ = depth_ + 1;
    child->prev_ = lastChild_;
    (lastChild_ != nullptr ? lastChild_->next_ : firstChild_) = child;
    lastChild_ = child;
    ++childCount_;
    return child;
}

DOMElement* DOMElement::AddChild(std::string_view name) {
    DOMElement* child = AppendChild();
    child->name_.assign(name);
    return child;
}

DOMElement* DOMElement::AddChild(std::string_view name, std::string_view text) {
    DOMElement* child = AddChild(name);
    child->SetText(text, 0);
    return child;
}

DOMElement* DOMElement::FindChild(std::string_view name, bool deep) const {
    // Pre-order walk along the links, climbing back through the parents: no stack at all.
    DOMElement* current = firstChild_;
    while (current != nullptr) {
        if (BytesEqual(current->name_, name)) {
            return current;
        }
        // With deep, descend before moving on, so a match deeper in an earlier child wins over a
        // later sibling.
        if (deep && current->firstChild_ != nullptr) {
            current = current->firstChild_;
            continue;
        }
        // Climb until an ancestor has a next sibling; stopping at this element keeps the search
        // inside its subtree and never reaches this element's own siblings.
        while (current != this && current->next_ == nullptr) {
            current = current->parent_;
        }
        current = current == this ? nullptr : current->next_;
    }
    return nullptr;
}

void DOMElement::Unlink(DOMElement* first, DOMElement* last) {
    // Splices out the run first..last; a missing neighbour means the run touched an end of the
    // list, so firstChild_ or lastChild_ takes over. The child count is left to the callers.
    DOMElement* before = first->prev_;
    DOMElement* after = last->next_;
    (before != nullptr ? before->next_ : firstChild_) = after;
    (after != nullptr ? after->prev_ : lastChild_) = before;
    first->prev_ = nullptr;
    last->next_ = nullptr;
}

void DOMElement::Destroy(DOMElement* element) {
    std::pmr::polymorphic_allocator<DOMElement> allocator(element->Memory());
    allocator.delete_object(element);
}

void DOMElement::RemoveSelf() {
    if (parent_ == nullptr) {
        return;
    }
    parent_->Unlink(this, this);
    --parent_->childCount_;
    Destroy(this);
}

std::size_t DOMElement::RemoveChildrenFrom(DOMElement* child) {
    if (child == nullptr || child->parent_ != this) {
        return 0;
    }
    // The run from child to the last child leaves the list in one step; each removed element then
    // destroys its own subtree.
    Unlink(child, lastChild_);
    std::size_t removed = 0;
    while (child != nullptr) {
        DOMElement* next = child->next_;
        Destroy(child);
        child = next;
        ++removed;
    }
    childCount_ -= removed;
    return removed;
}

void DOMElement::ClearChildren() {
    // Always destroys the first leaf below this element: after a parent's last child went,
    // the parent itself is such a leaf. Linear, and no recursion or stack whatever the depth.
    DOMElement* current = firstChild_;
    while (current != nullptr) {
        if (current->firstChild_ != nullptr) {
            current = current->firstChild_;
            continue;
        }
        DOMElement* parent = current->parent_;
        DOMElement* next = current->next_;
        parent->firstChild_ = next;
        Destroy(current);
        if (next != nullptr) {
            current = next;
            continue;
        }
        // The emptied parent's last-child link and count are reset here, since its removed
        // children never went through Unlink.
        parent->lastChild_ = nullptr;
        parent->childCount_ = 0;
        current = parent == this ? nullptr : parent;
    }
    firstChild_ = lastChild_ = nullptr;
    childCount_ = 0;
}

void DOMElement::DropArenaContent() {
    firstChild_ = lastChild_ = nullptr;
    childCount_ = 0;
    // Children are forgotten, not destroyed; the old strings and attribute vector are swapped into
    // temporaries built on the same resource, which release the old buffers at the end of each
    // statement.
    std::pmr::string(Memory()).swap(name_);
    std::pmr::string(Memory()).swap(text_);
    AttributeList(Memory()).swap(attributes_);
}

void DOMElement::GetAttribute(std::string_view name, std::string& out) const {
    out.clear();
    auto it = std::lower_bound(attributes_.begin(), attributes_.end(), name, NameBefore);
    if (it != attributes_.end() && it->first == name) {
        out = it->second;
    }
}

std::string DOMElement::GetAttribute(std::string_view name) const {
    std::string value;
    GetAttribute(name, value);
    return value;
}

bool DOMElement::SetAttribute(std::string_view name, std::string_view value) {
    // Attributes mostly come sorted already: appending needs one comparison.
    if (attributes_.empty() || BytesLess(attributes_.back().first, name)) {
        attributes_.emplace_back(name, value);
        return true;
    }
    // Example: names a, c and a new b: c is not before b, so lower_bound yields c and b is
    // inserted ahead of it; a second c would find itself and be refused.
    auto it = std::lower_bound(attributes_.begin(), attributes_.end(), name, NameBefore);
    if (it != attributes_.end() && BytesEqual(it->first, name)) {
        return false;
    }
    attributes_.emplace(it, name, value);
    return true;
}

int DOMElement::Visit(const VisitCallback& callback) {
    if (!callback) {
        return 0;
    }
    DOMElement* current = this;
    while (current != nullptr) {
        if (int result = callback(*current); result != 0) {
            return result;
        }
        if (current->firstChild_ != nullptr) {
            current = current->firstChild_;
            continue;
        }
        while (current != this && current->next_ == nullptr) {
            current = current->parent_;
        }
        current = current == this ? nullptr : current->next_;
    }
    return 0;
}

int DOMElement::WriteTo(std::string& out) const {
    WriteStart(*this, out);
    // current is the element whose end tag is pending; child is the next element to open. Children
    // A, B of root print as root start, A start, A end, B start, B end, root end.
    const DOMElement* current = this;
    const DOMElement* child = firstChild_;
    while (true) {
        if (child != nullptr) {
            WriteStart(*child, out);
            current = child;
            child = current->firstChild_;
            continue;
        }
        WriteEnd(*current, out);
        if (current == this) {
            return 0;
        }
        child = current->next_;
        current = current->parent_;
    }
}

}  // namespace zv::xml
