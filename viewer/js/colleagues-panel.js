// The colleagues panel: the list with each colleague's presence, the form that adds, edits
// and removes colleagues, and the current choice (whom messages and files go to).
//
// Presence: a colleague is probed when first chosen, every minute in the background, after
// every failed send to them and when their address or port is edited (which also drops what
// was known). A probe shows as "检测中" unless it is a periodic one about a known state.
// The state is offered to other modules as the document event `zv:presence` {id, state,
// address, port, origin: 'colleagues'}; the same event from discovery (origin 'discovery')
// is taken in for the colleague at that address and port.

import * as store from './colleague-store.js';
import * as conversations from './conversations.js';
import {addressOfKey, colleagueKey, idOfKey} from './conversation-keys.js';
import {probe} from './lan.js';
import {joinHostPort} from './address.js';
import {ProbeScheduler, probeKey} from './probe-scheduler.js';

const kProbeEveryMs = 60000;
const kOrigin = 'colleagues';
const kPresenceTexts = {
    online: '在线',
    'wrong-user': '地址上是其他用户',
    offline: '不在线',
    probing: '检测中',
};

const presence = new Map();  // user id -> {state, key}: the last answer and whom it was about
const scheduler = new ProbeScheduler(probe, (colleague, state) => {
    shownProbes.delete(probeKey(colleague));
    setPresence(colleague, state);
    doneWaiters(colleague, state);
}, {parallel: 3, gapMs: 2000});
const waiters = new Map();   // probe key -> callbacks waiting for its answer
// Keys of the probes shown as "检测中": those asked for by the user, a failed send or an
// edit. The periodic ones run quietly and the last answer stays in view meanwhile.
const shownProbes = new Set();
let selectedId = '';
let editingIndex = -1;
const selectListeners = [];
const picked = new Set();  // user ids chosen for sending to several at once

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

// The unread count of a conversation as a badge ('' when none).
function badge(li, count) {
    const b = li.querySelector('.unread');
    b.textContent = count > 0 ? String(count) : '';
    b.hidden = count === 0;
}

function render() {
    const list = document.getElementById('colleague-list');
    list.replaceChildren();
    const all = store.list();
    const unread = conversations.unread();
    const shown = conversations.shown();
    all.forEach((c, index) => {
        const li = document.createElement('li');
        li.className = 'colleague';
        li.classList.toggle('selected', colleagueKey(c.id) === shown);
        li.dataset.id = c.id;
        li.dataset.presence = presenceOf(c.id);
        li.innerHTML = '<input type="checkbox" class="pick" title="选中多位同事可一起发送">' +
            '<span class="dot"></span><span class="name"></span><span class="unread"></span>' +
            '<span class="where"></span><button type="button" class="edit">编辑</button>';
        li.querySelector('.name').textContent = c.name;
        li.querySelector('.where').textContent = joinHostPort(c.address, c.port);
        badge(li, unread.get(colleagueKey(c.id)) || 0);
        li.title = `编号 ${c.id} · ${presenceText(presenceOf(c.id))}`;
        li.addEventListener('click', () => select(c.id));
        const pick = li.querySelector('.pick');
        pick.checked = picked.has(c.id);
        pick.addEventListener('click', (event) => event.stopPropagation());
        pick.addEventListener('change', () => {
            if (pick.checked) {
                picked.add(c.id);
            } else {
                picked.delete(c.id);
            }
            tellSelect();
        });
        li.querySelector('.edit').addEventListener('click', (event) => {
            event.stopPropagation();
            openForm(index);
        });
        list.append(li);
    });
    // Conversations with senders that are not in the list: shown, never guessed.
    const saved = new Set(all.map((c) => colleagueKey(c.id)));
    for (const key of conversations.keys().filter((k) => !saved.has(k))) {
        const li = document.createElement('li');
        li.className = 'colleague unknown';
        li.classList.toggle('selected', key === shown);
        li.dataset.conv = key;
        li.innerHTML = '<span class="dot"></span><span class="name"></span>' +
            '<span class="unread"></span><span class="where"></span>';
        li.querySelector('.name').textContent = unknownName(key);
        badge(li, unread.get(key) || 0);
        li.addEventListener('click', () => selectConversation(key));
        list.append(li);
    }
    document.getElementById('colleague-empty').hidden = list.children.length > 0;
}

