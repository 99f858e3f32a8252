/*
 * Exposes an HTTP request to page scripts under IYXmlHttp. The table maps each dispatch id and
 * name to a member, and each member forwards its arguments to the owned net::XmlHttpRequest. The
 * page's onreadystatechange function lives in a shared Handler guarded by its own mutex. The
 * ready-state callback, which can run on a request worker, reads that function under the lock and
 * hands the call to the apartment. The destructor clears the function before releasing the
 * request, so a late callback finds nothing to call.
 */
#include "script/xml_http.h"

#include "script/apartment.h"

namespace zv::script {

// Id 3 appears twice, once as a getter and once as a setter, so the onreadystatechange property
// reads and writes through one id. The table is built once, on first use.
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

CYXmlHttp::CYXmlHttp()
    : handler_(std::make_shared<Handler>()), request_(std::make_unique<net::XmlHttpRequest>()) {
    // Ready-state changes of asynchronous requests arrive on their worker; the page function
    // runs on the main thread through the apartment.
    request_->SetOnReadyStateChange([handler = handler_] {
        // The function is copied out under the lock and called only after the lock is released, so
        // a page handler that sets onreadystatechange again does not block on the same mutex.
        DispatchPtr function;
        {
            std::lock_guard lock(handler->mutex);
            function = handler->function;
        }
        if (function) {
            Apartment::CallFunction(function, {});
        }
    });
}

CYXmlHttp::~CYXmlHttp() {
    {
        std::lock_guard lock(handler_->mutex);
        handler_->function = nullptr;
    }
    request_.reset();
}

// bAsync counts only as a boolean (default asynchronous); user and password are not used.
Variant CYXmlHttp::open(const CallArgs& args) {
    // Any bAsync that is not VT_BOOL leaves async unset. A number such as 0 therefore does not
    // mean synchronous.
    std::optional<bool> async;
    if (args[2].type() == VT_BOOL) {
        async = args[2].IntegerValue() != 0;
    }
    request_->Open(args.Text(0), args.Text(1), async);
    return {};
}

Variant CYXmlHttp::send(const CallArgs& args) {
    std::optional<std::string_view> body;
    // A body that is not text, such as an omitted one or a number, is sent as no body at all.
    if (args[0].IsText()) {
        body = args[0].TextValue();
    }
    request_->Send(body);
    return {};
}

Variant CYXmlHttp::get_onreadystatechange(const CallArgs&) {
    std::lock_guard lock(handler_->mutex);
    return Variant::Object(handler_->function);
}

Variant CYXmlHttp::put_onreadystatechange(const CallArgs& args) {
    std::lock_guard lock(handler_->mutex);
    handler_->function = args.Object(0);
    return {};
}

Variant CYXmlHttp::get_readyState(const CallArgs&) {
    return Variant::Long(request_->ReadyState());
}

Variant CYXmlHttp::get_responseText(const CallArgs&) {
    // An absent response reads as the empty string, not as null.
    return Variant::String(request_->ResponseText().value_or(std::string()));
}

Variant CYXmlHttp::setRequestHeader(const CallArgs& args) {
    request_->SetRequestHeader(args.Text(0), args.Text(1));
    return {};
}

Variant CYXmlHttp::abort(const CallArgs&) {
    request_->Abort();
    return {};
}

Variant CYXmlHttp::get_status(const CallArgs&) {
    return Variant::Long(request_->Status());
}

Variant CYXmlHttp::getAllResponseHeaders(const CallArgs&) {
    return Variant::String(request_->GetAllResponseHeaders());
}

}  // namespace zv::script
