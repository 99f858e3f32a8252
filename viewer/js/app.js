// The page of zv: wires the program's callbacks (callbacks.js) to the panels.

import * as host from './host.js';
import {addActivity, describeDrop, setDragOver} from './activity.js';
import {closeAction, focusSettingsPanel, initSettingsPanel} from './settings-panel.js';

const {on} = window.zvPage;

on('dragover', () => {
    setDragOver(true);
    return true;
});
on('dragleave', () => setDragOver(false));
on('drop', (drop) => {
    setDragOver(false);
    addActivity(describeDrop(drop));
});
on('send-file', ({code, text}) => addActivity(`发送菜单 ${code}: ${text}`));
on('tray-settings', focusSettingsPanel);
on('tray-logout', () => addActivity('退出公司网'));
on('quit', ({fromClose}) => {
    const action = closeAction();
    if (fromClose && action === 'hide') {
        return -1;  // hide the window; the tray icon and the program stay
    }
    if (action === 'ask') {
        return '确定要退出泽维办公吗?';
    }
    return true;
});

document.getElementById('version').textContent = host.version() ? `版本 ${host.version()}` : '';
initSettingsPanel();
if (!host.isHosted()) {
    document.getElementById('message').textContent = '未在泽维办公程序中运行';
}
