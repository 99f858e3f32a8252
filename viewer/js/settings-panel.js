// The settings panel: save folder, port, options and a few facts about the program.

import * as host from './host.js';

/// What closing the window does, kept among the free values of the settings file.
export function closeAction() {
    return host.getConfig('closeAction') || 'quit';
}

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

function render() {
    document.getElementById('save-folder').value = host.savePath();
    document.getElementById('port').value = host.getConfig('sPort') || '';
    const options = document.getElementById('options-form');
    options.isAnswer.checked = Number(host.getConfig('isAnswer')) !== 0;
    options.isMoreSaveDir.checked = Number(host.getConfig('isMoreSaveDir')) !== 0;
    options.closeAction.value = closeAction();
    const facts = document.getElementById('facts');
    facts.replaceChildren();
    for (const [label, value] of host.facts()) {
        const dt = document.createElement('dt');
        dt.textContent = label;
        const dd = document.createElement('dd');
        dd.textContent = value;
        facts.append(dt, dd);
    }
}

/// Fills the panel and wires its controls; onPortChange() runs after the port changed.
export function initSettingsPanel(onPortChange = () => {}) {
    render();
    document.getElementById('save-folder-form').addEventListener('submit', (event) => {
        event.preventDefault();
        const folder = event.target.folder.value.trim();
        if (!folder) {
            showMessage('保存目录不能为空');
            return;
        }
        host.setSavePath(folder);
        render();
        showMessage(`保存目录已改为 ${host.savePath()}`);
    });
    document.getElementById('port-form').addEventListener('submit', (event) => {
        event.preventDefault();
        const port = Number(event.target.port.value);
        if (!Number.isInteger(port) || port < 1 || port > 65535) {
            showMessage('端口必须是 1 到 65535 之间的整数');
            return;
        }
        host.setConfig('sPort', port);
        render();
        onPortChange();
        showMessage(`端口已改为 ${port}`);
    });
    document.getElementById('options-form').addEventListener('change', (event) => {
        const field = event.target;
        if (field.type === 'checkbox') {
            host.setConfig(field.name, field.checked ? 1 : 0);
        } else {
            host.setConfig(field.name, field.value);
        }
        showMessage('设置已保存');
    });
}

/// Brings the panel into view (tray menu "设置面板").
export function focusSettingsPanel() {
    document.querySelector('[data-tab="settings"]').click();
    document.getElementById('settings').scrollIntoView();
    document.getElementById('save-folder').focus();
}
