/*
 * Exercises a parser for a loose XML dialect and its fixed-format writer through DOMDocument and
 * DOMElement. QuietDocument routes diagnostics into a vector so tests can compare messages. Dump
 * turns a parsed tree into a one-line string, so each case states its whole expected shape. Tests
 * cover parse results and error texts, declaration fields, the writer's byte layout, tree editing
 * and traversal, and limits on nesting depth, attribute count, input size and file input and
 * output.
 */
#include "xml/dom_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace zv::xml {
namespace {

// A document whose diagnostics are collected instead of printed.
struct QuietDocument {
    QuietDocument() {
        doc.SetDiagnosticSink([this](std::string_view m) { messages.emplace_back(m); });
    }
    DOMDocument doc;
    std::vector<std::string> messages;
};

// Compact picture of a subtree: name{attr=value,...}"text" or !"cdata", then [children].
std::string Dump(const DOMElement& e) {
    std::string out(e.Name());
    if (!e.Attributes().empty()) {
        out += '{';
        for (const auto& [name, value] : e.Attributes()) {
            out += (out.back() == '{' ? "" : ",") + std::string(name) + "=" + std::string(value);
        }
        out += '}';
    }
    // Text is shown when it is non-empty or the element is CDATA, so an empty CDATA section still
    // appears as !"" while empty plain text is left out.
    if (!e.Text().empty() || e.IsCData() != 0) {
        out += (e.IsCData() != 0 ? "!\"" : "\"") + std::string(e.Text()) + "\"";
    }
    if (e.ChildCount() > 0) {
        out += '[';
        // Recurses once per level, so Dump is only used on shallow trees and the deep-nesting
        // tests avoid it.
        for (DOMElement* c = e.FirstChild(); c != nullptr; c = c->NextSibling()) {
            out += (c == e.FirstChild() ? "" : ",") + Dump(*c);
        }
        out += ']';
    }
    return out;
}

TEST(DomDocument, ParsesTheDialect) {
    // Whitespace is trimmed around attribute values and before text but kept after text. Text
    // after a child replaces text before it, and text before a final child is dropped. Entities
    // stay as written, and the first of two same-named attributes wins. Comments and DOCTYPE
    // inside the root, a processing instruction after the declaration, and anything after the
    // root's end tag are skipped.
    const std::pair<const char*, const char*> cases[] = {
        {"<?xml version=\"1.0\"?><r a=\"1\"   b = ' 2 ' ><c/></r>", "r{a=1,b=2}[c]"},
        {"<a> hello </a>", "a\"hello \""},
        {"<a>x<b/>y</a>", "a\"y\"[b]"},
        {"<a>x<b/></a>", "a[b]"},
        {"<a><![CDATA[<x>]]></a>", "a!\"<x>\""},
        {"<a><![CDATA[]]></a>", "a!\"\""},
        {"<a><![CDATA[c]]>t</a>", "a\"t\""},
        {"<a>&lt;&amp;</a>", "a\"&lt;&amp;\""},
        {"<r><a x=\"1\" x=\"2\"/></r>", "r[a{x=1}]"},
        {"<r><!-- note --><a/><!DOCTYPE x></r>", "r[a]"},
        {"<r><e a='1' b=\"2\"/></r>", "r[e{a=2}]"},  // quotes are not paired by kind
        {"<r><e a=x\"v\"/></r>", "r[e{a=v}]"},
        {"<r>\xc4\xe3\xba\xc3<n k=\"\xd6\xd0\"/></r>", "r[n{k=\xd6\xd0}]"},
        {"<r><a><b>1</b></a><a>2</a></r>trailing", "r[a[b\"1\"],a\"2\"]"},
        {"  <r>\r\n\t<a>\r\n</a>\r\n</r>", "r[a]"},
        {"<?xml version=\"1.0\"?><?pi x?><r></r>", "r"},
    };
    for (const auto& [text, dump] : cases) {
        QuietDocument q;
        EXPECT_EQ(q.doc.LoadXML(text), 0) << text;
        EXPECT_EQ(Dump(q.doc.GetRoot()), dump) << text;
        EXPECT_TRUE(q.messages.empty()) << text;
    }
}

TEST(DomDocument, FailuresPrintTheirMessage) {
    // Each failure returns -1 and sends exactly one message, which LastError repeats. The root
    // must come first, so a space before the declaration or a comment before the root counts as a
    // root mismatch, as does a self-closing root. An end tag with a space before '>' is not
    // matched, and a processing instruction inside the root is taken as an element that never
    // ends.
    const std::pair<const char*, const char*> cases[] = {
        {"", "ERROR: It is not XML Document.\n"},
        {"plain text", "ERROR: It is not XML Document.\n"},
        {"<?xml version=\"1.0\"?>", "ERROR: It is not XML Document.\n"},
        {"<>", "ERROR: There is no tag name int the XML root.\n"},
        {"<r", "ERROR: There is no tag name int the XML root.\n"},
        {"<r/>", "ERROR: Root tag nomatch.\n"},
        {" <?xml version=\"1.0\"?><r></r>", "ERROR: Root tag nomatch.\n"},
        {"<!-- c --><r></r>", "ERROR: Root tag nomatch.\n"},
        {"<r><a>x</b></r>", "ERROR: Can't find a end tag for <a>.\n"},
        {"<r><a>x</a ></r>", "ERROR: Can't find a end tag for <a>.\n"},
        {"<r>/r<a></a>", "Error: without a finish tag for <r>.\n"},
        {"<r><a>  /r", "Error: Without a finish tag for <a>.\n"},
        {"<r>/r<a>x</a>   \r\n", "Error: Without a finish tag for <r>.\n"},
        {"<r><></r>", "Error: Without a finish tag for <r>.\n"},
        {"<r><![CDATA[x</r>", "Error: Without a finish tag for <r>.\n"},
        {"<r><a></r>", "ERROR: Can't find a end tag for <a>.\n"},
        {"<r><?pi?></r>", "ERROR: Can't find a end tag for <?pi?>.\n"},
    };
    for (const auto& [text, message] : cases) {
        QuietDocument q;
        EXPECT_EQ(q.doc.LoadXML(text), -1) << text;
        EXPECT_EQ(q.messages, std::vector<std::string>{message}) << text;
        EXPECT_EQ(q.doc.LastError(), message) << text;
    }
}

TEST(DomDocument, AttributeErrorsFailSilentlyAndKeepThePartialTree) {
    QuietDocument q;
    // An attribute with no value fails the load without a message, yet the elements parsed before
    // it stay in the tree.
    EXPECT_EQ(q.doc.LoadXML("<r><a/><b x></b></r>"), -1);
    EXPECT_TRUE(q.messages.empty());
    EXPECT_EQ(Dump(q.doc.GetRoot()), "r[a,b]");
    // A null text returns -1 before touching the tree left by the previous load.
    EXPECT_EQ(q.doc.LoadXML(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(Dump(q.doc.GetRoot()), "r[a,b]");  // a null text changes nothing
}

TEST(DomDocument, DeclarationValues) {
    // A version found even as a root attribute is taken, an unquoted encoding falls back to
    // GB2312, and a missing encoding leaves the old one.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"<?xml version='1.1'?><r></r>", "1.1", "E"},
        {"<?xml version='1.1' encoding=\"UTF-8\"?><r></r>", "UTF-8", "UTF-8"},  // '"' first
        {"<?xml version=1.0 encoding=x?><r></r>", "1.0", "GB2312"},
        {"<r></r>", "9", "E"},  // no "version": both stay as they were
        {"<r version=\"2\"></r>", "2", "E"},
    };
    for (const auto& [text, version, encoding] : cases) {
        QuietDocument q;
        // Every case starts from a declaration of version 9 and encoding E, so a field the case
        // does not set shows as 9 or E.
        ASSERT_EQ(q.doc.LoadXML("<?xml version=\"9\" encoding=\"E\"?><r></r>"), 0);
        EXPECT_EQ(q.doc.LoadXML(text), 0) << text;
        EXPECT_EQ(q.doc.Version(), version) << text;
        EXPECT_EQ(q.doc.Encoding(), encoding) << text;
    }
}

TEST(DomDocument, WritesTheExampleByteForByte) {
    QuietDocument q;
    ASSERT_EQ(q.doc.LoadXML("<list><item id=\"1\">a</item><empty/></list>"), 0);
    // The writer emits a version 1.0, GB2312 declaration here though the input had none. It
    // indents four spaces per depth, ends lines with CRLF and writes attributes as name, space,
    // ="value". An element without text gets separate start and end lines even when empty.
    EXPECT_EQ(q.doc.GetXML(),
              "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
              "<list>\r\n"
              "    <item id =\"1\">a</item>\r\n"
              "    <empty>\r\n"
              "    </empty>\r\n"
              "</list>\r\n");
}

TEST(DomDocument, WriterQuirks) {
    DOMDocument fresh;
    // A fresh document has a root with an empty name, written as <> and </>.
    EXPECT_EQ(fresh.GetXML(), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<>\r\n</>\r\n");

    QuietDocument q;
    ASSERT_EQ(q.doc.LoadXML("<r><e z=\"1\" a=\"2\" m=\"3\"><f>&lt;</f></e></r>"), 0);
    DOMElement* e = q.doc.GetRoot().FirstChild();
    std::string form;
    e->WriteTo(form);
    // Sorted attributes; a non-root element keeps the indentation of its depth.
    EXPECT_EQ(form,
              "    <e a =\"2\" m =\"3\" z =\"1\">\r\n"
              "        <f>&lt;</f>\r\n"
              "    </e>\r\n");

    // Text and children: the text right after the start tag, the end tag unindented.
    q.doc.GetRoot().SetText("t<", 0);
    q.doc.GetRoot().ClearChildren();
    q.doc.GetRoot().AddChild("c");
    form.clear();
    q.doc.GetRoot().WriteTo(form);
    // Stored text is written raw, so t< keeps its bare <, and no line break separates it from the
    // first child's indentation.
    EXPECT_EQ(form, "<r>t<    <c>\r\n    </c>\r\n</r>\r\n");
}

TEST(DomDocument, CDataRoundTrip) {
    QuietDocument q;
    ASSERT_EQ(q.doc.LoadXML("<r><a><![CDATA[<x> & \"y\"]]></a></r>"), 0);
    std::string text = q.doc.GetXML();
    // The CDATA flag makes the writer emit a CDATA section, and reloading that output writes the
    // same text, so one round trip reaches a fixed point.
    EXPECT_NE(text.find("    <a><![CDATA[<x> & \"y\"]]></a>\r\n"), std::string::npos) << text;
    QuietDocument again;
    ASSERT_EQ(again.doc.LoadXML(text), 0);
    EXPECT_EQ(Dump(again.doc.GetRoot()), "r[a!\"<x> & \"y\"\"]");
    EXPECT_EQ(again.doc.GetXML(), text);
}

TEST(DomElement, TreeOperations) {
    QuietDocument q;
    ASSERT_EQ(q.doc.LoadXML("<r><a><x/></a><b><x id=\"1\"/></b><x id=\"2\"/></r>"), 0);
    DOMElement& r = q.doc.GetRoot();
    // Without the flag FindChild looks only at direct children and returns the x with id 2; with
    // true it searches depth first in document order and reaches the x inside a.
    EXPECT_EQ(r.FindChild("x")->GetAttribute("id"), "2");
    EXPECT_EQ(r.FindChild("x", true), r.FirstChild()->FirstChild());
    EXPECT_EQ(r.FindChild("q", true), nullptr);

    DOMElement* b = r.Child(1);
    // SetAttribute returns false for a name already present and leaves its value alone; a new name
    // is added and returns true.
    EXPECT_FALSE(b->FirstChild()->SetAttribute("id", "9"));
    EXPECT_TRUE(b->FirstChild()->SetAttribute("k", "v"));
    EXPECT_EQ(b->FirstChild()->GetAttribute("id"), "1");

    // Removing b relinks its neighbours, so a and the last x become adjacent siblings.
    b->RemoveSelf();
    EXPECT_EQ(r.Child(0)->NextSibling(), r.Child(1));
    EXPECT_EQ(r.Child(1)->PrevSibling(), r.Child(0));
    EXPECT_EQ(Dump(r), "r[a[x],x{id=2}]");

    DOMElement* c = r.AddChild("c", "t");
    EXPECT_EQ(c->Depth(), 1);
    EXPECT_EQ(c->PrevSibling(), r.Child(1));
    EXPECT_EQ(c->AddChild("d")->Depth(), 2);
    r.RemoveSelf();  // the root belongs to the document
    EXPECT_EQ(Dump(r), "r[a[x],x{id=2},c\"t\"[d]]");

    std::string names;
    // Visit goes in preorder and stops at the first callback that returns non-zero, returning that
    // value: r, a, x, x, then c returns 7, so d is never visited.
    EXPECT_EQ(r.Visit([&names](DOMElement& e) {
        names += e.Name();
        return e.Name() == "c" ? 7 : 0;
    }),
              7);
    EXPECT_EQ(names, "raxxc");
}

TEST(DomDocument, DeepNestingIsRefusedWithADiagnostic) {
    const int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</a>";
    }
    QuietDocument q;
    // A hundred thousand nested elements exceed kMaxDepth, and the message names the element at
    // which the limit was hit.
    EXPECT_EQ(q.doc.LoadXML(text), -1);
    EXPECT_EQ(q.doc.LastError(), "ERROR: Nesting deeper than 1000 levels in <a>.\n");
    // The tree built so far is destroyed without recursion when the next load clears it.
    EXPECT_EQ(q.doc.LoadXML("<r></r>"), 0);
}

TEST(DomDocument, NestingUpToTheLimitRoundTrips) {
    std::string text;
    // kMaxDepth + 1 opening tags put the innermost a at depth kMaxDepth, the deepest level
    // accepted, and its written form reparses to the same text.
    for (int i = 0; i <= DOMDocument::kMaxDepth; ++i) {
        text += "<a>";
    }
    text += "x";
    for (int i = 0; i <= DOMDocument::kMaxDepth; ++i) {
        text += "</a>";
    }
    QuietDocument q;
    ASSERT_EQ(q.doc.LoadXML(text), 0);
    std::string written = q.doc.GetXML();
    QuietDocument again;
    ASSERT_EQ(again.doc.LoadXML(written), 0);
    EXPECT_EQ(again.doc.GetXML(), written);
}

TEST(DomElement, DeepTreesBuiltInCodeStayIterative) {
    DOMDocument doc;
    DOMElement* e = &doc.GetRoot();
    for (int i = 0; i < 100000; ++i) {
        e = e->AddChild("a");
    }
    e->AddChild("leaf");
    // AddChild sets no depth limit: the leaf sits below the root's 100000 a elements at depth
    // 100001, and Visit counts the root, the 100000 a and the leaf as 100002.
    EXPECT_EQ(doc.GetRoot().FindChild("leaf", true)->Depth(), 100001);
    int count = 0;
    doc.GetRoot().Visit([&count](DOMElement&) { return ++count, 0; });
    EXPECT_EQ(count, 100002);
}  // destroying the 100,000-deep tree must not recurse

TEST(DomDocument, ManyAttributesAreSortedOnceAndKeepTheirFirstValue) {
    // Reverse order is the worst case for inserting one by one into a sorted list.
    const int count = 100000;
    std::string text = "<r><e";
    for (int i = count; i > 0; --i) {
        // Names are 1000000 + i, so every key has seven digits and text order matches number
        // order; k1000001 with value 1 comes last in the loop and is then repeated as dup.
        text += " k" + std::to_string(1000000 + i) + "=\"" + std::to_string(i) + "\"";
    }
    text += " k1000001=\"dup\"/></r>";
    QuietDocument q;
    ASSERT_EQ(q.doc.LoadXML(text), 0);
    const DOMElement& e = *q.doc.GetRoot().FirstChild();
    // The duplicate is dropped, leaving count attributes, and after sorting the first is k1000001,
    // still holding its first value 1.
    ASSERT_EQ(e.Attributes().size(), static_cast<std::size_t>(count));
    EXPECT_EQ(e.Attributes().front().first, "k1000001");
    EXPECT_EQ(e.Attributes().front().second, "1");
    EXPECT_EQ(std::string(e.Attributes().back().first), "k" + std::to_string(1000000 + count));
}

TEST(DomDocument, HundredMegabyteDocument) {
    // 100 MB: 16 MB of items, then one element whose text fills the rest.
    std::string item = "<item id=\"12345\" name=\"some name\"><n>text of the item</n></item>\n";
    std::string text = "<?xml version=\"1.0\"?><list>";
    text.reserve(101u << 20);
    std::size_t items = 0;
    // Items are added until the text reaches 16 MB, then the big element's text pads the document
    // to exactly 100 MB.
    for (; text.size() < (16u << 20); ++items) {
        text += item;
    }
    const std::string tail = "</big></list>";
    text += "<big>";
    text.append((100u << 20) - text.size() - tail.size(), 'x');
    text += tail;
    ASSERT_EQ(text.size(), 100u << 20);
    QuietDocument q;
    ASSERT_EQ(q.doc.LoadXML(text), 0);
    EXPECT_EQ(q.doc.GetRoot().ChildCount(), items + 1);
    EXPECT_GT(q.doc.GetRoot().FindChild("big")->Text().size(), 80u << 20);
    // Dropping three bytes leaves </li, so the root's end tag no longer matches.
    text.resize(text.size() - 3);  // cut inside the root's end tag
    EXPECT_EQ(q.doc.LoadXML(text), -1);
    EXPECT_EQ(q.doc.LastError(), "ERROR: Root tag nomatch.\n");
    text += "st>";
    // Restores the root's end tag, then puts an unclosed <open> after the big text, just before
    // </big>.
    text.insert(text.size() - tail.size(), "<open>");
    EXPECT_EQ(q.doc.LoadXML(text), -1);
    EXPECT_EQ(q.doc.LastError(), "ERROR: Can't find a end tag for <open>.\n");
}

TEST(DomDocument, FilesAreReadUpToTheFirstNulAndWrittenAsSerialised) {
    testing::TempDir dir;
    QuietDocument q;
    EXPECT_EQ(q.doc.LoadFile(dir / "missing.xml"), -1);
    testing::WriteFile(dir / "empty.xml", "");
    EXPECT_EQ(q.doc.LoadFile(dir / "empty.xml"), -1);
    // 17 bytes: the 11-byte document, a NUL and five junk bytes the loader never reaches.
    testing::WriteFile(dir / "nul.xml", std::string("<r><a/></r>\0<junk", 17));
    EXPECT_EQ(q.doc.LoadFile(dir / "nul.xml"), 0);
    EXPECT_EQ(Dump(q.doc.GetRoot()), "r[a]");

    ASSERT_TRUE(q.doc.SaveFile(dir / "out.xml"));
    std::string expected =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<r>\r\n    <a>\r\n"
        "    </a>\r\n</r>\r\n";
    EXPECT_EQ(testing::ReadFile(dir / "out.xml"), expected);
    // SaveFile writes the GetXML text and reports its size in bytes through the diagnostic sink.
    EXPECT_EQ(q.messages.back(), "Wrote " + std::to_string(expected.size()) + " items\n");
    // With a second argument, that text is written as is instead of the document.
    EXPECT_TRUE(q.doc.SaveFile(dir / "raw.xml", "<x/>"));
    EXPECT_EQ(testing::ReadFile(dir / "raw.xml"), "<x/>");
    EXPECT_FALSE(q.doc.SaveFile(dir / "no/such/dir.xml"));
}

}  // namespace
}  // namespace zv::xml
