/*
 * Exposes an xml::XmlDoc to page scripts under IXML. Each script member converts its UTF-8 text
 * arguments to GB18030 with Encoded, turns an optional index into an xml::ItemIndex with IndexOf
 * and optional flags into booleans with IsTrue, and then calls the matching document method.
 * GB18030 results go back to the script as UTF-8 through Text. getItemCom differs: it returns a
 * new CXML loaded with the selected item's XML.
 */
#include "script/xml_object.h"

#include <algorithm>
#include <cmath>

#include "base/encoding.h"

namespace zv::script {

// The dispatch ids run from 1 to 18 in table order; R names the result type each member reports to
// the script engine.
const InterfaceTable<CXML>& CXML::Table() {
    using namespace table;
    using R = ResultType;
    // clang-format off
    static const InterfaceTable<CXML> kTable("IXML", {
        {1, "load", kMethod, {Bstr("path")}, R::Bool, &CXML::load},
        {2, "loadXML", kMethod, {Bstr("cXML")}, R::Bool, &CXML::loadXML},
        {3, "createElement", kMethod, {Bstr("tagName"), OptVar("value")}, R::Bool, &CXML::createElement},
        {4, "save", kMethod, {OptVar("xmlPath")}, R::Bool, &CXML::save},
        {5, "getItemText", kMethod, {Bstr("tagName"), OptVar("index")}, R::Bstr, &CXML::getItemText},
        {6, "setItemText", kMethod, {Bstr("tagName"), Bstr("itemValue"), OptVar("index"), OptVar("isCreate")}, R::Bool, &CXML::setItemText},
        {7, "isLoadOk", kGet, {}, R::Bool, &CXML::get_isLoadOk},
        {8, "getItemArr", kMethod, {Bstr("tag"), Bstr("arrname"), OptVar("index")}, R::Bstr, &CXML::getItemArr},
        {9, "setItemArr", kMethod, {Bstr("tag"), Bstr("name"), Bstr("value"), OptVar("index")}, R::Bool, &CXML::setItemArr},
        {10, "XML", kGet, {}, R::Bstr, &CXML::get_XML},
        {11, "getItemJson", kMethod, {Bstr("tagName"), OptVar("index"), OptVar("isCode")}, R::Bstr, &CXML::getItemJson},
        {12, "delItem", kMethod, {Bstr("tagName"), OptVar("index")}, R::Bool, &CXML::delItem},
        {13, "getItemCom", kMethod, {Bstr("tagName"), OptVar("query"), OptVar("p3")}, R::Dispatch, &CXML::getItemCom},
        {14, "resetItem", kMethod, {Bstr("tagName"), OptVar("query"), OptVar("p3")}, R::Bool, &CXML::resetItem},
        {15, "refresh", kMethod, {OptVar("p1")}, R::Variant, &CXML::refresh},
        {16, "setItemChildText", kMethod, {Bstr("tagName"), Bstr("childTagname"), Bstr("itemValue"), OptVar("index"), OptVar("isCreate")}, R::Bool, &CXML::setItemChildText},
        {17, "getItemChildText", kMethod, {Bstr("tagName"), Bstr("childTagname"), OptVar("index")}, R::Bstr, &CXML::getItemChildText},
        {18, "getItemCount", kMethod, {Bstr("tagName"), OptVar("index")}, R::Variant, &CXML::getItemCount},
    });
    // clang-format on
    return kTable;
}

namespace {

// Script texts are UTF-8; the document works in GB18030 bytes.
std::string Encoded(const std::string& text) {
    return base::Utf8ToGb18030(text);
}

// Wraps a document result as a script string after converting its GB18030 bytes back to UTF-8.
Variant Text(const std::string& bytes) {
    return Variant::String(base::Gb18030ToUtf8(bytes));
}

// The index argument: a number (floats truncated) or a selector text; anything else omitted.
xml::ItemIndex IndexOf(const Variant& value) {
    // Every integer variant type passes through IntegerValue unchanged; only the two floating
    // types are clamped.
    switch (value.type()) {
        case VT_I2:
        case VT_I4:
        case VT_INT:
        case VT_UI1:
        case VT_UI4:
        case VT_UINT:
        case VT_I1:
        case VT_UI2:
        case VT_I8:
            return static_cast<std::int64_t>(value.IntegerValue());
        case VT_R4:
        case VT_R8: {
            // Truncated; values beyond the 32-bit range are held at its ends, NaN counts as 0.
            const double real = value.RealValue();
            if (std::isnan(real)) {
                return std::int64_t{0};
            }
            // For example, 3.9 gives 3, -2.5 gives -2 and 1e12 gives 2147483647.
            return static_cast<std::int64_t>(std::clamp(real, -2147483648.0, 2147483647.0));
        }
        case VT_BSTR:
            // A selector text is converted to GB18030, like every other text bound for the
            // document.
            return Encoded(value.TextValue());
        default:
            // Empty, null, boolean and object arguments, among others, mean no index.
            return std::monostate{};
    }
}

// True only for the boolean true (other types count as false).
bool IsTrue(const Variant& value) {
    // The number 1 or the text "true" passed as isCreate or isCode therefore counts as false.
    return value.type() == VT_BOOL && value.IntegerValue() != 0;
}

}  // namespace

Variant CXML::load(const CallArgs& args) {
    return Variant::Boolean(doc_.Load(args.Text(0)));
}

Variant CXML::loadXML(const CallArgs& args) {
    return Variant::Boolean(doc_.LoadXml(Encoded(args.Text(0))));
}

Variant CXML::createElement(const CallArgs& args) {
    std::optional<std::string> value;
    if (args[1].IsText()) {
        value = Encoded(args[1].TextValue());
    }
    return Variant::Boolean(doc_.CreateElement(Encoded(args.Text(0)), value));
}

Variant CXML::save(const CallArgs& args) {
    if (args[0].IsText()) {
        // The path given to save, like the one given to load, is passed on without conversion to
        // GB18030; only document text is converted.
        return Variant::Boolean(doc_.Save(args[0].TextValue()));
    }
    // An omitted or non-text xmlPath calls the document's Save with no argument.
    return Variant::Boolean(doc_.Save());
}

Variant CXML::getItemText(const CallArgs& args) {
    return Text(doc_.GetItemText(Encoded(args.Text(0)), IndexOf(args[1])));
}

Variant CXML::setItemText(const CallArgs& args) {
    return Variant::Boolean(doc_.SetItemText(Encoded(args.Text(0)), Encoded(args.Text(1)),
                                             IndexOf(args[2]), IsTrue(args[3])));
}

Variant CXML::get_isLoadOk(const CallArgs&) {
    return Variant::Boolean(doc_.IsLoadOk());
}

Variant CXML::getItemArr(const CallArgs& args) {
    return Text(doc_.GetItemArr(Encoded(args.Text(0)), Encoded(args.Text(1)), IndexOf(args[2])));
}

Variant CXML::setItemArr(const CallArgs& args) {
    return Variant::Boolean(doc_.SetItemArr(Encoded(args.Text(0)), Encoded(args.Text(1)),
                                            Encoded(args.Text(2)), IndexOf(args[3])));
}

Variant CXML::get_XML(const CallArgs&) {
    return Text(doc_.Xml());
}

Variant CXML::getItemJson(const CallArgs& args) {
    return Text(doc_.GetItemJson(Encoded(args.Text(0)), IndexOf(args[1]), IsTrue(args[2])));
}

Variant CXML::delItem(const CallArgs& args) {
    return Variant::Boolean(doc_.DelItem(Encoded(args.Text(0)), IndexOf(args[1])));
}

Variant CXML::getItemCom(const CallArgs& args) {
    const std::optional<std::string> text =
        doc_.GetItemCom(Encoded(args.Text(0)), IndexOf(args[1]));
    if (!text) {
        // A missing item gives a null object rather than an empty document.
        return Variant::Object(nullptr);
    }
    auto item = std::make_shared<CXML>();
    // The item text comes from the document already in GB18030, so it is loaded without Encoded.
    // The load result is not checked, so a failed load still returns an object.
    item->doc_.LoadXml(*text);
    return Variant::Object(std::move(item));
}

// p3 is the replacing XML text; any other type changes nothing and gives false.
Variant CXML::resetItem(const CallArgs& args) {
    if (!args[2].IsText()) {
        return Variant::Boolean(false);
    }
    return Variant::Boolean(
        doc_.ResetItem(Encoded(args.Text(0)), IndexOf(args[1]), Encoded(args[2].TextValue())));
}

Variant CXML::refresh(const CallArgs&) {
    // A successful refresh reports -1, the script boolean true as a short; a failed one reports 0.
    return Variant::Short(doc_.Refresh() ? -1 : 0);
}

Variant CXML::setItemChildText(const CallArgs& args) {
    return Variant::Boolean(doc_.SetItemChildText(Encoded(args.Text(0)), Encoded(args.Text(1)),
                                                  Encoded(args.Text(2)), IndexOf(args[3]),
                                                  IsTrue(args[4])));
}

Variant CXML::getItemChildText(const CallArgs& args) {
    return Text(
        doc_.GetItemChildText(Encoded(args.Text(0)), Encoded(args.Text(1)), IndexOf(args[2])));
}

Variant CXML::getItemCount(const CallArgs& args) {
    return Variant::Long(doc_.GetItemCount(Encoded(args.Text(0))));
}

}  // namespace zv::script
