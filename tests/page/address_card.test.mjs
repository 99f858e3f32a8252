// The address field, the card line, and their round trip.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {joinHostPort, parseAddressFields, splitHostPort} from '../../viewer/js/address.js';
import {formatCard, parseCard} from '../../viewer/js/card.js';

test('an address field with or without a port', () => {
    const cases = [
        // [address field, port field, expected]
        ['10.77.0.2:8687', '8686', {address: '10.77.0.2', port: '8687'}],
        ['10.77.0.2', '8686', {address: '10.77.0.2', port: '8686'}],
        [' pc-7.lan ', '9000', {address: 'pc-7.lan', port: '9000'}],
        ['[fe80::1]:8687', '8686', {address: 'fe80::1', port: '8687'}],
        ['fe80::1', '8686', {address: 'fe80::1', port: '8686'}],
        ['[fe80::1]', '8686', {address: 'fe80::1', port: '8686'}],
    ];
    for (const [address, port, expected] of cases) {
        assert.deepEqual(parseAddressFields(address, port), expected, address);
        assert.deepEqual(splitHostPort(joinHostPort(expected.address, expected.port)),
                         expected, `round trip of ${address}`);
    }
});

test('bad addresses and ports are refused with a reason', () => {
    for (const [address, port] of [['', '8686'], ['10.0.0.1:0', '8686'], ['10.0.0.1:70000', ''],
                                   ['10.0.0.1', 'abc'], ['a b', '8686'], ['10.0.0.1:', ''],
                                   ['<x>', '8686'], ['host..lan', '1']]) {
        const result = parseAddressFields(address, port);
        assert.ok(result.error, `${address} / ${port} accepted as ${JSON.stringify(result)}`);
    }
});

test('a card line round-trips, names with spaces and any characters included', () => {
    for (const name of ['张三', 'Ana María Núñez', '😀 小 王 name=x', 'a=b c']) {
        const line = formatCard({name, id: '123456', addresses: ['192.168.1.20', '10.0.0.5'],
                                 port: 8687});
        assert.ok(!line.includes('\n'));
        assert.deepEqual(parseCard(`看这里: ${line}\n`), {
            name, id: '123456', addresses: ['192.168.1.20', '10.0.0.5'],
            address: '192.168.1.20', port: '8687',
        });
    }
});

test('texts that are not a full card are no card', () => {
    for (const text of ['', '你好', '泽维名片 id=1 port=8686 name=x', '泽维名片 ip=1.2.3.4 port=1',
                        '泽维名片 id=1 ip=1.2.3.4 name=x']) {
        assert.equal(parseCard(text), null, text);
    }
});
