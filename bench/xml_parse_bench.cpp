// Parse speed of DOMDocument::LoadXML against pugixml on one generated document of about
// 24 MB, written the way the program stores its lists (CR LF lines, four-space indentation,
// attributes, short texts, some CDATA and GB18030 bytes).
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "xml/dom_document.h"

namespace {

// Builds the document on first use and hands back the same text afterwards, so its generation
// stays out of both timed loops.
const std::string& Document() {
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<list>\r\n";
        // Reserving 25 MiB avoids regrowth; the loop stops only once the text passes 24 MiB, so
        // the last item can carry it slightly past that.
        out.reserve(25u << 20);
        for (int i = 0; out.size() < (24u << 20); ++i) {
            std::string n = std::to_string(i);
            // Each item gets its own id; the ip and state values repeat in cycles of 250 and 3.
            out += "    <item id =\"" + n + "\" ip =\"192.168.1." + std::to_string(i % 250) +
                   "\" state =\"" + std::to_string(i % 3) + "\">\r\n";
            out += "        <name>\xd5\xc5\xc8\xfd " + n + "</name>\r\n";
            out += "        <path>/home/user/Documents/report-" + n + ".doc</path>\r\n";
            out += "        <size>" + std::to_string(i * 7919) + "</size>\r\n";
            // Every fourth item (0, 4, 8, ...) carries a CDATA section whose contents look like
            // markup.
            if (i % 4 == 0) {
                out += "        <note><![CDATA[<b>sent</b> to " + n + "]]></note>\r\n";
            }
            out += "        <flags a =\"1\" b =\"0\">\r\n        </flags>\r\n";
            out += "    </item>\r\n";
        }
        out += "</list>\r\n";
        return out;
    }();
    return text;
}

void BM_DomDocumentLoadXML(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        zv::xml::DOMDocument doc;
        doc.SetDiagnosticSink(nullptr);
        // A non-zero result counts as failure: the benchmark stops with an error instead of timing
        // partial parses.
        if (doc.LoadXML(text) != 0) {
            state.SkipWithError("LoadXML failed");
            break;
        }
        // Reading from the parsed tree keeps the parse from being optimized away.
        benchmark::DoNotOptimize(doc.GetRoot().ChildCount());
    }
    // Reports total input bytes across all iterations, so both parsers are compared as throughput
    // on the same text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DomDocumentLoadXML)->Unit(benchmark::kMillisecond);

void BM_PugixmlLoadBuffer(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
        if (!result) {
            state.SkipWithError("pugixml failed");
            break;
        }
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PugixmlLoadBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
