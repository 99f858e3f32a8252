/*
 * Keeps the fixed table of the six scriptable classes, with their identities and factories, and
 * resolves a ProgID or CLSID text to one entry. FindClass scans the table in order, and
 * CreateObject builds on it by calling the found entry's factory, so creation by name and look-up
 * always agree.
 */
#include "script/class_table.h"
#include "base/strings.h"

#include <array>
#include <memory>

#include "script/connection.h"
#include "script/host_info.h"
#include "script/net_layer.h"
#include "script/sys_tray.h"
#include "script/xml_http.h"
#include "script/xml_object.h"

namespace zv::script {

namespace {

// Each instantiation is a plain function that fits the create field of ClassInfo; every call
// returns a fresh shared instance.
template <class T>
DispatchPtr Make() {
    return std::make_shared<T>();
}

const std::array<ClassInfo, 6> kClasses = {{
    {"NetLayer", "CNetLayer", "{B61A7BAC-7BFE-4708-A734-420A5DA5E2EC}", "INetLayer",
     "{2D586675-0273-429B-894E-871818506DAC}", "zv2.NetLayer", "zv2.NetLayer.1", "NetLayer Class",
     &Make<CNetLayer>},
    {"Connection", "CConnection", "{AE179E7F-73E4-46EF-9DEE-83AE3A7D4A48}", "IConnection",
     "{1C5FB18B-39D7-4038-ABEA-8EF0AE63D269}", "zv2.Connection", "zv2.Connection.1",
     "Connection Class", &Make<CConnection>},
    {"HostInfo", "CHostInfo", "{8B610EC4-0F05-4BD2-9E7C-BEE677BE8DD9}", "IHostInfo",
     "{DB2175B2-931D-4D83-B943-3D5FC7F803D6}", "zv2.HostInfo", "zv2.HostInfo.1", "HostInfo Class",
     &Make<CHostInfo>},
    {"YSysTray", "CYSysTray", "{5BE4B6B7-FDAD-4403-95F4-3D623D16A787}", "IYSysTray",
     "{9F29E5EB-33B4-4198-A2F7-C5957D7C7630}", "zv2.YSysTray", "zv2.YSysTray.1", "YSysTray Class",
     &Make<CYSysTray>},
    {"XML", "CXML", "{80305809-019B-4BD6-8D22-F63DEC5820B6}", "IXML",
     "{E5D33D05-FE23-4F70-B37A-D5700CF544D0}", "zv2.XML", "zv2.XML.1", "XML Class", &Make<CXML>},
    {"YXmlHttp", "CYXmlHttp", "{B38A368C-0827-4E95-B800-7058C4701993}", "IYXmlHttp",
     "{F53ED3B6-1C40-4DF8-8159-441AC9B08A96}", "zv2.YXmlHttp", "zv2.YXmlHttp.1", "YXmlHttp Class",
     &Make<CYXmlHttp>},
}};

}  // namespace

std::span<const ClassInfo> Classes() {
    return kClasses;
}

// For each entry in table order it tries the version-independent ProgID, then the versioned
// ProgID, then the CLSID; the coclass and class names are never matched. For example, "ZV2.XML.1"
// finds the XML entry through its versioned ProgID.
const ClassInfo* FindClass(std::string_view name) {
    for (const ClassInfo& c : kClasses) {
        if (base::EqualsIgnoreCase(name, c.progId) ||
            base::EqualsIgnoreCase(name, c.versionedProgId) ||
            base::EqualsIgnoreCase(name, c.clsid)) {
            return &c;
        }
    }
    return nullptr;
}

DispatchPtr CreateObject(std::string_view progIdOrClsid) {
    const ClassInfo* c = FindClass(progIdOrClsid);
    return c ? c->create() : nullptr;
}

}  // namespace zv::script
