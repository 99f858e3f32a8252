// "My card": one line that tells a colleague how to reach this user, and its reading back.
//   泽维名片 id=123456 port=8686 ip=192.168.1.20,10.0.0.5 name=张 三
// Fields are separated by spaces; the name comes last and runs to the end of the line, so it
// may hold spaces and any character. Unknown fields are ignored, so later fields can be added.
// Pure: no page objects.

export const kCardMark = '泽维名片';

/// The addresses of an address list as the host gives it ("a;b;"), without empties.
export function addressList(text) {
    return String(text || '').split(/[;,\s]+/).filter((a) => a !== '');
}

/// The card line of a user.
export function formatCard({name, id, addresses, port}) {
    const ips = (addresses || []).join(',');
    const cleanName = String(name || '').replace(/[\r\n]+/g, ' ').trim();
    return `${kCardMark} id=${id} port=${port} ip=${ips} name=${cleanName}`;
}

/// Reads a card line (surrounding text and line breaks allowed): {name, id, addresses, address,
/// port}, or null when the text holds no card.
export function parseCard(text) {
    const value = String(text || '').replace(/[\r\n]+/g, ' ');
    const start = value.indexOf(kCardMark);
    if (start < 0) {
        return null;
    }
    let rest = value.slice(start + kCardMark.length);
    const card = {name: '', id: '', addresses: [], address: '', port: ''};
    const nameAt = rest.search(/(^|\s)name=/);
    if (nameAt >= 0) {
        card.name = rest.slice(rest.indexOf('name=', nameAt) + 5).trim();
        rest = rest.slice(0, nameAt);
    }
    for (const field of rest.trim().split(/\s+/)) {
        const eq = field.indexOf('=');
        if (eq <= 0) {
            continue;
        }
        const key = field.slice(0, eq);
        const fieldValue = field.slice(eq + 1);
        if (key === 'id') {
            card.id = fieldValue;
        } else if (key === 'port') {
            card.port = fieldValue;
        } else if (key === 'ip') {
            card.addresses = addressList(fieldValue);
        }
    }
    card.address = card.addresses[0] || '';
    return card.id !== '' && card.address !== '' && card.port !== '' ? card : null;
}
