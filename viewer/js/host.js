// The program's scriptable objects as the page uses them. Opened outside the program (in a
// plain browser) there are no such objects: every read gives a neutral value and every change
// does nothing, so the page can still be opened and styled anywhere.

let hostInfo;
let netLayer;

function hostInfoObject() {
    if (hostInfo === undefined) {
        const external = window.external;
        hostInfo = external && typeof external.GO === 'function' ? external : null;
    }
    return hostInfo;
}

function netLayerObject() {
    if (netLayer === undefined) {
        const info = hostInfoObject();
        netLayer = info ? info.GO(2) : null;
    }
    return netLayer;
}

/// True inside the program.
export function isHosted() {
    return hostInfoObject() !== null;
}

/// A named setting or a free value of the settings file.
export function getConfig(name) {
    const n = netLayerObject();
    return n ? n.GetConfig(name) : '';
}

/// Changes a named setting or writes a free value.
export function setConfig(name, value) {
    const n = netLayerObject();
    return n ? n.SetConfig(name, value) : undefined;
}

/// The folder received files are saved in.
export function savePath() {
    const n = netLayerObject();
    return n ? n.SavePath : '';
}

/// Changes the save folder (an empty text is refused by the program).
export function setSavePath(folder) {
    const n = netLayerObject();
    if (n) {
        n.SavePath = folder;
    }
}

/// Makes folder the save folder (created when missing): '' when done, else why not.
export function changeSavePath(folder) {
    const n = netLayerObject();
    return n ? String(n.ChangeSavePath(folder) || '') : '未在泽维办公程序中运行';
}

/// Moves the receive server to port (tried first, saved only when it opens): '' when done,
/// else why not (the server keeps its port).
export function changePort(port) {
    const n = netLayerObject();
    return n ? String(n.ChangePort(port) || '') : '未在泽维办公程序中运行';
}

/// Why the receive server does not listen ('' while it listens).
export function listenError() {
    const n = netLayerObject();
    return n ? String(n.ListenError || '') : '';
}

/// The program's version text.
export function version() {
    const n = netLayerObject();
    return n ? n.sVer : '';
}

/// Facts about the program for the settings panel: [label, value] pairs.
export function facts() {
    const info = hostInfoObject();
    if (!info) {
        return [['运行环境', '浏览器 (未连接程序)']];
    }
    const all = [
        ['程序目录', info.exePath],
        ['数据目录', info.dataPath],
        ['计算机名', info.ComputerName],
    ];
    return all.filter(([, value]) => value !== undefined && value !== null && value !== '')
        .map(([label, value]) => [label, String(value)]);
}

/// An XML document object: loaded from a file (a page path such as ":data:x.xml") or from an
/// XML text; null outside the program.
export function xmlDocument(pathOrText) {
    const info = hostInfoObject();
    return info ? info.GetXMLDom(pathOrText) : null;
}

/// A new HTTP request object of the program; null outside the program.
export function httpRequest() {
    const info = hostInfoObject();
    return info ? info.GO(3) : null;
}

/// Starts the receive server on the configured port; onEvent(number, value, text1, text2)
/// answers the server's questions. True when it started listening.
export function startServer(onEvent) {
    const n = netLayerObject();
    return n ? Boolean(n.StartServer(onEvent)) : false;
}

/// True while the receive server listens (the status query answers true or false).
export function serverListening() {
    const n = netLayerObject();
    return n ? Boolean(n.StartServer(undefined, -1)) : false;
}

/// Stops the receive server.
export function stopServer() {
    const n = netLayerObject();
    if (n) {
        n.StopServer();
    }
}

/// Sends a request with header lines on a worker; then(body, tag) gets the reply body, or
/// false when no connection could be made.
export function commandRequest(url, headerLines, then, tag = '') {
    const n = netLayerObject();
    if (!n) {
        setTimeout(() => then(false, tag), 0);
        return;
    }
    n.TestCMD(url, then, tag, headerLines);
}

/// Starts sending one file; the transfer object (IConnection) or null when the file is missing.
export function postFile(url, path, formData) {
    const n = netLayerObject();
    const connection = n ? n.PostFiles(url, path, formData) : null;
    return connection && typeof connection === 'object' ? connection : null;
}

/// Starts a chunked upload to the office server; the transfer object or null when the file is
/// missing.
export function uploadToWeb(url, path, formData, spanKiB) {
    const n = netLayerObject();
    const connection = n ? n.UpLoadToWeb(url, path, formData, 0, spanKiB) : null;
    return connection && typeof connection === 'object' ? connection : null;
}

/// The program's update member: a check (version, optional check URL) or "-1", "-2", "-3".
export function update(what, url) {
    const info = hostInfoObject();
    if (!info) {
        return '';
    }
    return String(url ? info.Update(what, url) : info.Update(what));
}

/// The id of the oldest newly received file, or -1 when there is none.
export function nextReceivedId() {
    const n = netLayerObject();
    return n ? Number(n.GetNewConnectionSeq()) : -1;
}

/// The transfer object of a record id; null when the id is unknown.
export function transferById(id) {
    const n = netLayerObject();
    return n ? n.Connections(id) || null : null;
}

/// Hands the file manager's send menu to the program (the menu pipe serves it).
export function setMenuXml(xml) {
    const info = hostInfoObject();
    if (info) {
        info.MenuXml = xml;
    }
}

/// Starts the program's menu pipe server; true when it started.
export function startMenuServer() {
    const info = hostInfoObject();
    return info ? Number(info.StartBroad(1)) === 1 : false;
}

/// Opens a file with the desktop's program for it.
export function openFile(path) {
    const n = netLayerObject();
    return n ? Number(n.ShellOpenFile(path)) : 0;
}

/// Shows a file in its folder in the file manager.
export function showInFolder(path) {
    const n = netLayerObject();
    return n ? Number(n.OrientationFile(path)) : 0;
}

/// Every address of this computer ("a;b;"), '' outside the program.
export function allAddresses() {
    const info = hostInfoObject();
    return info ? String(info.AllIp() || '') : '';
}

/// The file system as the folder sender asks it: is a path a folder, and the files in a folder
/// and its subfolders (null when there are more than `limit` entries).
export function folderFileSystem(limit, listedFiles) {
    const n = netLayerObject();
    return {
        isDir: (path) => Boolean(n && n.isDir(path)),
        list: (path) => {
            const listing = n ? n.GetDirJson(path, true, limit) : '';
            return listing === false ? null : listedFiles(listing);
        },
    };
}

/// True when the user is not looking at the window (hidden, minimized or behind others);
/// false outside the program.
export function windowAway() {
    const info = hostInfoObject();
    return info ? Number(info.GetExeState(4)) !== -1 : false;
}

/// Starts announcing this user on the LAN (or restarts with a new identity); onEvent(event,
/// id, name, address, port) hears of other programs (1 found, 2 gone). False when discovery is
/// off or cannot start.
export function startDiscovery(onEvent, userId, name, port) {
    const n = netLayerObject();
    return n && typeof n.StartDiscovery === 'function'
        ? Boolean(n.StartDiscovery(onEvent, String(userId), String(name), Number(port))) : false;
}

/// Says goodbye on the LAN and stops listening for other programs.
export function stopDiscovery() {
    const n = netLayerObject();
    if (n && typeof n.StopDiscovery === 'function') {
        n.StopDiscovery();
    }
}

/// The programs found on the LAN: [{id, name, address, port}].
export function discoveredList() {
    const n = netLayerObject();
    try {
        return n ? JSON.parse(String(n.DiscoveredList || '[]')) : [];
    } catch (error) {
        return [];
    }
}
