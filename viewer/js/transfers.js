// The transfers: files being sent and files received, with live progress, speed, the result,
// cancel for sends, and the folder each received file went to. The program keeps a record of
// every transfer; the page polls the record's transfer object (IConnection) and learns of
// newly received files from the program's queue.

import * as host from './host.js';
import * as colleagues from './colleague-store.js';
import {sendFile} from './lan.js';
import * as office from './office-server.js';
import {baseName, folderOf, formatSize, formatSpeed, parseResult, timeOfDay} from './format.js';

const kPollMs = 300;
// LAN sends running at once to one colleague; the rest wait their turn in the list. A receiver
// serves a bounded number of connections per address, and a few streams fill the link anyway.
const kParallelSendsPerColleague = 4;

const rows = [];
let timer = null;

// What the page shows of a send that waits for its turn.
function queuedState(path) {
    return {path, savePath: '', size: 0, done: 0, percent: 0, speed: 0, over: false, error: 0,
            result: '', endTime: '', address: '', hostName: ''};
}

// What the page reads of one record.
function readState(connection) {
    return {
        path: String(connection.FileTitle || ''),
        savePath: String(connection.FileSavePath || ''),
        size: Number(connection.FileSize) || 0,
        done: Number(connection.CompleteSize) || 0,
        percent: Number(connection.Percent) || 0,
        speed: Number(connection.Speed) || 0,
        over: Number(connection.isOver) !== 0,
        error: Number(connection.isError) || 0,
        result: String(connection.sError || ''),
        endTime: String(connection.EndTime || ''),
        address: String(connection.IPAddress || ''),
        hostName: String(connection.HostName || ''),
    };
}

function announce(row, change) {
    document.dispatchEvent(new CustomEvent('zv:transfer', {detail: {row, change}}));
}

function senderOf(state) {
    const match = /si:(-?\d+)/.exec(state.hostName);
    const known = match ? colleagues.list().find((c) => c.id === match[1]) : null;
    if (known) {
        return known.name;
    }
    return state.address || '未知';
}

function statusText(row) {
    const s = row.state;
    if (!s.over) {
        if (row.queued) {
            return '排队中';
        }
        if (row.stopping) {
            return '正在取消...';
        }
        // Every byte is on its way but the receiver has not answered: it may be asking its user.
        if (row.kind === 'send' && !row.relay && s.size > 0 && s.done >= s.size) {
            return '等待对方接收';
        }
        return s.done > 0 || s.speed > 1 ? `${s.percent.toFixed(1)}%` : '等待中';
    }
    const result = resultOf(row);
    if (result.ok) {
        return row.kind === 'send' ? '已送达' : '已接收';
    }
    return result.message || '失败';
}

// A LAN send's result text starts with its status digit; a transfer through the office server
// keeps the status in the error state and only the message in the text.
function resultOf(row) {
    if (row.relay) {
        return {ok: row.state.error === 0, message: row.state.result};
    }
    return parseResult(row.state.result);
}

function render(row) {
    const s = row.state;
    const el = row.element;
    el.classList.toggle('over', s.over);
    el.classList.toggle('failed', s.over && !resultOf(row).ok);
    el.querySelector('.name').textContent = baseName(row.kind === 'send' ? s.path : s.savePath);
    el.querySelector('.peer').textContent =
        row.kind === 'send' ? `发给 ${row.peer}` : `来自 ${senderOf(s)}`;
    el.querySelector('progress').value = s.over && resultOf(row).ok ? 100 : s.percent;
    const speed = s.over ? '' : formatSpeed(s.speed);
    el.querySelector('.detail').textContent =
        `${formatSize(s.done)} / ${formatSize(s.size)}${speed ? ' · ' + speed : ''}`;
    el.querySelector('.state').textContent = statusText(row);
    el.querySelector('.cancel').hidden = row.kind !== 'send' || s.over;
    const folder = el.querySelector('.folder');
    folder.hidden = row.kind !== 'receive';
    folder.textContent = row.kind === 'receive' ? `保存在 ${folderOf(s.savePath)}` : '';
}

