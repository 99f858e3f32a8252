// Which conversation an entry belongs to. A conversation is keyed by the colleague's user id
// ("id:123"); a sender that cannot be told by id nor matched to exactly one colleague gets a
// conversation of its address ("addr:10.0.0.5"), shown as an unknown colleague. Two colleagues
// behind one address (different ports, different ids) never share a conversation: an address
// that several colleagues have is never guessed. Pure: no page objects.

/// The key of a colleague's conversation.
export function colleagueKey(id) {
    return `id:${String(id).trim()}`;
}

/// The key of an unknown sender's conversation.
export function addressKey(address) {
    return `addr:${String(address).trim()}`;
}

/// The user id a key names, or '' for an address key.
export function idOfKey(key) {
    return String(key).startsWith('id:') ? String(key).slice(3) : '';
}

/// The address an address key names, or ''.
export function addressOfKey(key) {
    return String(key).startsWith('addr:') ? String(key).slice(5) : '';
}

// The low 32 bits of a decimal id as a signed number, as the receive server reports them.
function low32(id) {
    const text = String(id).trim();
    return /^-?\d+$/.test(text) ? Number(BigInt.asIntN(32, BigInt(text))) : NaN;
}

/// The conversation of a received message: the sender's id as the receive server reports it
/// (low 32 bits, 0 when the sender did not say), its address and, when known, its port, against
/// the known colleagues (saved and discovered: {id, address, port}). {key, colleague}; the
/// colleague is null when none is known.
export function messageConversation({senderId, address, port}, colleagues) {
    const id = Number(senderId) || 0;
    if (id !== 0) {
        const known = colleagues.find((c) => low32(c.id) === id) || null;
        return {key: colleagueKey(known ? known.id : String(id >>> 0)), colleague: known};
    }
    let matches = colleagues.filter((c) => String(c.address) === String(address));
    if (port) {
        matches = matches.filter((c) => Number(c.port) === Number(port));
    }
    const ids = new Set(matches.map((c) => String(c.id)));
    if (ids.size === 1) {
        return {key: colleagueKey(matches[0].id), colleague: matches[0]};
    }
    return {key: addressKey(address), colleague: null};
}

/// The sender id of a received file's host-name text "{msgid:7,si:123}", or ''.
export function senderOfHostName(hostName) {
    const match = /si:(-?\d+)/.exec(String(hostName || ''));
    return match ? match[1] : '';
}

/// The conversation of a received file: by the sender id of its record, else by address as
/// for messages.
export function fileConversation({hostName, address}, colleagues) {
    const si = senderOfHostName(hostName);
    if (si !== '' && si !== '0') {
        const known = colleagues.find((c) => String(c.id) === si) || null;
        return {key: colleagueKey(si), colleague: known};
    }
    return messageConversation({senderId: 0, address}, colleagues);
}
