// The settings panel: save folder, port, options and a few facts about the program.

import * as host from './host.js';
import {kOnlySavedSetting} from './receive-consent.js';

/// What closing the window does, kept among the free values of the settings file.
export function closeAction() {
    return host.getConfig('closeAction') || 'quit';
}

// Switches kept among the free values of the settings file ("1" on, "0" off; off by default).
const kFreeSwitches = [kOnlySavedSetting, 'portMapping'];

// What the footer says after a switch changed.
const kSwitchTexts = {
    [kOnlySavedSetting]: ['只接收已保存同事的文件', '接收任何同事的文件'],
    portMapping: ['已在路由器上映射接收端口 (外网可连入)',
                  '不再映射接收端口 (已有的映射由路由器到期删除)'],
};

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

function render() {
    document.getElementById('save-folder').value = host.savePath();
    document.getElementById('port').value = host.getConfig('sPort') || '';
    const options = document.getElementById('options-form');
    options.isAnswer.checked = Number(host.getConfig('isAnswer')) !== 0;
    options.isMoreSaveDir.checked = Number(host.getConfig('isMoreSaveDir')) !== 0;
    for (const name of kFreeSwitches) {
        options[name].checked = ['1', '-1'].includes(String(host.getConfig(name)));
    }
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
        // The program checks the folder and creates it; a refused one keeps the old folder.
        const problem = host.changeSavePath(folder);
        if (problem) {
            showMessage(`保存目录未改: ${problem}`);
            return;
        }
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
        // Tried first: a port that cannot be opened is not saved and the server keeps its port.
        const problem = host.changePort(port);
        render();
        if (problem) {
            showMessage(`端口未改: ${problem}`);
            return;
        }
        onPortChange();
        showMessage(`端口已改为 ${port}`);
    });
    document.getElementById('options-form').addEventListener('change', (event) => {
        const field = event.target;
        if (kFreeSwitches.includes(field.name)) {
            host.setConfig(field.name, field.checked ? '1' : '0');
            showMessage(kSwitchTexts[field.name][field.checked ? 0 : 1]);
            if (field.name === 'portMapping' && field.checked) {
                onPortChange();  // the mapping is made when the server starts
            }
            return;
        }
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
