#include "script/xml_http.h"

namespace zv::script {

const InterfaceTable<CYXmlHttp>& CYXmlHttp::Table() {
    using namespace table;
    using R = ResultType;
    // clang-format off
    static const InterfaceTable<CYXmlHttp> kTable("IYXmlHttp", {
        {1, "open", kMethod, {Bstr("sMethod"), Bstr("sUrl"), OptVar("bAsync"), OptVar("sUser"), OptVar("sPassword")}, R::None, &CYXmlHttp::open},
        {2, "send", kMethod, {OptVar("varBody")}, R::None, &CYXmlHttp::send},
        {3, "onreadystatechange", kGet, {}, R::Dispatch, &CYXmlHttp::get_onreadystatechange},
        {3, "onreadystatechange", kPut, {Disp("value")}, R::None, &CYXmlHttp::put_onreadystatechange},
        {4, "readyState", kGet, {}, R::Long, &CYXmlHttp::get_readyState},
        {5, "responseText", kGet, {}, R::Bstr, &CYXmlHttp::get_responseText},
        {6, "setRequestHeader", kMethod, {Bstr("sHeader"), Bstr("sValue")}, R::None, &CYXmlHttp::setRequestHeader},
        {7, "abort", kMethod, {}, R::None, &CYXmlHttp::abort},
        {8, "status", kGet, {}, R::Long, &CYXmlHttp::get_status},
        {9, "getAllResponseHeaders", kMethod, {}, R::Bstr, &CYXmlHttp::getAllResponseHeaders},
    });
    // clang-format on
    return kTable;
}

// FIXME: script HTTP request.
Variant CYXmlHttp::open(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::send(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::get_onreadystatechange(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::put_onreadystatechange(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::get_readyState(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::get_responseText(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::setRequestHeader(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::abort(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::get_status(const CallArgs&) {
    return {};
}

// FIXME: script HTTP request.
Variant CYXmlHttp::getAllResponseHeaders(const CallArgs&) {
    return {};
}

}  // namespace zv::script
