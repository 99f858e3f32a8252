/*
 * XmlDoc wraps one DOMDocument and addresses its elements by slash paths and item indexes. A path
 * starts at the root when it begins with a separator, otherwise at current_, and each segment is
 * searched deep within the previous match, the match itself included. ResolveItem then picks among
 * that match and its same-named following siblings by position or by an attribute or child-text
 * selector, and the item methods read, write, serialise or delete the picked element. Every load
 * goes through AfterLoad, which points current_ back at the root and clears lastFound_ because the
 * old elements no longer exist.
 */
#include "xml/xml_doc.h"

#include <vector>

namespace zv::xml {
namespace {

// Empty segments are dropped: a//b/ yields a and b. Only '/' separates here.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        if (!segment.empty()) {
            segments.push_back(segment);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return segments;
}

// The first element named `name` in pre-order within the subtree of `start`, start included.
DOMElement* FindInSubtree(DOMElement* start, std::string_view name) {
    // A start element that already carries the name matches itself, so a/a resolves to the same
    // element as a.
    return start->Name() == name ? start : start->FindChild(name, true);
}

// The element and its following siblings that carry its name, in order.
template <typename Predicate>
DOMElement* FirstSameNamed(DOMElement* element, Predicate matches) {
    for (DOMElement* e = element; e != nullptr; e = e->NextSibling()) {
        // The name test runs first, so the predicate only sees same-named siblings; other siblings
        // are skipped, not counted.
        if (e->Name() == element->Name() && matches(*e)) {
            return e;
        }
    }
    return nullptr;
}

bool IsWholeList(const ItemIndex& index) {
    if (std::holds_alternative<std::monostate>(index)) {
        return true;
    }
    const auto* number = std::get_if<std::int64_t>(&index);
    // No index or a negative number means all same-named siblings.
    return number != nullptr && *number < 0;
}

void AppendJsonText(std::string& out, std::string_view text, bool isCode) {
    if (!isCode) {
        out += text;
        return;
    }
    // In code mode only ", < and > become entities; other bytes pass unchanged.
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

std::string ElementJson(const DOMElement& element, bool isCode) {
    std::string out = "{";
    // Only direct children appear, with unquoted names: children a = 1 and b = x give
    // {a:"1",b:"x"}.
    for (DOMElement* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child != element.FirstChild()) {
            out += ',';
        }
        out += child->Name();
        out += ":\"";
        AppendJsonText(out, child->Text(), isCode);
        out += '"';
    }
    out += '}';
    return out;
}

XmlDoc::XmlDoc() : current_(&doc_.GetRoot()) {}

bool XmlDoc::AfterLoad(int result) {
    current_ = &doc_.GetRoot();
    lastFound_ = nullptr;
    // Only a result of 0 counts as a successful load.
    loadOk_ = result == 0;
    return loadOk_;
}

bool XmlDoc::Load(const std::string& path) {
    loadPath_ = path;
    return AfterLoad(doc_.LoadFile(path));
}

bool XmlDoc::LoadXml(std::string_view text) {
    return AfterLoad(doc_.LoadXML(text));
}

bool XmlDoc::Save(std::optional<std::string_view> path) {
    // Without a path, saves back to the path of the last Load, which LoadXml leaves unchanged.
    return doc_.SaveFile(path ? std::string(*path) : loadPath_);
}

std::string XmlDoc::Xml() const {
    std::string out;
    doc_.GetRoot().WriteTo(out);
    return out;
}

DOMElement* XmlDoc::StartOf(std::string_view& path) const {
    // A leading separator is consumed from the caller's view so SplitPath sees only the rest.
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        path.remove_prefix(1);
        return const_cast<DOMElement*>(&doc_.GetRoot());
    }
    return current_;
}

DOMElement* XmlDoc::FindByPath(std::string_view path) {
    DOMElement* start = StartOf(path);
    std::vector<std::string_view> segments = SplitPath(path);
    // An empty path finds nothing rather than the start element.
    DOMElement* found = segments.empty() ? nullptr : start;
    for (std::string_view segment : segments) {
        found = FindInSubtree(found, segment);
        if (found == nullptr) {
            break;
        }
    }
    lastFound_ = found;
    return found;
}

