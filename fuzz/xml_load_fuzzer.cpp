// libFuzzer entry for the XML parser: arbitrary bytes go through DOMDocument::LoadXML; the tree
// that came out (complete or partial) is then searched, written and read back the way the
// script XML object does it, so the writer and the reload see every shape the parser can build.
// What the writer makes of a document that loaded must load again. The dialect writes names and
// texts as they are, so a document whose names or texts hold its own markup ("<", ">", "?>",
// "]]>", a blank or "/" in a name, an empty name) cannot come back by design; every other one
// must.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_doc.h"

namespace {

bool PlainName(std::string_view name) {
    return !name.empty() && name.find_first_of(" \t\r\n<>/=\"'?!&") == std::string_view::npos;
}

bool PlainText(std::string_view text) {
    return text.find_first_of("<>&") == std::string_view::npos &&
           text.find("?>") == std::string_view::npos && text.find("]]") == std::string_view::npos;
}

// True when every name and text below the root is free of the dialect's markup and no element
// mixes text with children.
bool WritesBackReadably(const zv::xml::DOMElement& root) {
    std::vector<const zv::xml::DOMElement*> pending{&root};
    while (!pending.empty()) {
        const zv::xml::DOMElement* element = pending.back();
        pending.pop_back();
        if (!PlainName(element->Name()) || !PlainText(element->Text()) ||
            (!element->Text().empty() && element->FirstChild() != nullptr)) {
            return false;
        }
        for (const auto& [name, value] : element->Attributes()) {
            if (!PlainName(name) || !PlainText(value)) {
                return false;
            }
        }
        for (auto* child = element->FirstChild(); child != nullptr; child = child->NextSibling()) {
            pending.push_back(child);
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zv::xml::XmlDoc doc;
    doc.Document().SetDiagnosticSink(nullptr);
    const bool loaded = doc.LoadXml(text);
    const std::string written = doc.Document().GetXML();
    if (loaded && WritesBackReadably(doc.Document().GetRoot())) {
        zv::xml::XmlDoc again;
        again.Document().SetDiagnosticSink(nullptr);
        if (!again.LoadXml(written)) {
            std::abort();  // the writer produced text the parser does not read back
        }
    }
    (void)doc.GetItemJson("a", zv::xml::ItemIndex{}, true);
    (void)doc.GetItemText("a/b", zv::xml::ItemIndex{std::string("@id=1")});
    doc.Refresh();
    return 0;
}
