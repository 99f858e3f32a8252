// Every interface table against the published method tables, and every member called with
// every kind of argument.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "script/class_table.h"
#include "script/connection.h"
#include "script/host_info.h"
#include "script/net_layer.h"
#include "script/sys_tray.h"
#include "script/xml_http.h"
#include "script/xml_object.h"
#include "testing/recording_message_box.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

// The method tables as published: DISPID | kind | name | arguments | result.
struct ExpectedInterface {
    // Interface name, also the key used to find the test's object in objects_.
    const char* name;
    // Raw text with one row per line and five cells split on '|', the argument cell split again on
    // ';'; blank lines are skipped.
    const char* rows;
};

// One entry per class; DISPIDs may skip numbers, and a property's get and put share one DISPID on
// consecutive rows.
const ExpectedInterface kExpected[] = {
    {"INetLayer", R"(
1 | method | StartServer | optional VARIANT h; optional VARIANT flag | VARIANT_BOOL
2 | method | StopServer | - | LONG
3 | get | Connections | LONG nIndex | IDispatch*
4 | get | Ver | - | BSTR
5 | method | OrientationFile | BSTR filename; optional VARIANT newValue | LONG
6 | method | ExistsFile | BSTR sFileName | LONG
7 | get | SavePath | - | BSTR
7 | put | SavePath | BSTR value | -
8 | method | SetConfig | BSTR cName; optional VARIANT newValue | VARIANT
9 | method | GetConfig | BSTR cName | VARIANT
10 | get | sVer | - | BSTR
11 | method | EmptyDir | optional VARIANT ir | LONG
12 | method | ShellOpenFile | BSTR fileFullname | LONG
13 | method | GetNewConnectionSeq | - | VARIANT
14 | get | nRecvTotFilesNumber | - | LONG
15 | method | FindWindowClickButton_Start | BSTR name; optional VARIANT p1; optional VARIANT p2; optional VARIANT p3 | -
16 | method | FindWindowClickButton_End | BSTR name | VARIANT
17 | method | TestCMD | BSTR url; IDispatch* jsfun; BSTR jsP1; BSTR header; optional VARIANT subdata | VARIANT
18 | method | isExistsWindow | BSTR wintite; optional VARIANT classname | VARIANT_BOOL
19 | method | CompareIP | BSTR ips; BSTR ipend | LONG
22 | method | NULL_TestServer | BSTR sIp; optional VARIANT nSec; optional VARIANT nPort | LONG
23 | method | OpenDialog | optional VARIANT strFilter; optional VARIANT isOne | BSTR
24 | method | GetDirSize | BSTR sFileName | VARIANT
25 | get | HostName | - | BSTR
25 | put | HostName | BSTR value | -
27 | method | isFileReadOnly | BSTR sHtml | LONG
28 | method | NULL_Read | BSTR sUrl; optional VARIANT fBack; optional VARIANT to | BSTR
29 | get | NULL_Guid | - | BSTR
29 | put | NULL_Guid | BSTR value | -
30 | method | NULL_Test | VARIANT funBak; VARIANT sFileName; VARIANT sIp; VARIANT cHostName; optional VARIANT nPort; optional VARIANT p5 | LONG
31 | method | GetFileMD5 | BSTR sFileName; optional VARIANT s | BSTR
32 | method | GetFileSize | BSTR bsFileName | VARIANT
34 | method | GetDiskFree | BSTR sCiPan | VARIANT
35 | method | GetDiskTotal | BSTR sCiPan | VARIANT
36 | method | StopClient | - | LONG
37 | method | TestDirPower | BSTR sDir | LONG
38 | method | SaveDialog | optional VARIANT vfilename; optional VARIANT vExt | BSTR
39 | method | ShowPop | LONG ty; BSTR bs1; BSTR bs2; optional VARIANT bs3; optional VARIANT bs4 | VARIANT
40 | method | OutDebugString | BSTR i | LONG
41 | method | isFirstRun | - | VARIANT_BOOL
42 | method | isDirCouldWrite | BSTR dir | VARIANT_BOOL
43 | method | ClearNotifier | - | -
44 | get | isSupportScreen | - | VARIANT_BOOL
45 | get | isSupportPop | - | VARIANT_BOOL
46 | method | PostFiles | BSTR url; BSTR filedir; BSTR subdata; optional VARIANT p1; optional VARIANT p2; optional VARIANT p3 | VARIANT
47 | method | TestOpenNetFile | BSTR url; optional VARIANT filename | LONG
48 | method | GetFileListJson | BSTR servername; optional VARIANT basepath | BSTR
49 | method | MoveFile | BSTR srcFile; BSTR desFile; VARIANT isDelete | VARIANT
50 | method | GetStrMD5 | BSTR sFileName | BSTR
51 | method | GetLocalPathFromShareName | BSTR shareName | BSTR
52 | method | DelShare | BSTR shareName | VARIANT_BOOL
53 | method | DelFileOrDir | BSTR shareName | VARIANT_BOOL
54 | method | AccessRights | BSTR shareName; optional VARIANT basepath | VARIANT_BOOL
55 | method | JugeAndCreateDir | BSTR path | VARIANT_BOOL
62 | method | UpLoadToWeb | BSTR url; BSTR filename; BSTR subdata; optional VARIANT s; optional VARIANT nSpanSize; optional VARIANT p1 | VARIANT
63 | method | DownFromWeb | BSTR url; BSTR SavePath; optional VARIANT fun; optional VARIANT p1 | VARIANT
64 | get | isSupportPdf | - | VARIANT_BOOL
65 | method | JugeIpInNetWork | BSTR sIp; optional VARIANT sNet | VARIANT
66 | get | isSupportJpgCompress | - | VARIANT_BOOL
67 | get | isSupportFix | - | VARIANT_BOOL
68 | get | isSupportOffice | - | LONG
69 | method | DriveType | BSTR dri | LONG
70 | method | CompareFileNewer | BSTR file1; BSTR file2 | LONG
71 | method | GetExtIcon | BSTR ext | BSTR
72 | method | isExtRelation | BSTR ext | VARIANT_BOOL
73 | method | IsSupportExe | VARIANT cExe | VARIANT
74 | method | GetFileTimeModify | BSTR bsFileName | VARIANT
75 | method | getOSVersion | - | VARIANT
76 | method | SetFileReadonly | BSTR fn; LONG flag | VARIANT_BOOL
78 | method | CheckRightMenu | optional VARIANT regstr | VARIANT
79 | method | GetDirJson | BSTR fpath; optional VARIANT p1; optional VARIANT p2; optional VARIANT pfext | VARIANT
80 | method | isDir | BSTR fpath; optional VARIANT p2 | VARIANT_BOOL
120 | method | StartDiscovery | IDispatch* fun; BSTR userId; BSTR name; LONG port | VARIANT_BOOL
121 | method | StopDiscovery | - | LONG
122 | get | DiscoveredList | - | BSTR
130 | method | ChangeSavePath | BSTR folder | BSTR
131 | method | ChangePort | VARIANT port | BSTR
132 | get | ListenError | - | BSTR
)"},
    {"IConnection", R"(
1 | get | ServerIPAddress | - | BSTR
2 | get | IPAddress | - | BSTR
3 | get | FileTitle | - | BSTR
4 | get | FileSize | - | VARIANT
5 | get | CompleteSize | - | VARIANT
6 | get | HistorySize | - | VARIANT
7 | get | Percent | - | DOUBLE
8 | get | Speed | - | LONG
9 | get | isActive | - | LONG
10 | get | FileMD5 | - | BSTR
11 | get | type | - | LONG
12 | get | StartTime | - | BSTR
13 | get | EndTime | - | BSTR
14 | get | ErrorStr | - | BSTR
15 | get | sID | - | BSTR
15 | put | sID | BSTR value | -
16 | get | HostName | - | BSTR
16 | put | HostName | BSTR value | -
17 | get | fVer | - | FLOAT
18 | get | FileSavePath | - | BSTR
19 | get | isOver | - | LONG
20 | get | RootDir | - | BSTR
21 | get | isDir | - | LONG
22 | get | SendFileNum | - | UINT
23 | get | SendedFileSizeLow | - | VARIANT
24 | get | isError | - | LONG
25 | get | sError | - | BSTR
26 | get | isBigFile | - | VARIANT_BOOL
27 | method | Stop | - | LONG
28 | get | FilePathMD5 | - | BSTR
)"},
    {"IHostInfo", R"(
1 | method | StartBroad | optional VARIANT hHandle1 | LONG
2 | method | GetXMLDom | optional VARIANT hHandle1 | IDispatch*
3 | method | GetTempFilePath | - | BSTR
4 | method | SetMaxMinWidthHeight | LONG minW; LONG minH; LONG maxW; LONG maxH | BSTR
5 | get | fVer | - | FLOAT
6 | method | ActiveWindow | optional VARIANT nMsg; optional VARIANT indowName | -
7 | get | Guid | - | BSTR
11 | method | GetClientInfo | - | BSTR
12 | method | Update | optional VARIANT pVer; optional VARIANT url | BSTR
14 | method | ReadHTML | BSTR sFile | BSTR
15 | method | DeleteSelf | - | LONG
17 | get | Ip | - | BSTR
19 | method | SaveTextToFile | BSTR filepath; BSTR txt; optional VARIANT isAdd; optional VARIANT cdty | BSTR
20 | method | RegRightMenu | optional VARIANT isAdmin | VARIANT_BOOL
21 | method | SetHotKey | BSTR sKey; optional VARIANT sOldKey | VARIANT_BOOL
23 | method | GetClipBoardFile | - | BSTR
24 | method | GetClipBoardBitMapFilename | optional VARIANT inFileName | BSTR
25 | method | SetHotKeyCScreen | BSTR sKey; optional VARIANT sOldKey | VARIANT_BOOL
26 | get | sVer | - | BSTR
28 | method | SetAutoRun | optional VARIANT v1; optional VARIANT v2 | VARIANT_BOOL
29 | get | exePath | - | BSTR
30 | get | gPort | - | LONG
30 | put | gPort | LONG value | -
31 | get | nType | - | LONG
35 | get | viewPath | - | BSTR
36 | get | viewName | - | BSTR
37 | method | SetHotKeyWB | BSTR sKey; optional VARIANT sOldKey | VARIANT_BOOL
38 | method | GetExeState | LONG t | VARIANT
40 | get | MenuXml | - | BSTR
40 | put | MenuXml | BSTR value | -
41 | method | GetMenuConfig | BSTR name | VARIANT
42 | method | OpenWindow | BSTR url; optional VARIANT sID; optional VARIANT title; optional VARIANT p4 | VARIANT
43 | method | StopBroad | - | -
44 | method | GO | LONG t | IDispatch*
45 | method | CapScreen | LONG isHideVozida | -
46 | method | SetZVStateData | LONG wn; LONG wn2 | -
47 | method | DiraZurServerPanel | optional VARIANT to | VARIANT_BOOL
48 | method | AllIp | optional VARIANT p1 | BSTR
49 | method | DownLoadFile | BSTR src; BSTR xpath | VARIANT_BOOL
55 | get | ComputerName | - | BSTR
57 | get | dataPath | - | BSTR
58 | get | VerCompanyName | - | BSTR
61 | method | PlaySnd | BSTR sndPath | -
62 | method | RunProcess | BSTR exePath; optional VARIANT flag; optional VARIANT vCmd | VARIANT
67 | method | PowerOffWindows | VARIANT p | -
68 | get | mydocPath | - | BSTR
69 | get | SC | - | BSTR
70 | get | isHaveNormalIp | - | VARIANT
71 | method | SetWindowTitle | optional VARIANT title | VARIANT_BOOL
72 | method | UpdateSelfZip | BSTR title | VARIANT_BOOL
73 | method | GetScreenShotFileName | - | BSTR
74 | method | OpenPdf | BSTR _f; VARIANT v2 | VARIANT_BOOL
75 | method | SaveURL2Mth | BSTR _url; optional VARIANT v2; optional VARIANT v3 | VARIANT
79 | method | SetIEPrint | BSTR _f; BSTR v2 | VARIANT_BOOL
80 | method | GetLastFrame | - | IDispatch*
)"},
    {"IYSysTray", R"(
1 | get | Visible | - | VARIANT_BOOL
1 | put | Visible | VARIANT_BOOL value | -
2 | get | TipText | - | BSTR
2 | put | TipText | BSTR value | -
3 | get | isTimer | - | VARIANT_BOOL
3 | put | isTimer | VARIANT_BOOL value | -
4 | method | SetExeStateData | LONG m_hWnd | -
)"},
    {"IXML", R"(
1 | method | load | BSTR path | VARIANT_BOOL
2 | method | loadXML | BSTR cXML | VARIANT_BOOL
3 | method | createElement | BSTR tagName; optional VARIANT value | VARIANT_BOOL
4 | method | save | optional VARIANT xmlPath | VARIANT_BOOL
5 | method | getItemText | BSTR tagName; optional VARIANT index | BSTR
6 | method | setItemText | BSTR tagName; BSTR itemValue; optional VARIANT index; optional VARIANT isCreate | VARIANT_BOOL
7 | get | isLoadOk | - | VARIANT_BOOL
8 | method | getItemArr | BSTR tag; BSTR arrname; optional VARIANT index | BSTR
9 | method | setItemArr | BSTR tag; BSTR name; BSTR value; optional VARIANT index | VARIANT_BOOL
10 | get | XML | - | BSTR
11 | method | getItemJson | BSTR tagName; optional VARIANT index; optional VARIANT isCode | BSTR
12 | method | delItem | BSTR tagName; optional VARIANT index | VARIANT_BOOL
13 | method | getItemCom | BSTR tagName; optional VARIANT query; optional VARIANT p3 | IDispatch*
14 | method | resetItem | BSTR tagName; optional VARIANT query; optional VARIANT p3 | VARIANT_BOOL
15 | method | refresh | optional VARIANT p1 | VARIANT
16 | method | setItemChildText | BSTR tagName; BSTR childTagname; BSTR itemValue; optional VARIANT index; optional VARIANT isCreate | VARIANT_BOOL
17 | method | getItemChildText | BSTR tagName; BSTR childTagname; optional VARIANT index | BSTR
18 | method | getItemCount | BSTR tagName; optional VARIANT index | VARIANT
)"},
    {"IYXmlHttp", R"(
1 | method | open | BSTR sMethod; BSTR sUrl; optional VARIANT bAsync; optional VARIANT sUser; optional VARIANT sPassword | -
2 | method | send | optional VARIANT varBody | -
3 | get | onreadystatechange | - | IDispatch*
3 | put | onreadystatechange | IDispatch* value | -
4 | get | readyState | - | LONG
5 | get | responseText | - | BSTR
6 | method | setRequestHeader | BSTR sHeader; BSTR sValue | -
7 | method | abort | - | -
8 | get | status | - | LONG
9 | method | getAllResponseHeaders | - | BSTR
)"},
};

