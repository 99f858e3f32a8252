// Talking to a colleague's program over the LAN: a probe (is the expected user at this
// address), a text message, and a file upload. Every request goes to the colleague's receive
// server at its address and port; "ri" names the user the request is meant for.

import * as host from './host.js';
import {me} from './identity.js';

/// The address of a colleague's receive server.
export function peerUrl(colleague) {
    const address = String(colleague.address);
    const hostPart = address.includes(':') ? `[${address}]` : address;
    return `http://${hostPart}:${Number(colleague.port)}/`;
}

/// Asks whether the colleague is there. done(state): 'online' (the right user answered),
/// 'wrong-user' (a program answered for another user) or 'offline' (nobody answered).
export function probe(colleague, done) {
    const header = `CMD2: TestLanUser\r\nri: ${colleague.id}`;
    host.commandRequest(peerUrl(colleague), header, (body) => {
        if (body === false || body === undefined || body === null) {
            done('offline');
        } else {
            done(String(body) === '1' ? 'online' : 'wrong-user');
        }
    });
}

// Tells the page how a send to a colleague ended (document event `zv:send-result` {id, ok}),
// so presence can follow: a failure asks for a probe.
function tellSendResult(colleague, ok) {
    if (typeof document !== 'undefined') {
        document.dispatchEvent(new CustomEvent('zv:send-result',
                                               {detail: {id: String(colleague.id), ok}}));
    }
}

/// Sends a text message. done(state): 'delivered', 'refused' (another user is at that
/// address) or 'failed' (no connection). False when the program is not there to send it.
export function sendMessage(colleague, text, done) {
    const request = host.httpRequest();
    if (!request) {
        return false;
    }
    request.onreadystatechange = () => {
        if (request.readyState !== 4) {
            return;
        }
        const reply = request.responseText;
        const state = reply === '1' ? 'delivered'
            : Number(request.status) === 200 ? 'refused' : 'failed';
        done(state);
        tellSendResult(colleague, state === 'delivered');
    };
    request.open('POST', peerUrl(colleague), true);
    request.setRequestHeader('CMD2', 'SendMsg');
    request.setRequestHeader('ri', String(colleague.id));
    // Who sends: the receiver files the message under this id (old receivers ignore it).
    request.setRequestHeader('si', me().id);
    request.send(String(text));
    return true;
}

let lastMessageId = 0;

/// A new message id: a decimal number that grows with every call.
export function newMessageId() {
    lastMessageId = Math.max(lastMessageId + 1, Date.now());
    return String(lastMessageId);
}

/// Starts sending one file: {connection, messageId}, or null when the file does not exist.
export function sendFile(colleague, path) {
    const messageId = newMessageId();
    const form = `si=${me().id}&ri=${colleague.id}&msgid=${messageId}`;
    const connection = host.postFile(peerUrl(colleague), path, form);
    return connection ? {connection, messageId} : null;
}