DOMElement* XmlDoc::CreateByPath(std::string_view path, std::optional<std::string_view> text) {
    if (path == "./" || path == ".\\") {
        return current_;
    }
    std::string_view rest = path;
    DOMElement* parent = StartOf(rest);
    std::vector<std::string_view> segments = SplitPath(rest);
    if (segments.empty()) {
        return nullptr;
    }
    // Every segment but the last is looked up along the whole path so far and made when missing.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        // The prefix runs from the start of the original path to the end of segment i, so it keeps
        // the leading separator and resolves from the same start; the segments are views into
        // path, which makes the subtraction valid.
        std::string_view prefix =
            path.substr(0, segments[i].data() + segments[i].size() - path.data());
        DOMElement* found = FindByPath(prefix);
        // Example: /a/b/c with only a present finds a, creates b under a, then appends c to b.
        parent = found != nullptr ? found : parent->AddChild(segments[i]);
    }
    // The last segment is always appended as a new element, even when one of that name exists.
    DOMElement* created = parent->AddChild(segments.back());
    if (text) {
        created->SetText(*text, 0);
    }
    return created;
}

DOMElement* XmlDoc::ResolveItem(std::string_view tag, const ItemIndex& index) {
    DOMElement* first = FindByPath(tag);
    if (first == nullptr) {
        return nullptr;
    }
    if (const auto* number = std::get_if<std::int64_t>(&index)) {
        // Counting down from a non-positive number stops at once, so it never wraps.
        std::int64_t left = *number;
        // Positions count from 0 among same-named siblings: index 2 over item, other, item, item
        // skips other and returns the third item; 0 or less returns the first.
        return FirstSameNamed(first, [&left](const DOMElement&) {
            if (left <= 0) {
                return true;
            }
            --left;
            return false;
        });
    }
    const auto* selector = std::get_if<std::string>(&index);
    if (selector == nullptr) {
        return first;
    }
    std::string_view text = *selector;
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return first;
    }
    std::string_view value = text.substr(equals + 1);
    // text contains '=' here, so it has a first byte; @id=5 matches the attribute id, name=Bob a
    // direct child name with text Bob.
    if (text[0] == '@') {
        std::string_view attribute = text.substr(1, equals - 1);
        return FirstSameNamed(
            first, [&](const DOMElement& e) { return e.GetAttribute(attribute) == value; });
    }
    std::string_view childName = text.substr(0, equals);
    return FirstSameNamed(first, [&](const DOMElement& e) {
        const DOMElement* child = e.FindChild(childName, false);
        return child != nullptr && child->Text() == value;
    });
}

bool XmlDoc::CreateElement(std::string_view tag, std::optional<std::string_view> value) {
    return CreateByPath(tag, value) != nullptr;
}

std::string XmlDoc::GetItemText(std::string_view tag, const ItemIndex& index) {
    DOMElement* element = ResolveItem(tag, index);
    return element != nullptr ? std::string(element->Text()) : std::string();
}

bool XmlDoc::SetItemText(std::string_view tag, std::string_view value, const ItemIndex& index,
                         bool cdata) {
    if (DOMElement* element = ResolveItem(tag, index)) {
        element->SetText(value, cdata ? 1 : 0);
        return true;
    }
    // When nothing resolves, a new element is created with the value as plain text, whatever cdata
    // says.
    return CreateByPath(tag, value) != nullptr;
}

std::string XmlDoc::GetItemArr(std::string_view tag, std::string_view name,
                               const ItemIndex& index) {
    DOMElement* element = ResolveItem(tag, index);
    return element != nullptr ? element->GetAttribute(name) : std::string();
}

bool XmlDoc::SetItemArr(std::string_view tag, std::string_view name, std::string_view value,
                        const ItemIndex& index) {
    DOMElement* element = ResolveItem(tag, index);
    if (element == nullptr) {
        return false;
    }
    element->SetAttribute(name, value);
    return true;
}

