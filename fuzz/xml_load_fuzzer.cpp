// libFuzzer entry for the XML parser: arbitrary bytes go through DOMDocument::LoadXML; the tree
// that came out (complete or partial) is then searched, written and read back the way the
// script XML object does it, so the writer and the reload see every shape the parser can build.
// What the writer makes of a document that loaded must load again and write the same text.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/xml_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zv::xml::XmlDoc doc;
    doc.Document().SetDiagnosticSink(nullptr);
    const bool loaded = doc.LoadXml(text);
    const std::string written = doc.Document().GetXML();
    if (loaded) {
        zv::xml::XmlDoc again;
        again.Document().SetDiagnosticSink(nullptr);
        if (!again.LoadXml(written) || again.Document().GetXML() != written) {
            std::abort();  // the writer produced text the parser does not read back
        }
    }
    (void)doc.GetItemJson("a", zv::xml::ItemIndex{}, true);
    (void)doc.GetItemText("a/b", zv::xml::ItemIndex{std::string("@id=1")});
    doc.Refresh();
    return 0;
}
