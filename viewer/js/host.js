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
        ['接口版本', info.fVer],
        ['程序目录', info.exePath],
        ['数据目录', info.dataPath],
        ['计算机名', info.ComputerName],
    ];
    return all.filter(([, value]) => value !== undefined && value !== null && value !== '')
        .map(([label, value]) => [label, String(value)]);
}
