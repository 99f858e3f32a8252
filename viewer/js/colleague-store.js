// The colleagues: name, user id, address, port and an optional own receive folder, kept as an
// XML list in the data folder (":data:colleagues.xml"):
//   <colleagues><colleague><name/><id/><address/><port/><folder/></colleague>...</colleagues>
// Outside the program the list lives in memory only.

import * as host from './host.js';
import {low32} from './identity.js';
import {clashIndex, kFields, normalized, validate} from './colleague-rules.js';

export {validate};

const kFile = ':data:colleagues.xml';
// The document's parser takes no self-closing root, and texts are stored as they are (no
// entities), so a text may not hold the characters that start or end a tag.
const kEmptyList = '<colleagues></colleagues>';

let doc = null;
let colleagues = null;

function open() {
    if (colleagues !== null) {
        return;
    }
    colleagues = [];
    doc = host.xmlDocument(kFile);
    if (!doc) {
        return;
    }
    if (!doc.isLoadOk) {
        doc.loadXML(kEmptyList);  // a first start: the file is written on the first change
        return;
    }
    const count = Number(doc.getItemCount('colleague')) || 0;
    for (let i = 0; i < count; ++i) {
        const c = {};
        for (const field of kFields) {
            c[field] = String(doc.getItemChildText('colleague', field, i) || '').trim();
        }
        if (validate(c) === '') {
            colleagues.push(normalized(c));
        }
    }
}

function store() {
    if (!doc) {
        return true;
    }
    // The document is written anew from the list, so indexes never drift.
    doc.loadXML(kEmptyList);
    colleagues.forEach((c, i) => {
        doc.createElement('colleague');
        for (const field of kFields) {
            doc.setItemChildText('colleague', field, String(c[field] || ''), i, true);
        }
    });
    return Boolean(doc.save());
}

/// All colleagues, in list order (copies).
export function list() {
    open();
    return colleagues.map((c) => ({...c}));
}

/// Adds a colleague or, when `index` is given, replaces that one. '' on success, else the
/// reason it was refused.
export function save(c, index = -1) {
    open();
    const problem = validate(c);
    if (problem) {
        return problem;
    }
    const entry = normalized(c);
    const clash = clashIndex(colleagues, entry, index);
    if (clash >= 0) {
        return `用户编号 ${entry.id} 已属于 ${colleagues[clash].name}`;
    }
    if (index >= 0 && index < colleagues.length) {
        colleagues[index] = entry;
    } else {
        colleagues.push(entry);
    }
    return store() ? '' : '同事列表无法保存';
}

/// Removes the colleague at `index`.
export function remove(index) {
    open();
    if (index >= 0 && index < colleagues.length) {
        colleagues.splice(index, 1);
        store();
    }
}

/// The colleague whose user id has these low 32 bits (what the receive server reports).
export function findBySenderId(senderId) {
    open();
    const found = colleagues.find((c) => low32(c.id) === Number(senderId));
    return found ? {...found} : null;
}

/// The colleague at an address, when exactly one is there.
export function findByAddress(address) {
    open();
    const found = colleagues.filter((c) => c.address === String(address));
    return found.length === 1 ? {...found[0]} : null;
}
