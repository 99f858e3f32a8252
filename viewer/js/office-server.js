// The office server: where files go when a colleague is offline. Its address is kept among the
// free values of the settings file; a file sent through it goes to its upload endpoint in
// chunks (the server keeps what arrived, so a broken line resumes where it stopped), and the
// colleague fetches it from there later.

import * as host from './host.js';
import {me} from './identity.js';

const kConfigName = 'officeServer';
const kSpanKiB = 64;  // chunk size of an upload

/// The office server's address ("http://host:port"), or an empty text when none is set.
export function serverAddress() {
    return String(host.getConfig(kConfigName) || '').trim().replace(/\/+$/, '');
}

/// Sets the office server's address (an empty text turns sending through it off).
export function setServerAddress(address) {
    host.setConfig(kConfigName, String(address).trim());
}

/// True when a file for a colleague in this presence state goes through the office server.
export function relays(presence) {
    return presence === 'offline' && serverAddress() !== '';
}

/// Starts an upload of one file for a colleague: the transfer object, or null when the file
/// does not exist.
export function sendFile(colleague, path) {
    const form = `si=${me().id}&ri=${colleague.id}&name=${encodeURIComponent(colleague.name)}`;
    return host.uploadToWeb(`${serverAddress()}/upload`, path, form, kSpanKiB);
}

/// The address of the update check on the office server (null when none is set).
export function updateCheckUrl() {
    const address = serverAddress();
    return address ? `${address}/update/u.php` : null;
}
