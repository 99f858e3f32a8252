// The file manager's send menu: the colleagues, with their presence, as the menu description
// the program hands to its file-manager extension, kept current; and what arrives when a
// file-manager entry (or a later start of the program) hands over paths: i_SendFile.

import * as host from './host.js';
import * as store from './colleague-store.js';
import * as panel from './colleagues-panel.js';

const kRefreshMs = 2000;
// The codes the program turns into -1 .. -5: a colleague whose id is one of them cannot have
// an entry of their own.
const kReservedFirst = 90000000;
const kReservedLast = 90000004;
// Presence -> the person icon's state: "2" with the green mark, "1" in colour, else grey.
const kStates = {online: '2', 'wrong-user': '1'};

// An attribute value of the menu dialect, which decodes no entities: no double quote and no
// tag brackets.
function attribute(text) {
    return String(text).replace(/"/g, '\'').replace(/[<>\r\n]/g, ' ');
}

/// The menu description for these colleagues: one submenu of people (code = user id) and the
/// entry that brings the page forward with the paths ready to send.
export function menuXml(colleagues, presenceOf) {
    const people = colleagues
        .filter((c) => !(Number(c.id) >= kReservedFirst && Number(c.id) <= kReservedLast))
        .map((c) => `<p c="${attribute(c.name)}" v="${attribute(c.id)}"` +
             ` o="${kStates[presenceOf(c.id)] || '0'}" d="${attribute(`${c.address}:${c.port}`)}"/>`)
        .join('');
    return `<menus><m n="发送给同事" d="选择接收文件的同事">${people}</m>` +
        `<m1 n="用'泽维'发送..." v="${kReservedFirst}" d="在泽维中选择接收人"/></menus>`;
}

/// The paths of a handed-over text: the file manager's "a|b|", or a command line's quoted
/// arguments ("a" "b"); options are not paths.
export function handedPaths(text) {
    const value = String(text);
    if (value.includes('|')) {
        return value.split('|').filter((p) => p !== '');
    }
    const quoted = [...value.matchAll(/"([^"]*)"/g)].map((m) => m[1]).filter((p) => p !== '');
    if (quoted.length > 0) {
        return quoted;
    }
    return value.split(/[\r\n]+/).map((p) => p.trim()).filter((p) => p !== '' && !p.startsWith('-'));
}

/// The colleague a menu code names, or null (the default entry and groups name nobody).
export function colleagueOfCode(code, colleagues) {
    if (!(Number(code) > 0)) {
        return null;
    }
    return colleagues.find((c) => Number(c.id) === Number(code)) || null;
}

let published = '';

function publish() {
    const xml = menuXml(store.list(), panel.presenceOf);
    if (xml !== published) {
        host.setMenuXml(xml);
        published = xml;
    }
}

/// Publishes the menu now and whenever the colleagues or their presence change, and starts
/// the program's menu server.
export function startSendMenu() {
    if (!host.isHosted()) {
        return;
    }
    publish();
    host.startMenuServer();
    panel.onSelect(publish);
    setInterval(publish, kRefreshMs);
}
