// The conversations: one timeline of messages and files per colleague (keyed by user id, see
// conversation-keys.js), kept in the history store across restarts, with unread counts. The
// messages and transfers modules announce what happens through page events; this module turns
// them into timeline entries and tells its listeners what changed.

import * as host from './host.js';
import * as history from './history-store.js';
import * as colleagues from './colleague-store.js';
import {colleagueKey, fileConversation} from './conversation-keys.js';
import {overflow, restored, timeline, unreadCounts} from './history-model.js';
import {baseName, parseResult} from './format.js';

let entries = [];
let current = '';  // the key of the conversation on screen
let loaded = false;
const listeners = [];
const entryOfRow = new WeakMap();
const extraCandidates = [];
let markLoaded;
const loadedOnce = new Promise((resolve) => {
    markLoaded = resolve;
});

function tell(change, entry) {
    for (const listener of listeners) {
        listener(change, entry);
    }
}

// Saves an entry after its earlier saves, so a new entry's id is known before it changes.
function save(entry) {
    entry.saving = (entry.saving || Promise.resolve()).then(() => history.put(entry))
        .catch(() => undefined);
    return entry.saving;
}

function trim() {
    const drop = new Set(overflow(entries.filter((e) => e.id !== undefined)));
    if (drop.size > 0) {
        entries = entries.filter((e) => !drop.has(e.id));
        history.remove([...drop]);
    }
}

function add(entry) {
    entry.time = entry.time || Date.now();
    // What arrives while the window is away stays unread until the user comes back.
    entry.read = entry.direction !== 'in' || (entry.conv === current && !host.windowAway());
    entries.push(entry);
    if (loaded) {
        save(entry).then(trim);
    }
    tell('added', entry);
    return entry;
}

function update(entry, persist = true) {
    if (persist && loaded) {
        save(entry);
    }
    tell('changed', entry);
}

/// Colleagues that are not saved but known otherwise (discovered on the LAN): a function that
/// returns [{id, name, address, port}], asked whenever a sender is matched.
export function addCandidates(source) {
    extraCandidates.push(source);
}

/// Saved and otherwise known colleagues, for matching a sender.
export function candidates() {
    const more = extraCandidates.flatMap((source) => {
        try {
            return source() || [];
        } catch (e) {
            return [];
        }
    });
    return [...colleagues.list(), ...more];
}

/// Calls listener(change, entry) on 'added', 'changed', 'cleared' and 'loaded'.
export function onChange(listener) {
    listeners.push(listener);
}

/// The entries of a conversation, oldest first.
export function entriesOf(conv) {
    return timeline(entries, conv);
}

/// Unread incoming entries per conversation key.
export function unread() {
    return unreadCounts(entries);
}

/// Every conversation key that has entries.
export function keys() {
    return [...new Set(entries.map((e) => e.conv))];
}

/// The conversation on screen; its incoming entries count as read.
export function show(conv) {
    current = String(conv || '');
    for (const e of entries) {
        if (e.conv === current && !e.read) {
            e.read = true;
            if (loaded) {
                save(e);
            }
        }
    }
    tell('shown', null);
}

/// The key of the conversation on screen ('' when none).
export function shown() {
    return current;
}

/// Empties a conversation, here and in the store.
export function clear(conv) {
    const gone = entries.filter((e) => e.conv === conv);
    entries = entries.filter((e) => e.conv !== conv);
    history.remove(gone.filter((e) => e.id !== undefined).map((e) => e.id));
    tell('cleared', null);
}

function onMessageAdded({detail: message}) {
    const entry = add({kind: 'message', conv: message.conv, direction: message.direction,
                       text: message.text, state: message.state || '', peer: message.peer,
                       time: message.time});
    message.entry = entry;
}

function onMessageSent({detail: message}) {
    if (message.entry) {
        message.entry.state = message.state;
        update(message.entry);
    }
}

function fileState(row) {
    if (!row.state.over) {
        return row.queued ? 'queued' : 'running';
    }
    const result = row.relay ? {ok: row.state.error === 0, message: row.state.result}
        : parseResult(row.state.result);
    return result.ok ? 'done' : 'failed';
}

function fileResult(row) {
    const result = row.relay ? {ok: row.state.error === 0, message: row.state.result}
        : parseResult(row.state.result);
    return result.ok ? '' : result.message;
}

function onTransfer({detail: {row, change}}) {
    if (change === 'added') {
        const send = row.kind === 'send';
        const from = send ? null
            : fileConversation({hostName: row.state.hostName, address: row.state.address},
                               candidates());
        const conv = send ? colleagueKey(row.colleagueId) : from.key;
        const peer = send ? row.peer
            : (from.colleague ? from.colleague.name : `未知同事 ${row.state.address}`);
        const path = send ? row.state.path || row.path : row.state.savePath;
        const entry = add({kind: 'file', conv, direction: send ? 'out' : 'in', name: baseName(path),
                           path, peer, size: row.state.size, state: fileState(row), result: ''});
        entry.row = row;
        entryOfRow.set(row, entry);
        if (row.state.over) {
            onTransfer({detail: {row, change: 'finished'}});
        }
        return;
    }
    const entry = entryOfRow.get(row);
    if (!entry) {
        return;
    }
    entry.size = row.state.size;
    entry.state = fileState(row);
    entry.result = fileResult(row);
    update(entry, change === 'finished');
}

/// Loads the history and starts following messages and transfers. Entries made before the
/// history has loaded are kept after it.
export async function initConversations() {
    document.addEventListener('zv:message-added', onMessageAdded);
    document.addEventListener('zv:message-sent', onMessageSent);
    document.addEventListener('zv:transfer', onTransfer);
    window.addEventListener('focus', () => {
        if (current) {
            show(current);
        }
    });
    const stored = (await history.openHistory()).map(restored);
    for (const e of stored) {
        if (e.conv === current) {
            e.read = true;
        }
    }
    const early = entries;
    entries = [...stored, ...early];
    loaded = true;
    for (const e of stored) {
        if (e.state === 'interrupted') {
            save(e);
        }
    }
    await Promise.all(early.map(save));
    trim();
    tell('loaded', null);
    markLoaded();
}

/// Resolves once the history has loaded.
export function whenLoaded() {
    return loadedOnce;
}

/// Resolves once every entry so far has been written to the store.
export function whenSaved() {
    return Promise.all(entries.map((e) => e.saving));
}
