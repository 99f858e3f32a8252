// The list of programs found on the LAN and what the page offers for each.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {DiscoveredPeers, savedAs} from '../../viewer/js/discovered-peers.js';

const saved = [
    {name: '张三', id: '1001', address: '10.0.0.1', port: '8686', folder: ''},
    {name: '李四', id: '2002', address: '10.0.0.2', port: '8686', folder: ''},
];

test('offers: strangers to add, colleagues who moved, nothing for colleagues as saved', () => {
    const peers = new DiscoveredPeers();
    peers.found({id: 1001, name: '张三', address: '10.0.0.1', port: 8686});   // as saved
    peers.found({id: 2002, name: '李四', address: '10.0.0.9', port: 8686});   // moved
    peers.found({id: 3003, name: '王五', address: '10.0.0.1', port: 8687});   // behind 张三's address
    assert.deepEqual(peers.offers(saved).map((o) => [o.peer.id, o.action]),
                     [['2002', 'move'], ['3003', 'add']]);
    assert.equal(savedAs({id: '1001', address: '10.0.0.1', port: 8686}, saved).name, '张三');
    assert.equal(savedAs({id: '2002', address: '10.0.0.9', port: 8686}, saved), null);
});

test('no move is offered for a colleague heard at its saved place as well', () => {
    const peers = new DiscoveredPeers();
    peers.found({id: 1001, name: '张三', address: '10.0.0.1', port: 8686});   // as saved
    peers.found({id: 1001, name: '张三', address: '172.16.0.1', port: 8686}); // second card
    peers.found({id: 2002, name: '李四', address: '10.0.0.8', port: 8686});   // moved, heard
    peers.found({id: 2002, name: '李四', address: '10.0.0.9', port: 8686});   // on two cards
    assert.deepEqual(peers.offers(saved).map((o) => [o.peer.id, o.action]), [['2002', 'move']]);
});

test('found twice keeps one entry with the new name; gone gives the peer as known', () => {
    const peers = new DiscoveredPeers();
    peers.found({id: 3003, name: '王五', address: '10.0.0.3', port: 8686});
    peers.found({id: 3003, name: '王五 (会议室)', address: '10.0.0.3', port: '8686'});
    assert.deepEqual(peers.all().map((p) => p.name), ['王五 (会议室)']);
    assert.equal(peers.gone({id: '3003', name: '', address: '10.0.0.3', port: 8686}).name,
                 '王五 (会议室)');
    assert.deepEqual(peers.all(), []);
    peers.reset([{id: 1, name: 'a', address: 'x', port: 1}, {id: 2, name: 'b', address: 'y', port: 2}]);
    assert.equal(peers.all().length, 2);
});
