// The receive server: started when the page loads, on the port of the settings. Its event
// function answers the server's questions (the local user id, whether and where a sender's
// file is received) and takes in text messages.

import * as host from './host.js';
import * as colleagues from './colleague-store.js';
import * as messages from './messages.js';
import {me} from './identity.js';
import {joinPath} from './format.js';
import {answerFolderQuestion} from './receive-consent.js';

// Event numbers of the server event function.
const kEventMessage = 89;
const kEventUserId = 92;
const kEventSenderFolder = 93;

// A name that is safe as one folder name.
function folderName(text) {
    const name = String(text).replace(/[\\/:*?"<>|\x00-\x1f]/g, '_').replace(/^\.+/, '_').trim();
    return name || '_';
}

/// The folder files from a sender go to: the colleague's own folder when one is set, else a
/// folder named after the colleague (or the sender's id) inside the save folder, or the save
/// folder itself when the user turned folders per colleague off (setting "isMoreSaveDir").
export function folderForSender(senderId) {
    const colleague = colleagues.findBySenderId(senderId);
    if (colleague && colleague.folder) {
        return colleague.folder;
    }
    if (Number(host.getConfig('isMoreSaveDir')) === 0) {
        return host.savePath();
    }
    return joinPath(host.savePath(), folderName(colleague ? colleague.name : senderId));
}

function onServerEvent(number, value, first, second) {
    switch (Number(number)) {
        case kEventUserId:
            return me().id;
        case kEventSenderFolder:
            return answerFolderQuestion(value, () => folderForSender(Number(value)));
        case kEventMessage:
            messages.received(String(first || ''), String(second || ''), Number(value) || 0);
            return undefined;
        default:
            return undefined;
    }
}

/// Starts (or restarts) the server; {listening, port}.
export function startReceiveServer() {
    host.stopServer();
    host.startServer(onServerEvent);
    return status();
}

/// Whether the server listens and on which port.
export function status() {
    return {listening: host.serverListening(), port: Number(host.getConfig('sPort')) || 0};
}
