// The local user: the id colleagues address this program with (the "ri" of their requests,
// the "si" of ours) and the name shown to them. Both live among the free values of the
// settings file.

import * as host from './host.js';

const kIdKey = 'userId';
const kNameKey = 'userName';

// User ids travel as decimal numbers; the receive server tells the page a sender's id in 32
// bits, so ids stay below 2^31 and are compared by their low 32 bits.
const kMaxId = 2147483647;

/// True for a text that can be a user id.
export function isValidUserId(text) {
    return /^[1-9][0-9]{0,9}$/.test(String(text)) && Number(text) <= kMaxId;
}

/// The low 32 bits of a user id as a signed integer, as the receive server reports them.
export function low32(id) {
    return Number(BigInt.asIntN(32, BigInt(String(id).trim() || '0')));
}

let current = null;

/// The local user: {id, name}. A program without an id gets a random one on first use.
export function me() {
    if (current === null) {
        let id = String(host.getConfig(kIdKey) || '');
        if (!isValidUserId(id)) {
            id = String(100000 + Math.floor(Math.random() * 900000000));
            host.setConfig(kIdKey, id);
        }
        current = {id, name: String(host.getConfig(kNameKey) || '') || '我'};
    }
    return {...current};
}

/// Changes the local user; false (and nothing changed) when the id is not a valid id.
export function setMe({id, name}) {
    if (!isValidUserId(id)) {
        return false;
    }
    current = {id: String(id), name: String(name || '').trim() || '我'};
    host.setConfig(kIdKey, current.id);
    host.setConfig(kNameKey, String(name || '').trim());
    return true;
}
