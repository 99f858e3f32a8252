/*
 * Tests XmlDoc, which finds elements of a DOMDocument by slash-separated tag paths plus an
 * ItemIndex. The index is omitted, a number counting same-named siblings, or a selector text.
 * Reads, writes, counts, JSON output, deletion and replacement all begin with that path search.
 * Create calls build any missing path elements, and Save, Refresh and ResetItem pass through the
 * DOM writer and parser, so the writer's raw text output shapes their results.
 */
#include "xml/xml_doc.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_dir.h"

namespace zv::xml {
namespace {

// Two i items with an x between them, showing that numeric indexes count only same-named siblings.
constexpr const char* kItems = "<r><i id=\"1\"><n>a</n></i><x/><i id=\"2\"><n>b</n></i></r>";

// An XmlDoc loaded from a text, with the parser's diagnostics kept off the test output.
class XmlDocTest : public ::testing::Test {
protected:
    void Load(std::string_view text) {
        doc.Document().SetDiagnosticSink(nullptr);
        ASSERT_TRUE(doc.LoadXml(text)) << text;
    }
    XmlDoc doc;
};

const ItemIndex kOmitted{};

ItemIndex N(std::int64_t n) {
    return ItemIndex{n};
}

ItemIndex S(const char* text) {
    return ItemIndex{std::string(text)};
}

TEST_F(XmlDocTest, ReadsThroughPathsAndSelectors) {
    Load(kItems);
    struct Case {
        const char* tag;
        ItemIndex index;
        const char* attribute;  // null: the item's text
        const char* expected;
    };
    const Case cases[] = {
        {"i/n", kOmitted, nullptr, "a"},
        {"/r/i/n", kOmitted, nullptr, "a"},
        {"\\r/i/n", kOmitted, nullptr, "a"},
        {"r/i/n", kOmitted, nullptr, "a"},
        {"i/n", S("n=b"), nullptr, ""},  // the selector looks at the siblings of the found n
        {"i", S("n=b"), "id", "2"},
        {"i", N(1), "id", "2"},  // x between the two i is not counted
        {"i", N(2), "id", ""},
        {"i", N(-3), "id", "1"},
        {"i", N(INT64_MIN), "id", "1"},
        {"i", N(INT64_MAX), "id", ""},
        {"i", S("@id=2"), "id", "2"},
        {"i", S("@id=3"), "id", ""},
        {"i", S("@id"), "id", "1"},
        {"i", S("plain"), "id", "1"},
        {"i", kOmitted, "missing", ""},
        {"q", kOmitted, nullptr, ""},
        {"i/q", kOmitted, "id", ""},
    };
    for (const Case& c : cases) {
        std::string got = c.attribute == nullptr ? doc.GetItemText(c.tag, c.index)
                                                 : doc.GetItemArr(c.tag, c.attribute, c.index);
        EXPECT_EQ(got, c.expected) << c.tag;
    }
    EXPECT_EQ(doc.GetItemChildText("i", "n", N(1)), "b");
    EXPECT_EQ(doc.GetItemChildText("i", "q", kOmitted), "");
    // Counts elements named like the first match among its siblings, so n gives 1 because each n
    // has its own parent.
    EXPECT_EQ(doc.GetItemCount("i"), 2);
    EXPECT_EQ(doc.GetItemCount("n"), 1);
    EXPECT_EQ(doc.GetItemCount("q"), 0);
}

TEST_F(XmlDocTest, PathSearchQuirks) {
    Load("<r><a><b><a/></b></a></r>");
    DOMElement* a = doc.FindByPath("a");
    EXPECT_EQ(doc.FindByPath("a/a"), a);  // the previous match takes part in the next search
    EXPECT_EQ(doc.FindByPath("b/a"), a->FirstChild()->FirstChild());
    EXPECT_EQ(doc.LastFound(), a->FirstChild()->FirstChild());
    // a//b/ still reaches the b under a, and an empty path finds nothing.
    EXPECT_EQ(doc.FindByPath("a//b/"), a->FirstChild());
    EXPECT_EQ(doc.FindByPath(""), nullptr);
    EXPECT_EQ(doc.CreateByPath("./"), &doc.Document().GetRoot());
    EXPECT_EQ(doc.CreateByPath(".\\"), &doc.Document().GetRoot());
    EXPECT_EQ(doc.CreateByPath("/"), nullptr);
}

TEST_F(XmlDocTest, Json) {
    Load(kItems);
    // With -1 or no index, every same-named sibling becomes an array entry. Each object lists an
    // item's children as unquoted name keys with their texts, keeping repeated names, and a miss
    // gives {}.
    const std::tuple<const char*, ItemIndex, const char*> cases[] = {
        {"i", N(-1), "[{n:\"a\"},{n:\"b\"}]"},
        {"i", kOmitted, "[{n:\"a\"},{n:\"b\"}]"},
        {"i/n", kOmitted, "[{}]"},
        {"i", N(1), "{n:\"b\"}"},
        {"i", S("@id=1"), "{n:\"a\"}"},
        {"i", N(5), "{}"},
        {"q", kOmitted, "{}"},
        {"r", N(0), "{i:\"\",x:\"\",i:\"\"}"},
    };
    for (const auto& [tag, index, json] : cases) {
        EXPECT_EQ(doc.GetItemJson(tag, index, false), json) << tag;
    }
    Load("<r><i><n>\"a\"&amp;</n><m><![CDATA[<b>]]></m></i></r>");
    // With escaping on, quotes and the CDATA text's angle brackets become entities while the
    // stored &amp; comes out unchanged; with it off, texts are copied raw.
    EXPECT_EQ(doc.GetItemJson("i", N(0), true), "{n:\"&quot;a&quot;&amp;\",m:\"&lt;b&gt;\"}");
    EXPECT_EQ(doc.GetItemJson("i", N(0), false), "{n:\"\"a\"&amp;\",m:\"<b>\"}");
}

TEST_F(XmlDocTest, DelItem) {
    // With no index or -1, the match and every sibling after it are removed; a numeric or selector
    // index removes just that element; a miss or the root returns false.
    const std::tuple<const char*, ItemIndex, bool, const char*> cases[] = {
        {"x", kOmitted, true, "<r>i</r>"},  // x and everything after it under r
        {"x", N(-1), true, "<r>i</r>"},
        {"i", kOmitted, true, "<r></r>"},
        {"i", N(1), true, "<r>ix</r>"},
        {"i", S("@id=1"), true, "<r>xi</r>"},
        {"x", N(0), true, "<r>ii</r>"},
        {"i", N(3), false, "<r>ixi</r>"},
        {"q", kOmitted, false, "<r>ixi</r>"},
        {"r", kOmitted, false, "<r>ixi</r>"},  // the root stays
    };
    for (const auto& [tag, index, removed, left] : cases) {
        Load(kItems);
        EXPECT_EQ(doc.DelItem(tag, index), removed) << tag;
        std::string names = "<r>";
        for (DOMElement* e = doc.Document().GetRoot().FirstChild(); e; e = e->NextSibling()) {
            names += e->Name();
        }
        EXPECT_EQ(names + "</r>", left) << tag;
    }
}

TEST_F(XmlDocTest, CreatingItems) {
    doc.Document().SetDiagnosticSink(nullptr);
    EXPECT_TRUE(doc.SetItemText("a/b/c", "v", kOmitted, false));
    const char* created =
        "<>\r\n    <a>\r\n        <b>\r\n            <c>v</c>\r\n        </b>\r\n    "
        "</a>\r\n</>\r\n";
    // The empty document's root has no name, so the created path hangs under <>.
    EXPECT_EQ(doc.Xml(), created);
    EXPECT_TRUE(doc.SetItemText("a/b/c", "w", kOmitted, false));
    EXPECT_EQ(doc.GetItemText("a/b/c", kOmitted), "w");
    EXPECT_EQ(doc.GetItemCount("a/b/c"), 1);

    // Each call appends a new e while reusing the existing d.
    EXPECT_TRUE(doc.CreateElement("d/e", std::nullopt));
    EXPECT_TRUE(doc.CreateElement("d/e", "t"));
    EXPECT_EQ(doc.GetItemCount("d"), 1);
    EXPECT_EQ(doc.GetItemCount("d/e"), 2);
    EXPECT_EQ(doc.GetItemText("d/e", N(1)), "t");

    // Not found with an index: the path is created anew.
    EXPECT_TRUE(doc.SetItemText("d/e", "z", N(5), false));
    EXPECT_EQ(doc.GetItemCount("d/e"), 3);
}

TEST_F(XmlDocTest, AttributesKeepTheirOldValue) {
    Load(kItems);
    // An existing attribute keeps its value though the call reports success, a new one is added,
    // an unmatched index returns false, and attributes are written in name order.
    EXPECT_TRUE(doc.SetItemArr("i", "id", "9", N(1)));
    EXPECT_EQ(doc.GetItemArr("i", "id", N(1)), "2");
    EXPECT_TRUE(doc.SetItemArr("i", "a", "new", N(1)));
    EXPECT_EQ(doc.GetItemArr("i", "a", N(1)), "new");
    EXPECT_FALSE(doc.SetItemArr("i", "a", "x", N(7)));
    EXPECT_NE(doc.Xml().find("    <i a =\"new\" id =\"2\">\r\n"), std::string::npos);
}

TEST_F(XmlDocTest, ChildTexts) {
    Load(kItems);
    EXPECT_TRUE(doc.SetItemChildText("i", "n", "c", N(1), false));
    EXPECT_EQ(doc.GetItemChildText("i", "n", N(1)), "c");
    // A missing child is only added when the last argument is true.
    EXPECT_FALSE(doc.SetItemChildText("i", "m", "c", kOmitted, false));
    EXPECT_TRUE(doc.SetItemChildText("i", "m", "c", kOmitted, true));
    EXPECT_EQ(doc.GetItemChildText("i", "m", kOmitted), "c");
    // A missing element is created along its path, the value going to the element itself.
    EXPECT_FALSE(doc.SetItemChildText("p/q", "m", "v", kOmitted, false));
    EXPECT_TRUE(doc.SetItemChildText("p/q", "m", "v", kOmitted, true));
    EXPECT_EQ(doc.GetItemText("p/q", kOmitted), "v");
    EXPECT_EQ(doc.GetItemChildText("p/q", "m", kOmitted), "");
}

TEST_F(XmlDocTest, CDataItemIsSavedAsCDataSection) {
    Load(kItems);
    testing::TempDir dir;
    // The last argument marks the text as CDATA, so the writer saves it as a CDATA section.
    EXPECT_TRUE(doc.SetItemText("i/n", "x", N(0), true));
    ASSERT_TRUE(doc.Save(dir / "items.xml"));
    std::string saved = testing::ReadFile(dir / "items.xml");
    EXPECT_NE(saved.find("        <n><![CDATA[x]]></n>\r\n"), std::string::npos) << saved;

    XmlDoc reloaded;
    reloaded.Document().SetDiagnosticSink(nullptr);
    EXPECT_TRUE(reloaded.Load(dir / "items.xml"));
    EXPECT_EQ(reloaded.LoadPath(), dir / "items.xml");
    EXPECT_EQ(reloaded.Document().GetRoot().FindChild("n", true)->IsCData(), 1);
    EXPECT_TRUE(reloaded.SetItemText("i/n", "y", N(0), false));  // the flag follows isCreate
    // Save with no path writes back to the path Load recorded.
    EXPECT_TRUE(reloaded.Save());
    EXPECT_NE(testing::ReadFile(dir / "items.xml").find("<n>y</n>"), std::string::npos);

    // A failed load still records its path and clears the loaded state.
    EXPECT_FALSE(reloaded.Load(dir / "missing.xml"));
    EXPECT_FALSE(reloaded.IsLoadOk());
    EXPECT_EQ(reloaded.LoadPath(), dir / "missing.xml");
}

TEST_F(XmlDocTest, ItemComIsTheItemsTextForm) {
    Load(kItems);
    std::optional<std::string> text = doc.GetItemCom("i", N(1));
    ASSERT_TRUE(text.has_value());
    // GetItemCom returns the item's written form with the indentation of its depth, and the
    // leading spaces do not stop it from loading as a document.
    EXPECT_EQ(*text, "    <i id =\"2\">\r\n        <n>b</n>\r\n    </i>\r\n");
    XmlDoc item;
    EXPECT_TRUE(item.LoadXml(*text));
    EXPECT_EQ(item.GetItemText("n", kOmitted), "b");
    EXPECT_EQ(item.GetItemArr("i", "id", kOmitted), "2");
    EXPECT_FALSE(doc.GetItemCom("i", N(2)).has_value());
}

TEST_F(XmlDocTest, ResetItemSplicesANewDocument) {
    Load(kItems);
    // The matched i keeps its name but takes the new root's attributes and children, losing id.
    EXPECT_TRUE(doc.ResetItem("i", kOmitted, "<q k=\"v\">t<m>1</m><m>2</m></q>"));
    EXPECT_TRUE(doc.IsLoadOk());
    EXPECT_EQ(doc.GetItemArr("i", "k", kOmitted), "v");
    EXPECT_EQ(doc.GetItemArr("i", "id", kOmitted), "");
    EXPECT_EQ(doc.GetItemCount("i/m"), 2);
    EXPECT_EQ(doc.GetItemText("i/m", N(1)), "2");
    EXPECT_EQ(doc.GetItemArr("i", "id", N(1)), "2");  // the other item is untouched
    EXPECT_EQ(doc.GetItemCount("n"), 1);

    // Unparsable text or a missing item returns false and leaves the loaded state set.
    EXPECT_FALSE(doc.ResetItem("i", kOmitted, "<q>"));
    EXPECT_FALSE(doc.ResetItem("zz", kOmitted, "<q></q>"));
    EXPECT_TRUE(doc.IsLoadOk());
}

TEST_F(XmlDocTest, RefreshParsesTextsAgain) {
    Load(kItems);
    // Texts are written raw, so when Refresh reparses the written document, <y/> becomes a child
    // element and x's text is empty.
    EXPECT_TRUE(doc.SetItemText("x", "<y/>", kOmitted, false));
    EXPECT_TRUE(doc.Refresh());
    EXPECT_NE(doc.FindByPath("x/y"), nullptr);
    EXPECT_EQ(doc.GetItemText("x", kOmitted), "");

    EXPECT_TRUE(doc.SetItemText("x", "<", kOmitted, false));
    // A lone < makes the reparse fail, which clears the loaded state until a later LoadXml
    // succeeds.
    EXPECT_FALSE(doc.Refresh());
    EXPECT_FALSE(doc.IsLoadOk());
    EXPECT_FALSE(doc.LoadXml("not xml"));
    EXPECT_TRUE(doc.LoadXml(kItems));
}

}  // namespace
}  // namespace zv::xml