// Strips spaces only at both ends; tabs and inner spaces stay, so " optional VARIANT h " becomes
// "optional VARIANT h".
std::string Trim(std::string s) {
    while (!s.empty() && s.front() == ' ') {
        s.erase(0, 1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

// Splits on sep and trims each part; a leading sep gives an empty first part, while a trailing one
// adds none, since getline fails at end of input; for example, " 2 | method | StopServer | - |
// LONG" split on '|' gives 2, method, StopServer, -, LONG.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) {
        parts.push_back(Trim(part));
    }
    return parts;
}

// How a row reads when written the published way, from what the code's table says.
std::string KindText(InvokeKind k) {
    switch (k) {
        case InvokeKind::Method:
            return "method";
        case InvokeKind::Get:
            return "get";
        case InvokeKind::Put:
            return "put";
    }
    return "?";
}

// Writes one argument in the tables' form, so an optional Variant named h becomes "optional
// VARIANT h"; a type outside the cases leaves the type word empty.
std::string ParamText(const ParamInfo& p) {
    std::string type;
    switch (p.type) {
        case ParamType::Variant:
            type = "VARIANT";
            break;
        case ParamType::Bstr:
            type = "BSTR";
            break;
        case ParamType::Long:
            type = "LONG";
            break;
        case ParamType::Bool:
            type = "VARIANT_BOOL";
            break;
        case ParamType::Dispatch:
            type = "IDispatch*";
            break;
    }
    return (p.optional ? "optional " : "") + type + " " + p.name;
}

// Gives the result cell's word; None is written "-", matching rows that return nothing.
std::string ResultText(ResultType r) {
    switch (r) {
        case ResultType::None:
            return "-";
        case ResultType::Variant:
            return "VARIANT";
        case ResultType::Bstr:
            return "BSTR";
        case ResultType::Long:
            return "LONG";
        case ResultType::Bool:
            return "VARIANT_BOOL";
        case ResultType::Float:
            return "FLOAT";
        case ResultType::Double:
            return "DOUBLE";
        case ResultType::UInt:
            return "UINT";
        case ResultType::Dispatch:
            return "IDispatch*";
    }
    return "?";
}

// Rebuilds a row from the code's member table, so StopServer, with no arguments and a Long result,
// gives "2 | method | StopServer | - | LONG".
std::string RowText(const MemberInfo& m) {
    std::string params;
    for (const ParamInfo& p : m.params) {
        // "; " goes only between arguments, the same joining the test applies to the expected
        // argument cell.
        params += (params.empty() ? "" : "; ") + ParamText(p);
    }
    return std::to_string(m.id) + " | " + KindText(m.kind) + " | " + m.name + " | " +
           (params.empty() ? "-" : params) + " | " + ResultText(m.result);
}

// One object of every class, working on settings of a temporary home.
class InterfaceTablesTest : public ::testing::Test {
protected:
    // home_ is declared before options_, so its paths are ready when options_ is built from them.
    InterfaceTablesTest()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}) {
        // Keys are interface names, so iterating the map visits classes in alphabetical order, not
        // in kExpected order.
        objects_["INetLayer"] = std::make_shared<CNetLayer>(options_);
        objects_["IConnection"] = std::make_shared<CConnection>();
        objects_["IHostInfo"] = std::make_shared<CHostInfo>(options_);
        objects_["IYSysTray"] = std::make_shared<CYSysTray>();
        objects_["IXML"] = std::make_shared<CXML>();
        objects_["IYXmlHttp"] = std::make_shared<CYXmlHttp>();
    }

    testing::TempHome home_;
    // Members that write relative paths, show messages or start programs do it here, on record.
    testing::ScopedWorkingDirectory workingDirectory_{home_.root()};
    testing::RecordingMessageBox messages_;
    testing::RecordingRunner runner_;
    settings::CFtsOption options_;
    std::map<std::string, DispatchPtr> objects_;
};

