#pragma once

#include "script/interface_table.h"

namespace zv::script {

/// The script HTTP request object (IYXmlHttp).
class CYXmlHttp : public ScriptObject<CYXmlHttp> {
public:
    /// The interface table of IYXmlHttp.
    static const InterfaceTable<CYXmlHttp>& Table();

private:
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
