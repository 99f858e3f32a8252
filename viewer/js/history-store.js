// Where the conversation history is kept: the page's IndexedDB database "zv-history" (the
// program keeps the web view's storage in its data folder, so it survives restarts and moves
// with the profile). Without IndexedDB (a plain browser that refuses it) the history lives in
// memory for the session. Entries are plain objects with a numeric `id` given here.

const kDatabase = 'zv-history';
const kStore = 'entries';
// The fields that are kept; the rest of an entry (its element, its live transfer) is not.
const kKept = ['id', 'conv', 'kind', 'direction', 'time', 'text', 'state', 'read', 'name',
               'path', 'size', 'result', 'peer'];

let db = null;
let memoryId = 0;

function request(r) {
    return new Promise((resolve, reject) => {
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
    });
}

function kept(entry) {
    const out = {};
    for (const field of kKept) {
        if (entry[field] !== undefined) {
            out[field] = entry[field];
        }
    }
    return out;
}

/// Opens the database; resolves to every kept entry (in no particular order), or [] when
/// there is no database to open.
export async function openHistory() {
    if (typeof indexedDB === 'undefined') {
        return [];
    }
    try {
        const opening = indexedDB.open(kDatabase, 1);
        opening.onupgradeneeded = () => {
            const store = opening.result.createObjectStore(kStore, {keyPath: 'id',
                                                                    autoIncrement: true});
            store.createIndex('conv', 'conv');
        };
        db = await request(opening);
        return await request(db.transaction(kStore).objectStore(kStore).getAll());
    } catch (e) {
        db = null;
        return [];
    }
}

/// Keeps an entry (new or changed); resolves to its id, which a new entry also gets.
export async function put(entry) {
    if (!db) {
        if (entry.id === undefined) {
            entry.id = ++memoryId;
        }
        return entry.id;
    }
    const value = kept(entry);
    const store = db.transaction(kStore, 'readwrite').objectStore(kStore);
    const id = await request(store.put(value));
    entry.id = id;
    return id;
}

/// Drops entries by id.
export async function remove(ids) {
    if (!db || ids.length === 0) {
        return;
    }
    const store = db.transaction(kStore, 'readwrite').objectStore(kStore);
    await Promise.all(ids.map((id) => request(store.delete(id))));
}
