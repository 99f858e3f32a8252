#include "xml/dom_document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "xml/xml_bytes.h"

namespace zv::xml {
namespace {

constexpr std::string_view kDefaultVersion = "1.0";
constexpr std::string_view kDefaultEncoding = "GB2312";
constexpr std::string_view kCDataOpen = "<![CDATA[";
constexpr std::string_view kCDataClose = "]]>";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void PrintToStdout(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fflush(stdout);
}

// The value between the first quote after `from` and the next one: double quotes first, then
// single quotes; nothing when neither pair closes.
bool QuotedValue(std::string_view source, std::size_t from, std::string& value) {
    for (char quote : {'"', '\''}) {
        std::size_t open = source.find(quote, from);
        if (open == std::string_view::npos) {
            continue;
        }
        std::size_t close = source.find(quote, open + 1);
        if (close != std::string_view::npos) {
            value.assign(source.substr(open + 1, close - open - 1));
            return true;
        }
    }
    return false;
}

// A diagnostic naming an element: prefix + name + ">.\n".
std::string Message(std::string_view prefix, std::string_view name) {
    std::string message(prefix);
    message += name;
    message += ">.\n";
    return message;
}

// One step of the content reader: the text before a tag and the tag between "<" and ">".
struct Token {
    std::string_view text;
    std::string_view tag;
};

// Reads the next token at `pos`; false when only whitespace remains or a tag is unterminated.
bool ReadToken(std::string_view source, std::size_t& pos, Token& token) {
    std::size_t start = SkipWhitespace(source, pos);
    if (start >= source.size()) {
        return false;
    }
    std::size_t open = FindByte(source, '<', start);
    if (open == std::string_view::npos) {
        return false;
    }
    std::size_t close;
    if (open + 1 < source.size() && source[open + 1] == '!' &&
        source.substr(open).starts_with(kCDataOpen)) {
        close = source.find(kCDataClose, open + kCDataOpen.size());
        if (close == std::string_view::npos) {
            return false;
        }
        close += 2;  // the '>' of "]]>"
    } else {
        close = FindByte(source, '>', open + 1);
        if (close == std::string_view::npos) {
            return false;
        }
    }
    token.text = source.substr(start, open - start);
    token.tag = source.substr(open + 1, close - open - 1);
    pos = close + 1;
    return true;
}

}  // namespace

DOMDocument::DOMDocument() : root_(&arena_), sink_(PrintToStdout) {}

DOMDocument::~DOMDocument() {
    // The whole tree lives in the arena, which frees it at once.
    root_.DropArenaContent();
}

int DOMDocument::LoadXML(const char* text) {
    if (text == nullptr) {
        return -1;
    }
    return Parse(std::string_view(text));
}

int DOMDocument::LoadXML(std::string_view text) {
    return Parse(text.substr(0, text.find('\0')));
}

int DOMDocument::LoadFile(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return -1;
    }
    std::string content;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        content.append(buffer, got);
    }
    if (content.empty()) {
        return -1;
    }
    if (std::size_t nul = content.find('\0'); nul != std::string::npos) {
        content.resize(nul);
    }
    return Parse(content);
}

std::string DOMDocument::GetXML(const DOMElement* element) {
    source_.clear();
    source_ += "<?xml version=\"";
    source_ += version_;
    source_ += "\" encoding=\"";
    source_ += encoding_;
    source_ += "\"?>\r\n";
    (element != nullptr ? element : &root_)->WriteTo(source_);
    return source_;
}

bool DOMDocument::SaveFile(const std::string& path) {
    std::string text = GetXML(nullptr);
    return SaveFile(path, text);
}

bool DOMDocument::SaveFile(const std::string& path, std::string_view text) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    std::size_t written = std::fwrite(text.data(), 1, text.size(), file.get());
    Report("Wrote " + std::to_string(written) + " items\n");
    return true;
}

int DOMDocument::Parse(std::string_view text) {
    // The text is read where it is: every name, value and text is copied into the tree, so
    // nothing refers to it after the load.
    pos_ = 0;
    input_ = text;
    std::string().swap(source_);
    lastError_.clear();
    ReadDeclaration();
    int result = ParseRoot();
    input_ = {};
    return result;
}

void DOMDocument::ReadDeclaration() {
    std::size_t at = input_.find("version");
    if (at == std::string::npos) {
        return;
    }
    if (!QuotedValue(input_, at, version_)) {
        version_ = kDefaultVersion;
    }
    at = input_.find("encoding");
    if (at == std::string::npos) {
        return;
    }
    if (!QuotedValue(input_, at, encoding_)) {
        encoding_ = kDefaultEncoding;
    }
}

