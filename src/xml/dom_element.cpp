#include "xml/dom_element.h"

#include <algorithm>
#include <utility>

namespace zv::xml {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kIndentWidth = 4;

void Indent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * kIndentWidth, ' ');
}

}  // namespace

DOMElement::DOMElement() = default;

// Every element is emptied of its children before it dies, so each destructor only frees its
// own strings and no depth of nesting turns into depth of recursion.
void DOMElement::DestroySubtrees(std::vector<std::unique_ptr<DOMElement>> pending) {
    while (!pending.empty()) {
        std::unique_ptr<DOMElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto& child : element->children_) {
            pending.push_back(std::move(child));
        }
        element->children_.clear();
    }
}

DOMElement::~DOMElement() {
    text_.clear();
    ClearChildren();
}

DOMElement* DOMElement::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

void DOMElement::SetText(std::string_view text, int isCData) {
    text_.assign(text);
    isCData_ = isCData;
}

DOMElement* DOMElement::AppendChild() {
    auto child = std::make_unique<DOMElement>();
    child->parent_ = this;
    child->depth_ = depth_ + 1;
    if (!children_.empty()) {
        DOMElement* last = children_.back().get();
        last->next_ = child.get();
        child->prev_ = last;
    }
    children_.push_back(std::move(child));
    return children_.back().get();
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
    if (!deep) {
        for (const auto& child : children_) {
            if (child->name_ == name) {
                return child.get();
            }
        }
        return nullptr;
    }
    // Pre-order walk of the descendants with an explicit stack of (element, next child index).
    std::vector<std::pair<const DOMElement*, std::size_t>> stack;
    stack.emplace_back(this, 0);
    while (!stack.empty()) {
        auto& [element, index] = stack.back();
        if (index == element->children_.size()) {
            stack.pop_back();
            continue;
        }
        DOMElement* child = element->children_[index++].get();
        if (child->name_ == name) {
            return child;
        }
        if (!child->children_.empty()) {
            stack.emplace_back(child, 0);
        }
    }
    return nullptr;
}

void DOMElement::RemoveSelf() {
    if (parent_ == nullptr) {
        return;
    }
    parent_->RemoveChildren(this, 1);
}

std::size_t DOMElement::RemoveChildrenFrom(DOMElement* child) {
    return RemoveChildren(child, children_.size());
}

std::size_t DOMElement::RemoveChildren(DOMElement* first, std::size_t count) {
    auto begin = std::find_if(children_.begin(), children_.end(),
                              [first](const auto& c) { return c.get() == first; });
    if (begin == children_.end()) {
        return 0;
    }
    auto end =
        begin + static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, children_.end() - begin));
    DOMElement* before = (*begin)->prev_;
    DOMElement* after = end == children_.end() ? nullptr : end->get();
    if (before != nullptr) {
        before->next_ = after;
    }
    if (after != nullptr) {
        after->prev_ = before;
    }
    std::vector<std::unique_ptr<DOMElement>> removed;
    removed.reserve(static_cast<std::size_t>(end - begin));
    std::move(begin, end, std::back_inserter(removed));
    children_.erase(begin, end);
    std::size_t n = removed.size();
    DestroySubtrees(std::move(removed));
    return n;
}

void DOMElement::ClearChildren() {
    std::vector<std::unique_ptr<DOMElement>> removed = std::move(children_);
    children_.clear();
    DestroySubtrees(std::move(removed));
}

void DOMElement::GetAttribute(std::string_view name, std::string& out) const {
    out.clear();
    auto it = attributes_.find(name);
    if (it != attributes_.end()) {
        out = it->second;
    }
}

std::string DOMElement::GetAttribute(std::string_view name) const {
    std::string value;
    GetAttribute(name, value);
    return value;
}

bool DOMElement::SetAttribute(std::string_view name, std::string_view value) {
    return attributes_.try_emplace(std::string(name), value).second;
}

int DOMElement::Visit(const VisitCallback& callback) {
    if (!callback) {
        return 0;
    }
    std::vector<std::pair<DOMElement*, std::size_t>> stack;
    if (int result = callback(*this); result != 0) {
        return result;
    }
    stack.emplace_back(this, 0);
    while (!stack.empty()) {
        auto& [element, index] = stack.back();
        if (index == element->children_.size()) {
            stack.pop_back();
            continue;
        }
        DOMElement* child = element->children_[index++].get();
        if (int result = callback(*child); result != 0) {
            return result;
        }
        stack.emplace_back(child, 0);
    }
    return 0;
}

namespace {

void WriteStart(const DOMElement& element, std::string& out) {
    Indent(out, element.Depth());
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
        Indent(out, element.Depth());
    }
    out += "</";
    out += element.Name();
    out += '>';
    out += kLineEnd;
}

}  // namespace

int DOMElement::WriteTo(std::string& out) const {
    std::vector<std::pair<const DOMElement*, std::size_t>> stack;
    WriteStart(*this, out);
    stack.emplace_back(this, 0);
    while (!stack.empty()) {
        auto& [element, index] = stack.back();
        if (index == element->children_.size()) {
            WriteEnd(*element, out);
            stack.pop_back();
            continue;
        }
        const DOMElement* child = element->children_[index++].get();
        WriteStart(*child, out);
        stack.emplace_back(child, 0);
    }
    return 0;
}

}  // namespace zv::xml
