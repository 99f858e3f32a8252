// Folders among paths to send: the LAN protocol carries single files, so a folder goes as the
// files in it (and in its subfolders), which the colleague receives side by side in one folder.
// Pure: the file system is asked through the given {isDir(path), list(path)} (list returns the
// file paths, or null when the folder holds too many).

/// {files, folders: [{path, count}], tooBig: [path], empty: [path]} for a list of paths.
export function expandFolders(paths, fileSystem) {
    const out = {files: [], folders: [], tooBig: [], empty: []};
    for (const path of paths) {
        if (!fileSystem.isDir(path)) {
            out.files.push(path);
            continue;
        }
        const listed = fileSystem.list(path);
        if (listed === null) {
            out.tooBig.push(path);
        } else if (listed.length === 0) {
            out.empty.push(path);
        } else {
            out.files.push(...listed);
            out.folders.push({path, count: listed.length});
        }
    }
    return out;
}

/// What the user is told about folders sent as their files ('' when no folder was sent).
export function folderNotice({folders, tooBig, empty}, limit) {
    const parts = folders.map(({path, count}) =>
        `文件夹 ${path} 将以其中的 ${count} 个文件发送, 对方收到的是单个文件 (不保留子文件夹)`);
    for (const path of tooBig) {
        parts.push(`文件夹 ${path} 中的文件超过 ${limit} 个, 未发送, 请分批发送`);
    }
    for (const path of empty) {
        parts.push(`文件夹 ${path} 中没有文件`);
    }
    return parts.join('; ');
}

/// The file paths of a flat folder listing ({"f":["path",...],"n":...}); [] when empty.
export function listedFiles(listing) {
    const text = String(listing || '');
    const start = text.indexOf('{"f":[');
    const end = text.lastIndexOf('],"n":"');
    if (start !== 0 || end < 0) {
        return [];
    }
    return JSON.parse(text.slice(5, end + 1));
}
