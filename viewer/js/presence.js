// The page's presence on the desktop: the tray icon with its tip and menu texts, the shortcut
// letters, blinking and a notice when something arrives while the window is away, and the
// settings for the letters and for hiding the tray icon.

import {selectConversation} from './colleagues-panel.js';
import {showTab} from './tabs.js';
import {baseName} from './format.js';

const kNoticeSeconds = 7;
const kLetterSettings = [
    // [setting, default letter, host member that (re)registers it]
    ['HotKey', 'Q', 'SetHotKey'],
    ['HotKeyCS', 'S', 'SetHotKeyCScreen'],
    ['HotKeyWB', 'B', 'SetHotKeyWB'],
];

let hostInfo = null;
let netLayer = null;
let tray = null;

function letterOf(setting, fallback) {
    const value = netLayer ? String(netLayer.GetConfig(setting) || '') : '';
    return value || fallback;
}

// The texts the program asks for before it shows the tray's tip and menu ({0} is the letter).
function trayText(position) {
    switch (position) {
        case undefined:
            return '泽维办公 (显示/隐藏: Ctrl+{0})';
        case 0:
            return '设置面板';
        case 1:
            return '显示窗口 (Ctrl+{0})';
        case 2:
            return '';  // no company network in this page: the entry goes away
        case 4:
            return '退出泽维办公';
        default:
            return undefined;
    }
}

// True when the user is not looking at the window (hidden, minimized or behind others).
function windowAway() {
    return hostInfo ? Number(hostInfo.GetExeState(4)) !== -1 : false;
}

// Blinks the tray icon and shows a notice whose click runs `open` after the window comes up.
function attention(text, open) {
    if (!netLayer || !windowAway()) {
        return;
    }
    if (tray) {
        tray.isTimer = true;
    }
    netLayer.ShowPop(0, '', '', open);
    netLayer.ShowPop(3, '', text, '', kNoticeSeconds);
}

function openConversation(conv) {
    showTab('lan');
    selectConversation(conv);
}

function openReceivedRow(row) {
    showTab('transfers');
    if (row.element) {
        row.element.scrollIntoView({block: 'nearest'});
        row.element.classList.add('highlight');
        setTimeout(() => row.element.classList.remove('highlight'), 3000);
    }
}

function renderSettings(form) {
    for (const [setting, fallback] of kLetterSettings) {
        form.elements[setting].value = letterOf(setting, fallback);
    }
    form.elements.ishidetray.checked = ['1', '-1'].includes(String(netLayer.GetConfig('ishidetray')));
}

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

function initSettings() {
    const form = document.getElementById('presence-form');
    if (!form || !netLayer) {
        return;
    }
    renderSettings(form);
    form.addEventListener('change', (event) => {
        const field = event.target;
        if (field.name === 'ishidetray') {
            netLayer.SetConfig('ishidetray', field.checked ? '1' : '0');
            if (tray) {
                tray.Visible = !field.checked;
            }
            showMessage(field.checked ? '托盘图标已隐藏' : '托盘图标已显示');
            return;
        }
        const entry = kLetterSettings.find(([setting]) => setting === field.name);
        if (!entry) {
            return;
        }
        const [setting, fallback, member] = entry;
        const letter = field.value.trim().slice(0, 1).toUpperCase();
        if (!/^[A-Z0-9]$/.test(letter)) {
            showMessage('快捷键请用一个字母或数字');
            renderSettings(form);
            return;
        }
        const old = letterOf(setting, fallback);
        const registered = hostInfo[member](letter, old);
        netLayer.SetConfig(setting, letter);
        renderSettings(form);
        showMessage(registered ? `快捷键已改为 ${letter}` : `快捷键 ${letter} 已被其他程序占用`);
    });
}

/// Creates the tray icon and wires notices, the tray texts and the settings.
export function initPresence() {
    const external = window.external;
    if (!external || typeof external.GO !== 'function') {
        return;
    }
    hostInfo = external;
    netLayer = external.GO(2);
    tray = external.GO(1);
    window.zvPage.on('tray-text', trayText);
    document.addEventListener('zv:message', ({detail}) => {
        attention(`${detail.peer}: ${detail.text}`, () => openConversation(detail.conv));
    });
    document.addEventListener('zv:transfer', ({detail: {row, change}}) => {
        if (change === 'added' && row.kind === 'receive') {
            attention(`收到文件 ${baseName(row.state.savePath || row.state.path)}`,
                      () => openReceivedRow(row));
        }
    });
    document.addEventListener('zv:ask-receive', ({detail}) => {
        attention(detail.text, () => showTab('lan'));
    });
    initSettings();
}