/// The name of a conversation whose sender is not a saved colleague.
export function unknownName(key) {
    const id = idOfKey(key);
    const entry = conversations.entriesOf(key).find((e) => e.peer);
    if (entry && !entry.peer.startsWith('未知同事')) {
        return entry.peer;
    }
    return id ? `未知同事 (编号 ${id})` : `未知同事 ${addressOfKey(key)}`;
}

function tellSelect() {
    const colleague = selected();
    for (const listener of selectListeners) {
        listener(colleague);
    }
}

function openForm(index) {
    const form = document.getElementById('colleague-form');
    const c = index >= 0 ? store.list()[index] : {name: '', id: '', address: '', port: '8686',
                                                  folder: ''};
    editingIndex = index;
    for (const field of ['name', 'id', 'address', 'port', 'folder']) {
        form.elements[field].value = c[field];
    }
    form.elements.remove.hidden = index < 0;
    form.hidden = false;
    form.elements.name.focus();
}

function closeForm() {
    document.getElementById('colleague-form').hidden = true;
    editingIndex = -1;
}

/// The chosen colleague, or null.
export function selected() {
    return store.list().find((c) => c.id === selectedId) || null;
}

/// The colleagues ticked for sending to several at once (in list order).
export function pickedColleagues() {
    return store.list().filter((c) => picked.has(c.id));
}

/// Unticks every colleague.
export function clearPicked() {
    picked.clear();
    render();
    tellSelect();
}

/// Shows a conversation by its key (a colleague's or an unknown sender's).
export function selectConversation(key) {
    const id = idOfKey(key);
    if (id && store.list().some((c) => c.id === id)) {
        select(id);
        return;
    }
    selectedId = '';
    conversations.show(key);
    render();
    tellSelect();
}

/// Chooses the colleague with this user id.
export function select(id) {
    selectedId = String(id);
    conversations.show(selectedId ? colleagueKey(selectedId) : '');
    render();
    const colleague = selected();
    for (const listener of selectListeners) {
        listener(colleague);
    }
    if (colleague && presenceOf(colleague.id) === '') {
        probeOne(colleague);
    }
}

/// Calls listener(colleague) whenever the choice changes.
export function onSelect(listener) {
    selectListeners.push(listener);
}

// The colleague as saved now (null when gone).
function current(id) {
    return store.list().find((c) => c.id === String(id)) || null;
}

function notify() {
    render();
    for (const listener of selectListeners) {
        listener(selected());
    }
}

// Keeps an answer about a colleague at an address; an answer about an address the colleague
// no longer has is dropped.
function setPresence(colleague, state, origin = kOrigin) {
    const now = current(colleague.id);
    if (!now || probeKey(now) !== probeKey(colleague)) {
        return;
    }
    presence.set(now.id, {state, key: probeKey(now)});
    notify();
    if (origin === kOrigin) {
        document.dispatchEvent(new CustomEvent('zv:presence', {detail: {
            id: now.id, state, address: now.address, port: now.port, origin}}));
    }
}

function doneWaiters(colleague, state) {
    const key = probeKey(colleague);
    const callbacks = waiters.get(key) || [];
    waiters.delete(key);
    for (const done of callbacks) {
        done(state);
    }
}

/// The presence of a colleague: 'probing' while a probe runs or waits, else the last answer
/// about their current address ('' when none).
export function presenceOf(id) {
    const colleague = current(id);
    if (!colleague) {
        return '';
    }
    const known = presence.get(colleague.id);
    const state = known && known.key === probeKey(colleague) ? known.state : '';
    if (scheduler.busy(colleague) && (state === '' || shownProbes.has(probeKey(colleague)))) {
        return 'probing';
    }
    return state;
}

/// Probes one colleague and shows the answer; done(state) when given. A probe the user asks
/// for runs at once, ahead of the others.
export function probeOne(colleague, done, {urgent = true, force = true} = {}) {
    const key = probeKey(colleague);
    if (done) {
        waiters.set(key, [...(waiters.get(key) || []), done]);
    }
    startProbe(colleague, {urgent, force, shown: true});
    notify();
}