TEST_F(InterfaceTablesTest, EveryTableMatchesThePublishedRowsInOrder) {
    // Equal counts, together with at() below, make every object in the map get checked against
    // exactly one expected table.
    ASSERT_EQ(objects_.size(), std::size(kExpected));
    for (const ExpectedInterface& e : kExpected) {
        SCOPED_TRACE(e.name);
        // at() throws if a name in kExpected has no object, failing the test instead of skipping
        // that table.
        const DispatchPtr& object = objects_.at(e.name);
        EXPECT_EQ(object->InterfaceName(), e.name);
        std::vector<std::string> expected;
        // Each raw text begins with a newline, so its first part is empty and is skipped here.
        for (const std::string& line : Split(e.rows, '\n')) {
            if (line.empty()) {
                continue;
            }
            // Normalise the spacing of the argument list the same way RowText writes it.
            std::vector<std::string> cells = Split(line, '|');
            // A row with more or fewer than five cells stops this table's check.
            ASSERT_EQ(cells.size(), 5u) << line;
            std::string params;
            // An argument cell of "-" splits to the single part "-" and is kept as is, just as
            // RowText writes "-" for no arguments.
            for (const std::string& p : Split(cells[3], ';')) {
                params += (params.empty() ? "" : "; ") + p;
            }
            expected.push_back(cells[0] + " | " + cells[1] + " | " + cells[2] + " | " + params +
                               " | " + cells[4]);
        }
        std::vector<std::string> actual;
        // Rows are compared by position, so the member table must list its members in published
        // order, not merely contain them.
        for (const MemberInfo& m : object->Members()) {
            actual.push_back(RowText(m));
        }
        // Checked first, so the indexed loop never reads past actual.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i], expected[i]);
        }
    }
}