std::string XmlDoc::GetItemJson(std::string_view tag, const ItemIndex& index, bool isCode) {
    if (!IsWholeList(index)) {
        DOMElement* element = ResolveItem(tag, index);
        return element != nullptr ? ElementJson(*element, isCode) : "{}";
    }
    DOMElement* first = FindByPath(tag);
    if (first == nullptr) {
        return "{}";
    }
    std::string out = "[";
    // The predicate always returns false, so every same-named sibling is added.
    FirstSameNamed(first, [&](const DOMElement& e) {
        if (&e != first) {
            out += ',';
        }
        out += ElementJson(e, isCode);
        return false;
    });
    out += ']';
    return out;
}

bool XmlDoc::DelItem(std::string_view tag, const ItemIndex& index) {
    DOMElement* element = IsWholeList(index) ? FindByPath(tag) : ResolveItem(tag, index);
    // Cleared because the found element may be destroyed below.
    lastFound_ = nullptr;
    if (element == nullptr || element->Parent() == nullptr) {
        return false;
    }
    if (IsWholeList(index)) {
        // Removes the found element and every later sibling, whatever their names.
        return element->Parent()->RemoveChildrenFrom(element) > 0;
    }
    element->RemoveSelf();
    return true;
}

std::optional<std::string> XmlDoc::GetItemCom(std::string_view tag, const ItemIndex& index) {
    DOMElement* element = ResolveItem(tag, index);
    if (element == nullptr) {
        return std::nullopt;
    }
    std::string text;
    element->WriteTo(text);
    return text;
}

bool XmlDoc::ResetItem(std::string_view tag, const ItemIndex& index, std::string_view xml) {
    DOMDocument replacement;
    replacement.SetDiagnosticSink(doc_.GetDiagnosticSink());
    // The replacement is parsed before anything is touched, so malformed XML leaves the document
    // unchanged.
    if (replacement.LoadXML(xml) != 0) {
        return false;
    }
    DOMElement* element = ResolveItem(tag, index);
    if (element == nullptr) {
        return false;
    }
    const DOMElement& newRoot = replacement.GetRoot();
    element->ClearAttributes();
    for (const auto& [name, value] : newRoot.Attributes()) {
        element->SetAttribute(name, value);
    }
    element->ClearChildren();
    // The new text is the replacement root's own text followed by each of its children in
    // serialised form.
    std::string text(newRoot.Text());
    for (DOMElement* child = newRoot.FirstChild(); child != nullptr; child = child->NextSibling()) {
        child->WriteTo(text);
    }
    element->SetText(text, 0);
    // Reloading turns the spliced text into real child elements.
    std::string whole = doc_.GetXML(nullptr);
    return AfterLoad(doc_.LoadXML(whole));
}

bool XmlDoc::Refresh() {
    return AfterLoad(doc_.LoadXML(Xml()));
}

bool XmlDoc::SetItemChildText(std::string_view tag, std::string_view child, std::string_view value,
                              const ItemIndex& index, bool create) {
    DOMElement* element = ResolveItem(tag, index);
    if (element == nullptr) {
        // With a missing tag and create, the value becomes the new tag element's own text, not a
        // child named child.
        return create && CreateByPath(tag, value) != nullptr;
    }
    if (DOMElement* existing = element->FindChild(child, false)) {
        existing->SetText(value, 0);
        return true;
    }
    if (!create) {
        return false;
    }
    element->AddChild(child, value);
    return true;
}

std::string XmlDoc::GetItemChildText(std::string_view tag, std::string_view child,
                                     const ItemIndex& index) {
    DOMElement* element = ResolveItem(tag, index);
    if (element == nullptr) {
        return std::string();
    }
    const DOMElement* found = element->FindChild(child, false);
    return found != nullptr ? std::string(found->Text()) : std::string();
}

int XmlDoc::GetItemCount(std::string_view tag) {
    DOMElement* first = FindByPath(tag);
    int count = 0;
    if (first != nullptr) {
        // Counts the first match and its same-named following siblings; 0 when the path finds
        // nothing.
        FirstSameNamed(first, [&count](const DOMElement&) {
            ++count;
            return false;
        });
    }
    return count;
}

}  // namespace zv::xml
