// What makes a colleague entry valid, and the entry as it is kept: name, user id, address,
// port and an optional own receive folder. The address may be typed with its port
// ("10.77.0.2:8687", "[fe80::1]:8687"); it is kept as address and port apart. Pure: no page
// objects.

import {parseAddressFields} from './address.js';

export const kFields = ['name', 'id', 'address', 'port', 'folder'];

// User ids travel as decimal numbers; the receive server reports a sender's id in 32 bits, so
// ids stay below 2^31.
const kMaxId = 2147483647;

/// True for a text that can be a user id.
export function isValidUserId(text) {
    return /^[1-9][0-9]{0,9}$/.test(String(text)) && Number(text) <= kMaxId;
}

/// Why a colleague cannot be kept ('' when it can).
export function validate(c) {
    if (!String(c.name || '').trim()) {
        return '请填写姓名';
    }
    // The list file keeps texts as they are (no entities).
    if (kFields.some((field) => /[<>]/.test(String(c[field] || '')))) {
        return '不能含有 < 或 >';
    }
    if (!isValidUserId(String(c.id || '').trim())) {
        return '用户编号必须是 1 到 2147483647 之间的整数';
    }
    const where = parseAddressFields(c.address, c.port);
    if (where.error) {
        return where.error;
    }
    const folder = String(c.folder || '').trim();
    if (folder !== '' && !folder.startsWith('/')) {
        return '接收目录必须是完整路径 (以 / 开头)';
    }
    return '';
}

/// The entry as it is kept (call after validate() found nothing).
export function normalized(c) {
    const {address, port} = parseAddressFields(c.address, c.port);
    return {
        name: String(c.name).trim(),
        id: String(c.id).trim(),
        address,
        port,
        folder: String(c.folder || '').trim(),
    };
}

/// The index of another entry that already has this id, or -1.
export function clashIndex(list, entry, index = -1) {
    return list.findIndex((o, i) => i !== index && o.id === entry.id);
}
