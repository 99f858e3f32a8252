#include "script/xml_object.h"

namespace zv::script {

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

// FIXME: script XML object.
Variant CXML::load(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::loadXML(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::createElement(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::save(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::getItemText(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::setItemText(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::get_isLoadOk(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::getItemArr(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::setItemArr(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::get_XML(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::getItemJson(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::delItem(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::getItemCom(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::resetItem(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::refresh(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::setItemChildText(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::getItemChildText(const CallArgs&) {
    return {};
}

// FIXME: script XML object.
Variant CXML::getItemCount(const CallArgs&) {
    return {};
}

}  // namespace zv::script
