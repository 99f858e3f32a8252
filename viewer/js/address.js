// Colleague addresses as people type them: "192.168.1.20", "192.168.1.20:8687", "pc-7",
// "fe80::1", "[fe80::1]:8687". Pure: no page objects, so it can be tested on its own.

/// Splits an address text into {address, port}; the port is '' when the text names none. An
/// IPv6 address with a port is written in brackets; bare IPv6 addresses have no port.
export function splitHostPort(text) {
    const value = String(text || '').trim();
    const bracketed = /^\[([^\]]*)\](?::(\d*))?$/.exec(value);
    if (bracketed) {
        return {address: bracketed[1], port: bracketed[2] || ''};
    }
    const colons = (value.match(/:/g) || []).length;
    if (colons === 1) {
        const at = value.indexOf(':');
        return {address: value.slice(0, at), port: value.slice(at + 1)};
    }
    return {address: value, port: ''};
}

/// A port text as a number, or 0 when it is not a port.
export function portNumber(text) {
    const value = String(text).trim();
    if (!/^\d{1,5}$/.test(value)) {
        return 0;
    }
    const port = Number(value);
    return port >= 1 && port <= 65535 ? port : 0;
}

/// True for a host name, IPv4 or IPv6 address (no port, no brackets).
export function isValidHost(address) {
    const value = String(address);
    if (value.includes(':')) {
        return /^[0-9A-Fa-f:.]+$/.test(value) && value.length <= 45;
    }
    return /^[A-Za-z0-9](?:[A-Za-z0-9.\-]{0,252})$/.test(value) && !value.includes('..');
}

/// The address and port of the colleague form's fields: the address field may carry a port
/// ("10.77.0.2:8687"), which then wins over the port field. {address, port} or {error}.
export function parseAddressFields(addressText, portText) {
    const {address, port} = splitHostPort(addressText);
    if (!isValidHost(address)) {
        return {error: '请填写对方的地址 (如 192.168.1.20 或 192.168.1.20:8686)'};
    }
    const chosen = port !== '' ? port : String(portText || '').trim();
    const number = portNumber(chosen);
    if (number === 0) {
        return {error: '端口必须是 1 到 65535 之间的整数'};
    }
    return {address, port: String(number)};
}

/// An address and port as one text: "10.0.0.2:8686", "[fe80::1]:8686".
export function joinHostPort(address, port) {
    const value = String(address);
    return value.includes(':') ? `[${value}]:${port}` : `${value}:${port}`;
}
