// The update check in the settings tab: asks the update server (the office server when one is
// set), shows the program's status texts and the download's progress, and lets the user
// download and install a version that waits for them.

import * as host from './host.js';
import {updateCheckUrl} from './office-server.js';

const kPollMs = 500;
let timer = null;

// "-1<text>" when finished, else "<percent or code> % <text>".
export function parseReport(report) {
    const text = String(report || '');
    if (text === '') {
        return null;
    }
    const mark = text.indexOf(' % ');
    if (mark < 0) {
        return {code: -1, text: text.startsWith('-1') ? text.slice(2) : text};
    }
    return {code: Number(text.slice(0, mark)), text: text.slice(mark + 3)};
}

function render(state) {
    const status = document.getElementById('update-status');
    const bar = document.getElementById('update-progress');
    const install = document.getElementById('update-install');
    status.textContent = state ? state.text : '';
    const downloading = state !== null && state.code >= 0;
    bar.hidden = !downloading;
    bar.value = downloading ? state.code : 0;
    install.hidden = !(state && (state.code === -3 || state.code === -6));
    install.textContent = state && state.code === -6 ? '安装' : '下载并安装';
    install.dataset.code = state ? String(state.code) : '';
}

function poll() {
    const state = parseReport(host.update('-1'));
    render(state);
    // Finished, failed, waiting for the user, or handed to the installer: stop asking (a code
    // left from an earlier check stays until the new one has an answer).
    const asking = state !== null && state.text.startsWith('正在查询');
    if (state && !asking && [-1, -2, -3, -5, -6].includes(state.code)) {
        stop();
    }
}

function stop() {
    if (timer !== null) {
        clearInterval(timer);
        timer = null;
    }
}

function start() {
    stop();
    timer = setInterval(poll, kPollMs);
}

/// Wires the update section of the settings tab.
export function initUpdatePanel() {
    if (!host.isHosted()) {
        return;
    }
    document.getElementById('update-check').addEventListener('click', () => {
        const first = host.update(host.version(), updateCheckUrl());
        render({code: 0, text: String(first || '正在查询新版本信息..')});
        document.getElementById('update-progress').hidden = true;
        start();
    });
    document.getElementById('update-install').addEventListener('click', (event) => {
        const code = event.target.dataset.code;
        host.update(code === '-6' ? '-2' : '-3');
        start();
    });
    poll();
}
