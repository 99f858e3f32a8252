// The colleagues panel: the list with each colleague's presence, the form that adds, edits
// and removes colleagues, and the current choice (whom messages and files go to).

import * as store from './colleague-store.js';
import {probe} from './lan.js';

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

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

function render() {
    const list = document.getElementById('colleague-list');
    list.replaceChildren();
    const all = store.list();
    all.forEach((c, index) => {
        const li = document.createElement('li');
        li.className = 'colleague';
        li.classList.toggle('selected', c.id === selectedId);
        li.dataset.id = c.id;
        li.dataset.presence = presence.get(c.id) || '';
        li.innerHTML = '<span class="dot"></span><span class="name"></span>' +
            '<span class="where"></span><button type="button" class="edit">编辑</button>';
        li.querySelector('.name').textContent = c.name;
        li.querySelector('.where').textContent = `${c.address}:${c.port}`;
        li.title = `编号 ${c.id} · ${kPresenceTexts[presence.get(c.id)] || '未检测'}`;
        li.addEventListener('click', () => select(c.id));
        li.querySelector('.edit').addEventListener('click', (event) => {
            event.stopPropagation();
            openForm(index);
        });
        list.append(li);
    });
    document.getElementById('colleague-empty').hidden = all.length > 0;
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

/// Chooses the colleague with this user id.
export function select(id) {
    selectedId = String(id);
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
