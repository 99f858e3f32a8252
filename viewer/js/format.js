// Texts the panels show: sizes, speeds, times and the transfer result texts.

const kUnits = ['B', 'KB', 'MB', 'GB', 'TB'];

/// A byte count as "12.3 MB".
export function formatSize(bytes) {
    let value = Number(bytes) || 0;
    let unit = 0;
    while (value >= 1024 && unit < kUnits.length - 1) {
        value /= 1024;
        ++unit;
    }
    return unit === 0 ? `${value} B` : `${value.toFixed(value < 10 ? 2 : 1)} ${kUnits[unit]}`;
}

/// Bytes per second as "3.4 MB/s".
export function formatSpeed(bytesPerSecond) {
    const value = Number(bytesPerSecond) || 0;
    return value > 1 ? `${formatSize(value)}/s` : '';
}

/// The time of day, "14:03:27".
export function timeOfDay(date = new Date()) {
    return date.toLocaleTimeString('zh-CN', {hour12: false});
}

/// A result text ("1\r\n{msgid:7}", "0\r\n您已取消", ...) as {ok, message}.
export function parseResult(text) {
    const raw = String(text || '');
    const split = raw.indexOf('\r\n');
    if (split < 0) {
        return {ok: false, message: raw};
    }
    return {ok: raw.slice(0, split) === '1', message: raw.slice(split + 2)};
}

/// The last part of a path.
export function baseName(path) {
    const parts = String(path).split(/[\\/]/);
    return parts[parts.length - 1] || String(path);
}

/// A path without its last part.
export function folderOf(path) {
    const text = String(path);
    const cut = Math.max(text.lastIndexOf('/'), text.lastIndexOf('\\'));
    return cut > 0 ? text.slice(0, cut) : text;
}

/// Two path parts joined by one separator.
export function joinPath(folder, name) {
    const base = String(folder).replace(/[\\/]+$/, '');
    return `${base}/${name}`;
}