// Asks the scheduler for a probe; tells the page when one it shows starts.
function startProbe(colleague, {urgent = false, force = false, shown = false} = {}) {
    const before = presenceOf(colleague.id);
    if (!scheduler.request(colleague, {urgent, force})) {
        // Answered a moment ago: that answer stands.
        doneWaiters(colleague, presenceOf(colleague.id));
        return;
    }
    if (shown) {
        shownProbes.add(probeKey(colleague));
    }
    if (before !== 'probing' && presenceOf(colleague.id) === 'probing') {
        document.dispatchEvent(new CustomEvent('zv:presence', {detail: {
            id: colleague.id, state: 'probing', address: colleague.address,
            port: colleague.port, origin: kOrigin}}));
    }
}

// A send to a colleague ended: success shows them online, a failure asks a probe.
function sendEnded(id, ok) {
    const colleague = current(id);
    if (!colleague) {
        return;
    }
    if (ok) {
        setPresence(colleague, 'online');
    } else {
        // A failure says more than an earlier answer, unless that answer was offline anyway.
        const force = presenceOf(colleague.id) !== 'offline';
        probeOne(colleague, undefined, {urgent: true, force});
    }
}

/// The text of a presence state.
export function presenceText(state) {
    return kPresenceTexts[state] || '未检测';
}

function probeAll() {
    const all = store.list();
    scheduler.keepOnly(all);
    for (const c of all) {
        startProbe(c);
    }
    notify();
}

function listenForPresence() {
    document.addEventListener('zv:presence', ({detail}) => {
        if (!detail || detail.origin === kOrigin) {
            return;
        }
        const colleague = current(detail.id);
        const sameAddress = colleague && (detail.address === undefined ||
            (String(detail.address) === colleague.address &&
             String(detail.port) === String(colleague.port)));
        if (sameAddress && kPresenceTexts[detail.state]) {
            setPresence(colleague, detail.state, detail.origin);
        }
    });
    document.addEventListener('zv:send-result', ({detail}) => sendEnded(detail.id, detail.ok));
    document.addEventListener('zv:transfer', ({detail: {row, change}}) => {
        if (change !== 'finished' || row.kind !== 'send' || row.relay || !row.colleagueId) {
            return;
        }
        const text = String(row.state.result || '');
        if (text.startsWith('1\r\n')) {
            sendEnded(row.colleagueId, true);
        } else if (!text.endsWith('您已取消')) {
            sendEnded(row.colleagueId, false);
        }
    });
}

/// Fills the panel, wires its controls and starts the presence checks.
export function initColleaguesPanel() {
    render();
    conversations.onChange((change) => {
        if (change !== 'changed') {
            render();
        }
    });
    listenForPresence();
    const form = document.getElementById('colleague-form');
    document.getElementById('colleague-add').addEventListener('click', () => openForm(-1));
    form.addEventListener('submit', (event) => {
        event.preventDefault();
        const entry = {};
        for (const field of ['name', 'id', 'address', 'port', 'folder']) {
            entry[field] = form.elements[field].value;
        }
        const before = store.list()[editingIndex];
        const problem = store.save(entry, editingIndex);
        if (problem) {
            showMessage(problem);
            return;
        }
        closeForm();
        showMessage(`已保存同事 ${entry.name.trim()}`);
        select(entry.id.trim());
        const saved = current(entry.id.trim());
        if (saved && (!before || probeKey(before) !== probeKey(saved))) {
            probeOne(saved);  // a new address: what was known about the old one is gone
        }
    });
    form.elements.remove.addEventListener('click', () => {
        const c = store.list()[editingIndex];
        if (c) {
            store.remove(editingIndex);
            showMessage(`已删除同事 ${c.name}`);
            if (c.id === selectedId) {
                select('');
            }
        }
        closeForm();
        render();
    });
    form.elements.cancel.addEventListener('click', closeForm);
    const first = store.list()[0];
    if (first) {
        select(first.id);
    }
    probeAll();
    setInterval(probeAll, kProbeEveryMs);
}
