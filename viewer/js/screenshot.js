// The screen tool from the conversation: a button that lets the user cut out a part of the
// screen and sends the picture to the chosen colleague, and pasting copied files into the file
// field.

import {sendToSelected, splitPaths} from './conversation-panel.js';

function hostInfo() {
    const external = window.external;
    return external && typeof external.CapScreen === 'function' ? external : null;
}

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

/// Runs the screen tool (the window hides meanwhile) and sends the picture it left on the
/// clipboard; false when there was none.
export function takeScreenshot() {
    const host = hostInfo();
    if (!host) {
        return false;
    }
    host.CapScreen(1);
    const file = host.GetClipBoardBitMapFilename();
    if (!file) {
        showMessage('没有截取到图片');
        return false;
    }
    return sendToSelected([file]);
}

/// The files copied in a file manager, or [] when the clipboard holds none.
export function clipboardFiles() {
    const host = hostInfo();
    return host ? splitPaths(host.GetClipBoardFile()) : [];
}

/// Adds the button to the file row and takes over pasting files into the file field.
export function initScreenshot() {
    const form = document.getElementById('file-form');
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'screenshot';
    button.className = 'secondary';
    button.textContent = '截图';
    button.title = '截取屏幕的一部分发送给当前同事';
    button.disabled = form.elements.path.disabled;
    button.addEventListener('click', takeScreenshot);
    form.appendChild(button);
    form.elements.path.addEventListener('paste', (event) => {
        const files = clipboardFiles();
        if (files.length > 0) {
            event.preventDefault();
            event.target.value = files.join('|');
        }
    });
}