TEST_F(InterfaceTablesTest, EveryNameResolvesToItsDispidWhateverTheCase) {
    for (const auto& [name, object] : objects_) {
        SCOPED_TRACE(name);
        for (const MemberInfo& m : object->Members()) {
            // Lookup by name gives the DISPID; a get/put pair shares one id, so both rows of a
            // pair pass.
            EXPECT_EQ(object->GetIdOfName(m.name), m.id) << m.name;
            std::string upper = m.name;
            // Going through unsigned char keeps std::toupper defined for bytes above 127, such as
            // those of UTF-8 text.
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            // The upper-case name must resolve too, so lookup ignores case.
            EXPECT_EQ(object->GetIdOfName(upper), m.id) << upper;
            // Addresses are compared, so FindMember must return a pointer into the same table
            // Members() walks, chosen by id and kind together.
            EXPECT_EQ(object->FindMember(m.id, m.kind), &m);
        }
        // An unknown name gives no id at all, not a sentinel value.
        EXPECT_FALSE(object->GetIdOfName("NoSuchMember").has_value());
    }
}

TEST_F(InterfaceTablesTest, EveryClassIsInTheClassTableWithItsInterface) {
    // Six classes, one for each interface in kExpected.
    ASSERT_EQ(Classes().size(), 6u);
    for (const ClassInfo& c : Classes()) {
        DispatchPtr made = CreateObject(c.progId);
        ASSERT_TRUE(made) << c.progId;
        EXPECT_EQ(made->InterfaceName(), c.interfaceName);
        // The versioned ProgID must yield the same interface as the plain one.
        EXPECT_EQ(CreateObject(c.versionedProgId)->InterfaceName(), c.interfaceName);
        EXPECT_NE(CreateObject(c.versionedProgId), made);  // every request makes a new one
    }
}