function makeElement(row) {
    const li = document.createElement('li');
    li.className = `transfer ${row.kind}`;
    li.innerHTML = '<div class="line"><span class="name"></span><span class="peer"></span>' +
        '<span class="time"></span></div><progress max="100" value="0"></progress>' +
        '<div class="line"><span class="detail"></span><span class="state"></span>' +
        '<button type="button" class="cancel">取消</button></div><div class="folder"></div>';
    li.querySelector('.time').textContent = timeOfDay();
    li.querySelector('.cancel').addEventListener('click', () => cancel(row));
    return li;
}

function addRow(row) {
    row.state = row.queued ? queuedState(row.path) : readState(row.connection);
    row.element = makeElement(row);
    rows.push(row);
    document.getElementById(row.kind === 'send' ? 'send-list' : 'receive-list')
        .prepend(row.element);
    render(row);
    updateBadge();
    announce(row, 'added');
    // A send that ended at once is finished by the next poll, so a batch of sends always
    // starts the same number at once however fast the first ones are.
    if (row.state.over && row.kind !== 'send') {
        finish(row);
    }
}

function finish(row) {
    row.finished = true;
    updateBadge();
    announce(row, 'finished');
}

function updateBadge() {
    const active = rows.filter((r) => !r.finished).length;
    document.getElementById('transfer-badge').textContent = active > 0 ? String(active) : '';
}

// One poll: take in newly received files, then refresh every unfinished transfer.
function poll() {
    for (let id = host.nextReceivedId(); id >= 0; id = host.nextReceivedId()) {
        const connection = host.transferById(id);
        if (connection) {
            addRow({kind: 'receive', connection, id, peer: ''});
        }
    }
    startQueuedSends();
    for (const row of rows) {
        if (row.finished || row.queued) {
            continue;
        }
        row.state = readState(row.connection);
        render(row);
        if (row.state.over) {
            finish(row);
        } else {
            announce(row, 'progress');
        }
    }
}

function runningSendsTo(colleagueId) {
    return rows.filter((r) => r.kind === 'send' && !r.relay && !r.queued && !r.finished &&
        r.colleagueId === colleagueId).length;
}

// Starts one LAN send of a row; false when the file is not there.
function startSend(row) {
    const sent = sendFile(row.colleague, row.path);
    if (!sent) {
        return false;
    }
    row.connection = sent.connection;
    row.messageId = sent.messageId;
    row.queued = false;
    return true;
}

// Starts the waiting sends, oldest first, as far as each colleague has room.
function startQueuedSends() {
    for (const row of rows) {
        if (!row.queued || runningSendsTo(row.colleagueId) >= kParallelSendsPerColleague) {
            continue;
        }
        if (startSend(row)) {
            row.state = readState(row.connection);
        } else {
            row.queued = false;
            row.state = {...row.state, over: true, result: '0\r\n找不到文件'};
            finish(row);
        }
        render(row);
    }
}

/// Sends files to a colleague: one transfer per path, through the office server when the
/// colleague is offline and a server is set; at most a few LAN sends to one colleague run at
/// once and the others wait in the list. Returns {started, missing}.
export function sendFiles(colleague, paths, presence = '') {
    const started = [];
    const missing = [];
    const relay = office.relays(presence);
    for (const path of paths) {
        if (relay) {
            const connection = office.sendFile(colleague, path);
            if (!connection) {
                missing.push(path);
                continue;
            }
            const row = {kind: 'send', connection, relay: true, peer: `${colleague.name} (经服务器)`,
                         colleagueId: colleague.id};
            addRow(row);
            started.push(row);
            continue;
        }
        const row = {kind: 'send', connection: null, queued: true, path, colleague,
                     peer: colleague.name, colleagueId: colleague.id};
        if (runningSendsTo(colleague.id) < kParallelSendsPerColleague && !startSend(row)) {
            missing.push(path);
            continue;
        }
        addRow(row);
        started.push(row);
    }
    return {started, missing};
}

/// Cancels a send that is still running.
export function cancel(row) {
    if (row.kind !== 'send' || row.finished) {
        return;
    }
    if (row.queued) {
        row.queued = false;
        row.state = {...row.state, over: true, result: '0\r\n您已取消'};
        render(row);
        finish(row);
        return;
    }
    row.stopping = true;
    row.connection.Stop();
    poll();
}

/// Every transfer so far, oldest first.
export function all() {
    return rows.slice();
}

/// Starts watching the transfers.
export function initTransfers() {
    if (timer === null && host.isHosted()) {
        timer = setInterval(poll, kPollMs);
    }
}
