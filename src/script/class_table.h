#pragma once

#include <span>
#include <string_view>

#include "script/dispatch.h"

namespace zv::script {

/// One scriptable class: its identities, its registry description and how to make one.
struct ClassInfo {
    std::string_view coclass;          ///< "NetLayer"
    std::string_view className;        ///< "CNetLayer"
    std::string_view clsid;            ///< "{B61A7BAC-...}"
    std::string_view interfaceName;    ///< "INetLayer"
    std::string_view iid;              ///< "{2D586675-...}"
    std::string_view progId;           ///< version-independent, "zv2.NetLayer"
    std::string_view versionedProgId;  ///< "zv2.NetLayer.1"
    std::string_view description;      ///< "NetLayer Class"
    DispatchPtr (*create)();           ///< a new, unbound instance
};

/// The type library that describes the six interfaces.
inline constexpr std::string_view kTypeLibGuid = "{13D495ED-AD1E-41ED-94DE-35F3B80B54DD}";
/// Name of the type library.
inline constexpr std::string_view kTypeLibName = "zv2Lib";
/// Version of the type library.
inline constexpr std::string_view kTypeLibVersion = "1.0";
/// The program's AppID.
inline constexpr std::string_view kAppId = "{6A76A1B6-F522-4C8B-B45E-FD01273361AE}";
/// Name of the AppID (also the program's string resource 100).
inline constexpr std::string_view kAppIdName = "zv2";
/// The key that names the AppID by program file.
inline constexpr std::string_view kAppIdExeKey = "zv2.EXE";

/// The six classes, in their fixed order (NetLayer, Connection, HostInfo, YSysTray, XML,
/// YXmlHttp).
std::span<const ClassInfo> Classes();

/// The class of a ProgID (either form) or a CLSID in braces, compared without regard to ASCII
/// case as the registry does; null when unknown.
const ClassInfo* FindClass(std::string_view progIdOrClsid);

/// A new instance by ProgID or CLSID (what a page script's `new ActiveXObject(...)` gets);
/// such instances work but are not bound to the app state. Null when the name is unknown.
DispatchPtr CreateObject(std::string_view progIdOrClsid);

}  // namespace zv::script