// The kinds of value a page can hand over, plus the odd ones.
std::vector<Variant> EveryKindOfValue() {
    // Covers empty, null, numbers of each width at small and extreme values, texts, null and live
    // objects, a missing argument, a Boolean and unsigned values up to their maximums.
    return {Variant(), Variant::Null(), Variant::Short(-7), Variant::Long(3), Variant::Long(-1),
            Variant::Int(1), Variant::Float(2.5f), Variant::Double(1e300), Variant::Double(-0.5),
            Variant::String(""), Variant::String("1"),
            // A hostile text whose host part is a closed loopback port, so that members that
            // send requests never leave the machine.
            Variant::String("127.0.0.1:9/../..//\"'<x>"), Variant::Object(nullptr),
            Variant::Object(std::make_shared<CXML>()), Variant::Missing(), Variant::Boolean(true),
            Variant::Decimal(-5), Variant::DecimalUnsigned(UINT64_MAX), Variant::Byte(200),
            Variant::ULong(4000000000u)};
}

TEST_F(InterfaceTablesTest, EveryMemberTakesEveryKindOfArgumentWithoutHarm) {
    for (const auto& [name, object] : objects_) {
        for (const MemberInfo& m : object->Members()) {
            for (const Variant& value : EveryKindOfValue()) {
                // The trace names the class, member, kind and value, so a failure points at one
                // exact call.
                SCOPED_TRACE(name + "." + m.name + " " + KindText(m.kind) + " " + value.Describe());
                // All arguments, then only the required ones.
                std::vector<Variant> all(m.params.size(), value);
                // Every argument, optional ones included, gets the same value.
                InvokeResult full = object->Invoke(m.id, m.kind, all);
                // A member may refuse the value, but only with a type mismatch or an overflow; any
                // other error fails the test.
                if (!full.ok()) {
                    EXPECT_TRUE(full.error().code == DISP_E_TYPEMISMATCH ||
                                full.error().code == DISP_E_OVERFLOW)
                        << full.error().message;
                }
                // required ends just after the last non-optional argument: NULL_Test, with four
                // required then two optional arguments, gives 4, and a member with no arguments
                // gives 0.
                size_t required = 0;
                for (size_t i = 0; i < m.params.size(); ++i) {
                    if (!m.params[i].optional) {
                        required = i + 1;
                    }
                }
                // Only the required prefix is passed; the optional arguments are left out.
                std::vector<Variant> some(required, value);
                // The result is not checked; the call only has to return without harm.
                object->InvokeByName(m.name, m.kind, some);
            }
        }
    }
}

}  // namespace
}  // namespace zv::script