int DOMDocument::ParseRoot() {
    std::string_view source = input_;
    std::size_t start = 0;
    if (source.size() > 2 && source.starts_with("<?")) {
        // Skip the declaration and anything up to the last "?>" of the whole text.
        std::size_t last = FindLastPair(source, '?', '>');
        if (last != std::string_view::npos) {
            start = last + 2;
        }
    }
    std::size_t open = FindByte(source, '<', start);
    if (open == std::string_view::npos) {
        return Fail("ERROR: It is not XML Document.\n");
    }
    std::size_t close = FindByte(source, '>', open + 1);
    if (close == std::string_view::npos || close == open + 1) {
        return Fail("ERROR: There is no tag name int the XML root.\n");
    }
    // Clearing the root drops the old tree with its arena instead of visiting every node.
    root_.DropArenaContent();
    arena_.Reset();
    root_.SetText("", 0);
    ReadTag(root_, source.substr(open + 1, close - open - 1));
    pos_ = close + 1;
    std::string closing = "/";
    closing += root_.name_;
    if (source.rfind(closing) == std::string_view::npos) {
        return Fail("ERROR: Root tag nomatch.\n");
    }
    return ReadContent(root_);
}

int DOMDocument::ReadContent(DOMElement& element) {
    std::string_view source = input_;
    // The elements whose end tag is still to come, innermost last.
    std::vector<DOMElement*> open{&element};
    Token token;
    while (!open.empty()) {
        DOMElement& current = *open.back();
        if (pos_ >= source.size()) {
            return Fail(Message("Error: without a finish tag for <", current.name_));
        }
        if (!ReadToken(source, pos_, token) || token.tag.empty()) {
            return Fail(Message("Error: Without a finish tag for <", current.name_));
        }
        std::string_view tag = token.tag;
        if (tag[0] == '!') {
            if (tag.size() >= 10 && tag.starts_with("![CDATA[") && tag.ends_with("]]")) {
                current.SetText(tag.substr(8, tag.size() - 10), 1);
            }
            continue;
        }
        if (tag[0] == '/') {
            if (!BytesEqual(tag.substr(1), current.name_)) {
                return Fail(Message("ERROR: Can't find a end tag for <", current.name_));
            }
            if (!token.text.empty()) {
                current.SetText(token.text, 0);
            }
            open.pop_back();
            continue;
        }
        if (current.depth_ >= kMaxDepth) {
            return Fail(
                Message("ERROR: Nesting deeper than " + std::to_string(kMaxDepth) + " levels in <",
                        current.name_));
        }
        DOMElement* child = current.AppendChild();
        bool selfClosing = tag.back() == '/';
        if (selfClosing) {
            tag.remove_suffix(1);
        }
        if (ReadTag(*child, tag) < 0) {
            return -1;
        }
        if (!selfClosing) {
            open.push_back(child);
        }
    }
    return 0;
}

int DOMDocument::ReadTag(DOMElement& element, std::string_view tag) {
    element.attributes_.clear();
    tag = TrimWhitespace(tag);
    std::size_t nameEnd = FindWhitespace(tag, 0);
    if (nameEnd == std::string_view::npos) {
        element.name_.assign(tag);
        return 0;
    }
    element.name_.assign(tag.substr(0, nameEnd));
    // The pairs are collected first and sorted once: inserting each one in order would be
    // quadratic for a tag with very many attributes.
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    pairs.reserve(CountByte(tag, '=', nameEnd));
    int result = 0;
    std::size_t stop = nameEnd + 1;
    while (true) {
        std::size_t equals = FindByte(tag, '=', stop);
        if (equals == std::string_view::npos) {
            result = stop >= tag.size() ? static_cast<int>(pairs.size()) : -1;
            break;
        }
        std::string_view name = TrimWhitespace(tag.substr(stop, equals - stop));
        // Quotes are not paired by kind: a double quote anywhere after "=" wins.
        std::size_t openQuote = FindByte(tag, '"', equals + 1);
        if (openQuote == std::string_view::npos) {
            openQuote = FindByte(tag, '\'', equals + 1);
        }
        std::size_t closeQuote = std::string_view::npos;
        if (openQuote != std::string_view::npos) {
            closeQuote = FindByte(tag, '"', openQuote + 1);
            if (closeQuote == std::string_view::npos) {
                closeQuote = FindByte(tag, '\'', openQuote + 1);
            }
        }
        if (closeQuote == std::string_view::npos) {
            result = -1;
            break;
        }
        pairs.emplace_back(name,
                           TrimWhitespace(tag.substr(openQuote + 1, closeQuote - openQuote - 1)));
        stop = closeQuote + 1;
    }
    // Pairs read before a failure stay, as a pair-by-pair reader would have left them; the
    // first value of a repeated name wins.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return BytesLess(a.first, b.first); });
    element.attributes_.reserve(pairs.size());
    for (const auto& [name, value] : pairs) {
        if (element.attributes_.empty() || !BytesEqual(element.attributes_.back().first, name)) {
            element.attributes_.emplace_back(name, value);
        }
    }
    return result;
}

int DOMDocument::Fail(std::string message) {
    Report(message);
    lastError_ = std::move(message);
    return -1;
}

void DOMDocument::Report(std::string_view message) {
    if (sink_) {
        sink_(message);
    }
}

}  // namespace zv::xml
