// The file toolbox on the page: a file chooser and a folder sender next to the file field,
// "open" and "show in folder" on every received file, and the free space of the save folder
// in the settings.

import * as host from './host.js';
import {sendToSelected} from './conversation-panel.js';
import {formatSize, parseResult} from './format.js';
import {listedFiles} from './folder-paths.js';

export {listedFiles};

let netLayer;

function files() {
    if (netLayer === undefined) {
        const external = window.external;
        netLayer = host.isHosted() ? external.GO(2) : null;
    }
    return netLayer;
}

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

function chooseFiles() {
    const n = files();
    if (!n) {
        return;
    }
    const chosen = String(n.OpenDialog() || '');
    if (chosen !== '') {
        sendToSelected(chosen.split('|'));
    }
}

function sendFolder() {
    const n = files();
    if (!n) {
        return;
    }
    const folder = String(n.OpenDialog('dir') || '');
    if (folder !== '') {
        sendToSelected([folder]);  // sent as its files; the user is told how it arrives
    }
}

function addFileButtons() {
    const form = document.getElementById('file-form');
    const choose = document.createElement('button');
    choose.type = 'button';
    choose.id = 'choose-files';
    choose.className = 'secondary';
    choose.textContent = '选择文件';
    choose.addEventListener('click', chooseFiles);
    const folder = document.createElement('button');
    folder.type = 'button';
    folder.id = 'send-folder';
    folder.className = 'secondary';
    folder.textContent = '发送文件夹';
    folder.addEventListener('click', sendFolder);
    form.append(choose, folder);
}

// "open" and "show in folder" on a received file's row.
function addReceivedButtons(row) {
    const actions = document.createElement('div');
    actions.className = 'line actions';
    const open = document.createElement('button');
    open.type = 'button';
    open.className = 'small open';
    open.textContent = '打开';
    open.addEventListener('click', () => files() && files().ShellOpenFile(row.state.savePath));
    const show = document.createElement('button');
    show.type = 'button';
    show.className = 'small secondary show-in-folder';
    show.textContent = '打开所在文件夹';
    show.addEventListener('click', () => files() && files().OrientationFile(row.state.savePath));
    actions.append(open, show);
    row.element.append(actions);
    open.disabled = !row.state.over;
}

/// Shows the free space of the save folder in the settings.
export function renderFreeSpace() {
    let line = document.getElementById('free-space');
    if (!line) {
        line = document.createElement('p');
        line.id = 'free-space';
        line.className = 'hint';
        document.getElementById('save-folder-form').append(line);
    }
    const n = files();
    if (!n) {
        line.textContent = '';
        return;
    }
    const folder = host.savePath();
    const free = Number(n.GetDiskFree(folder));
    const total = Number(n.GetDiskTotal(folder));
    line.textContent = total > 0 ? `可用空间 ${formatSize(free)} / 共 ${formatSize(total)}`
        : '保存目录所在的磁盘无法读取';
}

/// Wires the toolbox into the panels.
export function initToolbox() {
    addFileButtons();
    renderFreeSpace();
    // After the settings panel has changed the folder.
    document.getElementById('save-folder-form').addEventListener('submit', () => {
        setTimeout(renderFreeSpace, 0);
    });
    document.addEventListener('zv:transfer', ({detail: {row, change}}) => {
        if (row.kind !== 'receive') {
            return;
        }
        if (change === 'added') {
            addReceivedButtons(row);
        } else if (change === 'finished') {
            const open = row.element.querySelector('.open');
            if (open) {
                open.disabled = !parseResult(row.state.result).ok;
            }
        }
    });
}
