// The page of zv: wires the program's callbacks (callbacks.js) to the panels and starts the
// receive server.

import * as host from './host.js';
import {addActivity, describeDrop, setDragOver} from './activity.js';
import * as colleagues from './colleague-store.js';
import {initColleaguesPanel, select as selectColleague} from './colleagues-panel.js';
import {initConversationPanel, offerText, sendFilesTo, sendToSelected, splitPaths} from
    './conversation-panel.js';
import {addCandidates, initConversations} from './conversations.js';
import {initTimeline} from './timeline-view.js';
import {initCardPanel, renderCard} from './card-panel.js';
import {followServer, initDiscoveryPanel} from './discovery-panel.js';
import {colleagueOfCode, handedPaths, startSendMenu} from './send-menu.js';
import {initIdentityPanel} from './identity-panel.js';
import {initScreenshot} from './screenshot.js';
import {initPresence} from './presence.js';
import {startReceiveServer} from './receive-server.js';
import {closeAction, focusSettingsPanel, initSettingsPanel} from './settings-panel.js';
import {initTabs, showTab} from './tabs.js';
import {initToolbox} from './toolbox.js';
import {initTransfers} from './transfers.js';
import {initUpdatePanel} from './update-panel.js';
import {initOfficeServerSetting} from './office-server-setting.js';
import {baseName, parseResult} from './format.js';

const {on} = window.zvPage;

function restartServer() {
    const {listening, port} = startReceiveServer();
    const state = document.getElementById('server-state');
    const why = listening ? '' : host.listenError() || `端口 ${port} 无法接收`;
    state.textContent = listening ? `接收端口 ${port}` : why;
    state.classList.toggle('down', !listening);
    addActivity(listening ? `接收服务已启动, 端口 ${port}` : `接收服务未能启动: ${why}`);
    followServer(listening, port);
}

on('dragover', () => {
    setDragOver(true);
    return true;
});
on('dragleave', () => setDragOver(false));
on('drop', (drop) => {
    setDragOver(false);
    addActivity(describeDrop(drop));
    showTab('lan');
    if (drop.kind === 1) {
        sendToSelected(splitPaths(drop.text));
    } else {
        offerText(drop.text);
    }
});
on('send-file', ({code, text}) => {
    const paths = handedPaths(text);
    addActivity(`从文件管理器发送: ${paths.join(', ')}`);
    showTab('lan');
    if (paths.length === 0) {
        return;
    }
    // A colleague's entry sends at once; the default entry leaves the choice to the user.
    const colleague = colleagueOfCode(code, colleagues.list());
    if (colleague) {
        selectColleague(colleague.id);
        sendFilesTo([colleague], paths);  // this colleague only, whoever else is ticked
    } else {
        document.getElementById('file-form').elements.path.value = paths.join('|');
        document.getElementById('message').textContent = '请选择同事, 然后点发送';
    }
});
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

document.addEventListener('zv:message', ({detail}) => {
    addActivity(`${detail.peer} 发来消息`);
});
// The history loads in the background; what arrives meanwhile joins it. Programs found on the
// LAN help tell who sent a message.
addCandidates(host.discoveredList);
initConversations();
document.addEventListener('zv:transfer', ({detail: {row, change}}) => {
    if (change === 'added' && row.kind === 'receive') {
        addActivity(`开始接收 ${baseName(row.state.savePath)}`);
    } else if (change === 'finished') {
        const result = row.relay ? {ok: row.state.error === 0, message: row.state.result}
            : parseResult(row.state.result);
        const name = baseName(row.kind === 'send' ? row.state.path : row.state.savePath);
        const what = row.kind === 'send' ? `发送 ${name}` : `接收 ${name}`;
        const outcome = `${what}: ${result.ok ? '完成' : result.message}`;
        addActivity(outcome);
        // A finished send replaces the "sending" line under the conversation, which would
        // otherwise stay after the file has gone.
        if (row.kind === 'send') {
            document.getElementById('message').textContent = outcome;
        }
    }
});

document.getElementById('version').textContent = host.version() ? `版本 ${host.version()}` : '';
initTabs();
initIdentityPanel(() => {
    restartServer();
    renderCard();
});
initSettingsPanel(restartServer);
if (host.isHosted()) {
    restartServer();
} else {
    document.getElementById('message').textContent = '未在泽维办公程序中运行';
}
initColleaguesPanel();
initTimeline();
initDiscoveryPanel();
initConversationPanel();
initCardPanel();
initScreenshot();
initToolbox();
initTransfers();
initPresence();
initOfficeServerSetting();
initUpdatePanel();
startSendMenu();
