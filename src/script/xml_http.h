#pragma once

#include <memory>
#include <mutex>

#include "net/xml_http_request.h"
#include "script/interface_table.h"

namespace zv::script {

/// The script HTTP request object (IYXmlHttp).
class CYXmlHttp : public ScriptObject<CYXmlHttp> {
public:
    /// The interface table of IYXmlHttp.
    static const InterfaceTable<CYXmlHttp>& Table();

    CYXmlHttp();
    ~CYXmlHttp() override;

    /// The request behind the object (tests prepare its client).
    net::XmlHttpRequest& Request() { return *request_; }

private:
    // The page's change handler; workers read it, the page replaces it.
    struct Handler {
        std::mutex mutex;
        DispatchPtr function;
    };

    std::shared_ptr<Handler> handler_;
    std::unique_ptr<net::XmlHttpRequest> request_;

    Variant open(const CallArgs& args);
    Variant send(const CallArgs& args);
    Variant get_onreadystatechange(const CallArgs& args);
    Variant put_onreadystatechange(const CallArgs& args);
    Variant get_readyState(const CallArgs& args);
    Variant get_responseText(const CallArgs& args);
    Variant setRequestHeader(const CallArgs& args);
    Variant abort(const CallArgs& args);
    Variant get_status(const CallArgs& args);
    Variant getAllResponseHeaders(const CallArgs& args);
};

}  // namespace zv::script
