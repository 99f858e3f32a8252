// The script XML object: argument types, text encodings and results as the page sees them.
#include "script/xml_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "script/host_info.h"
#include "testing/recording_message_box.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

// Invokes a member by name and turns a failed invoke into a test failure tagged with the name,
// returning an empty Variant.
Variant Call(const DispatchPtr& object, const std::string& name, std::vector<Variant> args = {},
             InvokeKind kind = InvokeKind::Method) {
    InvokeResult r = object->InvokeByName(name, kind, std::move(args));
    EXPECT_TRUE(r.ok()) << name;
    return r.ok() ? r.value() : Variant();
}

Variant S(const char* text) {
    return Variant::String(text);
}

class XmlObjectTest : public ::testing::Test {
protected:
    // The document holds two i elements with ids 1 and 2 and an empty x between them; every test
    // starts from it.
    XmlObjectTest() {
        EXPECT_EQ(Call(xml_, "loadXML",
                       {S("<r><i id=\"1\"><n>a</n></i><x/><i id=\"2\"><n>b</n></i></r>")}),
                  Variant::Boolean(true));
    }
    DispatchPtr xml_ = std::make_shared<CXML>();
};

TEST_F(XmlObjectTest, IndexArgumentsOfEveryType) {
    struct Case {
        Variant index;
        const char* id;
    };
    // A numeric index counts from 0 and drops its fraction: 1.9 gives the second item and 0.5 the
    // first. A negative index, Missing, true, Null and a text with no selector all give the first
    // item, and index 2 is past the end and gives empty text. "@id=2" selects by attribute and
    // "n=b" by a child's text.
    const Case cases[] = {
        {Variant::Missing(), "1"},
        {Variant::Long(1), "2"},
        {Variant::Short(1), "2"},
        {Variant::Double(1.9), "2"},
        {Variant::Float(0.5f), "1"},
        {Variant::Long(-3), "1"},
        {Variant::Long(2), ""},
        {S("@id=2"), "2"},
        {S("n=b"), "2"},
        {S("no selector"), "1"},
        {Variant::Boolean(true), "1"},
        {Variant::Null(), "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(xml_, "getItemArr", {S("i"), S("id"), c.index}), S(c.id))
            << c.index.Describe();
    }
    EXPECT_EQ(Call(xml_, "getItemText", {S("i/n")}), S("a"));
    // With the selector n=b, the text lookup on i/n comes back empty.
    EXPECT_EQ(Call(xml_, "getItemText", {S("i/n"), S("n=b")}), S(""));
    EXPECT_EQ(Call(xml_, "getItemCount", {S("i")}), Variant::Long(2));
    // Index -1 returns every item as a JSON array, with the keys unquoted.
    EXPECT_EQ(Call(xml_, "getItemJson", {S("i"), Variant::Long(-1)}), S("[{n:\"a\"},{n:\"b\"}]"));
}

TEST_F(XmlObjectTest, TextsCrossAsUtf8AndAreStoredAsGbk) {
    testing::TempDir dir;
    // The text goes in and comes out as the same UTF-8, quotes included.
    EXPECT_EQ(Call(xml_, "setItemText", {S("i/n"), S("泽维 \"x\"")}), Variant::Boolean(true));
    EXPECT_EQ(Call(xml_, "getItemText", {S("i/n")}), S("泽维 \"x\""));
    // With the boolean true as the third argument, quotes in values are escaped as &quot;.
    EXPECT_EQ(Call(xml_, "getItemJson", {S("i"), Variant::Long(0), Variant::Boolean(true)}),
              S("{n:\"泽维 &quot;x&quot;\"}"));
    // Only the boolean true asks for escaping.
    EXPECT_EQ(Call(xml_, "getItemJson", {S("i"), Variant::Long(0), Variant::Long(1)}),
              S("{n:\"泽维 \"x\"\"}"));
    const std::string path = dir / "list.xml";
    EXPECT_EQ(Call(xml_, "save", {S(path.c_str())}), Variant::Boolean(true));
    // The saved file is searched for a fixed byte sequence rather than for the UTF-8 text, so the
    // check only passes when the text is written in the stored encoding.
    EXPECT_NE(testing::ReadFile(path).find("\xD4\xF3\xCE\xAC"), std::string::npos);

    DispatchPtr loaded = std::make_shared<CXML>();
    // Loading the saved file converts the text back: a selector written in UTF-8 still matches it.
    EXPECT_EQ(Call(loaded, "load", {S(path.c_str())}), Variant::Boolean(true));
    EXPECT_EQ(Call(loaded, "isLoadOk", {}, InvokeKind::Get), Variant::Boolean(true));
    EXPECT_EQ(Call(loaded, "getItemArr", {S("i"), S("id"), S("n=泽维 \"x\"")}), S("1"));
}

TEST_F(XmlObjectTest, CdataFlagOnlyFromTheBooleanTrue) {
    // Long(1) as the fourth argument does not mark the text as CDATA; only the boolean true does.
    Call(xml_, "setItemText", {S("i/n"), S("x"), Variant::Long(0), Variant::Long(1)});
    EXPECT_EQ(Call(xml_, "XML", {}, InvokeKind::Get).TextValue().find("CDATA"), std::string::npos);
    Call(xml_, "setItemText", {S("i/n"), S("x"), Variant::Long(0), Variant::Boolean(true)});
    EXPECT_NE(Call(xml_, "XML", {}, InvokeKind::Get).TextValue().find("<![CDATA[x]]>"),
              std::string::npos);
}

TEST_F(XmlObjectTest, ObjectsResultsAndFailures) {
    // The object returned for a matching item answers getItemText with paths relative to that
    // item.
    const Variant item = Call(xml_, "getItemCom", {S("i"), S("@id=2")});
    ASSERT_EQ(item.type(), VT_DISPATCH);
    ASSERT_TRUE(item.ObjectValue());
    EXPECT_EQ(Call(item.ObjectValue(), "getItemText", {S("n")}), S("b"));
    // No match gives a Variant holding a null object, not an empty Variant.
    EXPECT_EQ(Call(xml_, "getItemCom", {S("missing")}), Variant::Object(nullptr));

    // A number as the new content is refused with false; XML text replaces x, and its children can
    // be read at once.
    EXPECT_EQ(Call(xml_, "resetItem", {S("x"), Variant::Missing(), Variant::Long(1)}),
              Variant::Boolean(false));
    EXPECT_EQ(Call(xml_, "resetItem", {S("x"), Variant::Missing(), S("<x a=\"1\"><y>z</y></x>")}),
              Variant::Boolean(true));
    EXPECT_EQ(Call(xml_, "getItemText", {S("x/y")}), S("z"));

    // refresh returns Short(-1), not a boolean.
    EXPECT_EQ(Call(xml_, "refresh"), Variant::Short(-1));
    EXPECT_EQ(Call(xml_, "delItem", {S("x")}), Variant::Boolean(true));
    EXPECT_EQ(Call(xml_, "getItemCount", {S("i")}), Variant::Long(1));
    // Text that does not parse returns false, and isLoadOk then reports false as well.
    EXPECT_EQ(Call(xml_, "loadXML", {S("<broken")}), Variant::Boolean(false));
    EXPECT_EQ(Call(xml_, "isLoadOk", {}, InvokeKind::Get), Variant::Boolean(false));
}

TEST(GetXMLDom, TextPathOrEmpty) {
    testing::TempHome home;
    testing::RecordingMessageBox messages;
    settings::CFtsOption options(settings::Environment{
        home.root() + "/zv", home.home() + "/.config", home.home() + "/Downloads/", 13});
    // The data file holds encoded bytes, which getItemText returns as UTF-8.
    testing::WriteFile(options.dataDirectory + "users.xml", "<u><n>\xD4\xF3</n></u>");
    testing::WriteFile(home.root() + "/viewer.xml", "<v>1</v>");
    DispatchPtr host = std::make_shared<CHostInfo>(options);

    // Passes one argument to GetXMLDom and returns the resulting XML object.
    const auto dom = [&](Variant argument) {
        return Call(host, "GetXMLDom", {std::move(argument)}).ObjectValue();
    };
    const auto ok = [](const DispatchPtr& d) { return Call(d, "isLoadOk", {}, InvokeKind::Get); };

    // Text that starts with markup is parsed as XML directly.
    DispatchPtr fromText = dom(S("<a><b>c</b></a>"));
    EXPECT_EQ(ok(fromText), Variant::Boolean(true));
    EXPECT_EQ(Call(fromText, "getItemText", {S("b")}), S("c"));

    // The ":data:" prefix names a file in the data folder.
    DispatchPtr fromData = dom(S(":data:users.xml"));
    EXPECT_EQ(ok(fromData), Variant::Boolean(true));
    EXPECT_EQ(Call(fromData, "getItemText", {S("n")}), S("泽"));

    EXPECT_EQ(ok(dom(S("./*.xml"))), Variant::Boolean(true));  // the program folder, "viewer"
    EXPECT_EQ(ok(dom(S("./missing.xml"))), Variant::Boolean(false));
    // A missing file, or no argument at all, still yields an object, but one whose isLoadOk is
    // false.
    DispatchPtr empty = dom(Variant::Missing());
    ASSERT_TRUE(empty);
    EXPECT_EQ(ok(empty), Variant::Boolean(false));
    // GO with 5 returns an object that presents itself as IXML.
    EXPECT_EQ(Call(host, "GO", {Variant::Long(5)}).ObjectValue()->InterfaceName(), "IXML");
}

}  // namespace
}  // namespace zv::script
