// The colleagues panel: the list with each colleague's presence, the form that adds, edits
// and removes colleagues, and the current choice (whom messages and files go to).

import * as store from './colleague-store.js';
import * as conversations from './conversations.js';
import {addressOfKey, colleagueKey, idOfKey} from './conversation-keys.js';
import {probe} from './lan.js';
import {joinHostPort} from './address.js';

const kProbeEveryMs = 60000;
const kPresenceTexts = {
    online: '在线',
    'wrong-user': '地址上是其他用户',
    offline: '不在线',
    probing: '检测中',
};

const presence = new Map();  // user id -> presence state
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
        li.dataset.presence = presence.get(c.id) || '';
        li.innerHTML = '<input type="checkbox" class="pick" title="选中多位同事可一起发送">' +
            '<span class="dot"></span><span class="name"></span><span class="unread"></span>' +
            '<span class="where"></span><button type="button" class="edit">编辑</button>';
        li.querySelector('.name').textContent = c.name;
        li.querySelector('.where').textContent = joinHostPort(c.address, c.port);
        badge(li, unread.get(colleagueKey(c.id)) || 0);
        li.title = `编号 ${c.id} · ${kPresenceTexts[presence.get(c.id)] || '未检测'}`;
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
    if (colleague && !presence.has(colleague.id)) {
        probeOne(colleague);
    }
}

/// Calls listener(colleague) whenever the choice changes.
export function onSelect(listener) {
    selectListeners.push(listener);
}

/// The last known presence of a colleague ('' when never probed).
export function presenceOf(id) {
    return presence.get(String(id)) || '';
}

/// Probes one colleague and shows the answer; done(state) when given.
export function probeOne(colleague, done) {
    presence.set(colleague.id, 'probing');
    render();
    probe(colleague, (state) => {
        presence.set(colleague.id, state);
        render();
        for (const listener of selectListeners) {
            listener(selected());
        }
        if (done) {
            done(state);
        }
    });
}

/// The text of a presence state.
export function presenceText(state) {
    return kPresenceTexts[state] || '未检测';
}

function probeAll() {
    for (const c of store.list()) {
        probeOne(c);
    }
}

/// Fills the panel, wires its controls and starts the presence checks.
export function initColleaguesPanel() {
    render();
    conversations.onChange((change) => {
        if (change !== 'changed') {
            render();
        }
    });
    const form = document.getElementById('colleague-form');
    document.getElementById('colleague-add').addEventListener('click', () => openForm(-1));
    form.addEventListener('submit', (event) => {
        event.preventDefault();
        const entry = {};
        for (const field of ['name', 'id', 'address', 'port', 'folder']) {
            entry[field] = form.elements[field].value;
        }
        const problem = store.save(entry, editingIndex);
        if (problem) {
            showMessage(problem);
            return;
        }
        closeForm();
        showMessage(`已保存同事 ${entry.name.trim()}`);
        select(entry.id.trim());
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
