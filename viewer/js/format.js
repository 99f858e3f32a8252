// Texts the panels show: sizes, speeds, times and the transfer result texts. Times are always
// 24-hour, in one form: "14:03:27", with the date before it ("2026-12-13 14:03:27") when it is
// not today.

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

const two = (n) => String(n).padStart(2, '0');

/// The time of day, "14:03:27" (24-hour, local time).
export function timeOfDay(date = new Date()) {
    const d = date instanceof Date ? date : new Date(date);
    return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

/// The date, "2026-12-13" (local time).
export function dayOf(date = new Date()) {
    const d = date instanceof Date ? date : new Date(date);
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

/// A moment as the timeline shows it: the time of day when it is today, else date and time.
export function whenText(time, now = new Date()) {
    const d = new Date(time);
    return dayOf(d) === dayOf(now) ? timeOfDay(d) : `${dayOf(d)} ${timeOfDay(d)}`;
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

/// Paths of a file list as the program hands them over: separated by "|" (or line ends).
export function splitPaths(text) {
    return String(text).split(/[|\r\n]+/).map((p) => p.trim()).filter((p) => p !== '');
}
