#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "xml/dom_element.h"
#include "xml/node_arena.h"

namespace zv::xml {

/// A document of the program's small XML dialect: a byte-oriented parser (no validation, no
/// entity decoding) and a writer with CR LF lines and four spaces of indentation per depth.
/// Parsing never recurses, never reads past its input and refuses nesting beyond kMaxDepth.
class DOMDocument {
public:
    /// Receives each diagnostic message (the texts end with "\n").
    using DiagnosticSink = std::function<void(std::string_view message)>;

    /// Deepest element depth the parser accepts (the root has depth 0). Real documents stay
    /// below a few dozen levels; the limit keeps memory and output size of hostile input bounded.
    static constexpr int kMaxDepth = 1000;

    /// An unnamed, empty root; version "1.0", encoding "GB2312"; diagnostics go to stdout.
    DOMDocument();
    /// Destroys the tree.
    virtual ~DOMDocument();
    DOMDocument(const DOMDocument&) = delete;
    DOMDocument& operator=(const DOMDocument&) = delete;

    /// Parses the NUL-terminated text: 0 on success, -1 on failure (null text: -1, no change).
    int LoadXML(const char* text);
    /// Parses the text up to its first NUL byte, if any: 0 on success, -1 on failure.
    int LoadXML(std::string_view text);
    /// Reads the whole file (binary) and parses it up to its first NUL byte; -1 when the file
    /// cannot be opened or is empty. The path is a file-system path as it is.
    int LoadFile(const std::string& path);
    /// The declaration line followed by the text form of the element (the root when null).
    std::string GetXML(const DOMElement* element = nullptr);
    /// Writes GetXML() of the root to the file; false only when the file cannot be opened.
    bool SaveFile(const std::string& path);
    /// Writes the given text to the file as it is; false only when the file cannot be opened.
    bool SaveFile(const std::string& path, std::string_view text);
    /// The root element.
    DOMElement& GetRoot() { return root_; }
    /// The root element.
    const DOMElement& GetRoot() const { return root_; }

    /// The version of the declaration ("1.0" by default).
    const std::string& Version() const { return version_; }
    /// The encoding of the declaration ("GB2312" by default); only echoed, never applied.
    const std::string& Encoding() const { return encoding_; }
    /// The message of the last failed parse ("" after a success or a silent failure).
    const std::string& LastError() const { return lastError_; }
    /// Where diagnostics go.
    const DiagnosticSink& GetDiagnosticSink() const { return sink_; }
    /// Replaces where diagnostics go; an empty sink drops them.
    void SetDiagnosticSink(DiagnosticSink sink) { sink_ = std::move(sink); }

private:
    int Parse(std::string_view text);
    void ReadDeclaration();
    int ParseRoot();
    int ReadContent(DOMElement& element);
    static int ReadTag(DOMElement& element, std::string_view tag);
    int Fail(std::string message);
    void Report(std::string_view message);

    std::size_t pos_ = 0;     // parse cursor in input_
    std::string_view input_;  // the text being parsed, during a load only
    std::string source_;      // the buffer GetXML builds its output in
    std::string version_ = "1.0";
    std::string encoding_ = "GB2312";
    NodeArena arena_;  // declared before root_: the tree's memory outlives it
    DOMElement root_;
    std::string lastError_;
    DiagnosticSink sink_;
};

}  // namespace zv::xml
