// The conversation panel: the timeline of the chosen colleague (or of an unknown sender), a
// probe button with the answer, "清空记录", the message field and the file field (several
// paths separated by "|"); files dropped on the page go the same way. Colleagues ticked in the
// list all get what is sent, each in their own conversation and transfer rows.

import * as panel from './colleagues-panel.js';
import * as conversations from './conversations.js';
import * as messages from './messages.js';
import * as transfers from './transfers.js';
import {joinHostPort} from './address.js';
import {splitPaths} from './format.js';
import {renderTimeline} from './timeline-view.js';
import * as host from './host.js';
import {expandFolders, folderNotice, listedFiles} from './folder-paths.js';

// A folder of more entries than this is not sent in one go.
const kFolderLimit = 5000;

export {splitPaths};

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

/// Whom a send goes to now: the ticked colleagues, else the chosen one.
export function targets() {
    const picked = panel.pickedColleagues();
    if (picked.length > 0) {
        return picked;
    }
    const colleague = panel.selected();
    return colleague ? [colleague] : [];
}

function render(colleague) {
    const key = conversations.shown();
    let title = '选择一位同事';
    if (colleague) {
        title = `${colleague.name} (${joinHostPort(colleague.address, colleague.port)})`;
    } else if (key) {
        title = panel.unknownName(key);
    }
    document.getElementById('peer-title').textContent = title;
    document.getElementById('peer-presence').textContent =
        colleague ? panel.presenceText(panel.presenceOf(colleague.id)) : '';
    document.getElementById('peer-presence').dataset.presence =
        colleague ? panel.presenceOf(colleague.id) : '';
    document.getElementById('probe').disabled = !colleague;
    document.getElementById('clear-history').disabled = !key;
    const to = targets();
    for (const id of ['message-form', 'file-form']) {
        for (const control of document.getElementById(id).elements) {
            control.disabled = to.length === 0;
        }
    }
    const line = document.getElementById('send-targets');
    line.hidden = to.length < 2;
    line.textContent = to.length < 2 ? ''
        : `将一起发送给 ${to.length} 位同事: ${to.map((c) => c.name).join(', ')}`;
    renderTimeline();
}

/// Sends files to the chosen colleague (or every ticked one); false when nobody is chosen.
export function sendToSelected(paths) {
    const to = targets();
    if (to.length === 0) {
        document.getElementById('file-form').elements.path.value = paths.join('|');
        showMessage('请先选择接收文件的同事');
        return false;
    }
    sendFilesTo(to, paths);
    return true;
}

/// Sends files (a folder as its files) to each of these colleagues and tells the user.
export function sendFilesTo(to, paths) {
    const expanded = expandFolders(paths, host.folderFileSystem(kFolderLimit, listedFiles));
    const notice = folderNotice(expanded, kFolderLimit);
    if (expanded.files.length === 0) {
        showMessage(notice || '没有可发送的文件');
        return;
    }
    const texts = [];
    const notFound = new Set();
    for (const colleague of to) {
        const presence = panel.presenceOf(colleague.id);
        const {started, missing} = transfers.sendFiles(colleague, expanded.files, presence);
        missing.forEach((path) => notFound.add(path));
        if (started.length > 0) {
            texts.push(started.some((row) => row.relay)
                ? `${colleague.name} 不在线, 经公司服务器发送 ${started.length} 个文件`
                : `正在发送 ${started.length} 个文件给 ${colleague.name}`);
        }
    }
    const missingText = notFound.size > 0 ? `找不到文件: ${[...notFound].join(', ')}` : '';
    showMessage([missingText, notice, ...texts].filter((t) => t !== '').join('; '));
}

/// Puts a text into the message field.
export function offerText(text) {
    const field = document.getElementById('message-form').elements.text;
    field.value = text;
    field.focus();
}

/// Wires the panel to the colleague choice.
export function initConversationPanel() {
    panel.onSelect(render);
    render(panel.selected());
    conversations.onChange((change) => {
        if (change === 'loaded') {
            render(panel.selected());
        }
    });
    document.getElementById('probe').addEventListener('click', () => {
        const colleague = panel.selected();
        if (colleague) {
            panel.probeOne(colleague);
        }
    });
    document.getElementById('clear-history').addEventListener('click', () => {
        const key = conversations.shown();
        if (key && window.confirm(`清空与 ${document.getElementById('peer-title').textContent}` +
                                  ' 的全部记录?')) {
            conversations.clear(key);
            showMessage('记录已清空');
        }
    });
    document.getElementById('message-form').addEventListener('submit', (event) => {
        event.preventDefault();
        const field = event.target.elements.text;
        const text = field.value;
        const to = targets();
        if (to.length === 0 || text.trim() === '') {
            return;
        }
        for (const colleague of to) {
            messages.send(colleague, text);
        }
        field.value = '';
    });
    document.getElementById('file-form').addEventListener('submit', (event) => {
        event.preventDefault();
        const field = event.target.elements.path;
        const paths = splitPaths(field.value);
        if (paths.length > 0 && sendToSelected(paths)) {
            field.value = '';
        }
    });
}
