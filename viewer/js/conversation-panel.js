// The conversation panel: what goes to the chosen colleague. A probe button with the answer,
// the message field, and the file field (several paths separated by "|"); files dropped on
// the page go the same way.

import * as panel from './colleagues-panel.js';
import * as messages from './messages.js';
import * as transfers from './transfers.js';

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

function render(colleague) {
    document.getElementById('peer-title').textContent =
        colleague ? `${colleague.name} (${colleague.address}:${colleague.port})` : '选择一位同事';
    document.getElementById('peer-presence').textContent =
        colleague ? panel.presenceText(panel.presenceOf(colleague.id)) : '';
    document.getElementById('peer-presence').dataset.presence =
        colleague ? panel.presenceOf(colleague.id) : '';
    for (const id of ['probe', 'message-form', 'file-form']) {
        const el = document.getElementById(id);
        const controls = el.tagName === 'FORM' ? el.elements : [el];
        for (const control of controls) {
            control.disabled = !colleague;
        }
    }
}

/// Paths of a file list as the program hands them over: separated by "|" (or line ends).
export function splitPaths(text) {
    return String(text).split(/[|\r\n]+/).map((p) => p.trim()).filter((p) => p !== '');
}

/// Sends files to the chosen colleague; false when nobody is chosen.
export function sendToSelected(paths) {
    const colleague = panel.selected();
    if (!colleague) {
        document.getElementById('file-form').elements.path.value = paths.join('|');
        showMessage('请先选择接收文件的同事');
        return false;
    }
    const presence = panel.presenceOf(colleague.id);
    const {started, missing} = transfers.sendFiles(colleague, paths, presence);
    if (missing.length > 0) {
        showMessage(`找不到文件: ${missing.join(', ')}`);
    } else if (started.some((row) => row.relay)) {
        showMessage(`${colleague.name} 不在线, 正在通过公司服务器发送 ${started.length} 个文件`);
    } else {
        showMessage(`正在发送 ${started.length} 个文件给 ${colleague.name}`);
    }
    return true;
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
    document.getElementById('probe').addEventListener('click', () => {
        const colleague = panel.selected();
        if (colleague) {
            panel.probeOne(colleague);
        }
    });
    document.getElementById('message-form').addEventListener('submit', (event) => {
        event.preventDefault();
        const colleague = panel.selected();
        const field = event.target.elements.text;
        const text = field.value;
        if (!colleague || text.trim() === '') {
            return;
        }
        messages.send(colleague, text);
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
