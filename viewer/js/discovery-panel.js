// LAN discovery in the page: announces this user while the receive server listens, shows the
// programs found on the LAN that are not saved colleagues under the colleague list
// ("局域网中发现") with a one-click "添加" (or "更新地址" for a colleague who moved), and tells
// presence when a saved colleague is found (online) or says goodbye (offline) through the
// document event `zv:presence` with origin 'discovery'.

import * as host from './host.js';
import * as store from './colleague-store.js';
import * as panel from './colleagues-panel.js';
import {DiscoveredPeers, savedAs} from './discovered-peers.js';
import {me} from './identity.js';

// The most programs the list shows; more are summed up in one line.
const kShown = 8;
// Event numbers of the discovery function.
const kFound = 1;
const kGone = 2;

const peers = new DiscoveredPeers();
let running = false;

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

function tellPresence(peer, state) {
    const colleague = savedAs(peer, store.list());
    if (colleague) {
        document.dispatchEvent(new CustomEvent('zv:presence', {detail: {
            id: colleague.id, state, address: peer.address, port: peer.port,
            origin: 'discovery'}}));
    }
}

// The name a peer goes by here: its own without the characters the colleague list cannot
// keep, or its user id.
function shownName(peer) {
    return peer.name.replace(/[<>]/g, '').trim() || `用户 ${peer.id}`;
}

function take(offer) {
    const {peer, action, colleague} = offer;
    const all = store.list();
    const index = action === 'move' ? all.findIndex((c) => c.id === colleague.id) : -1;
    const entry = action === 'move' ? {...colleague, address: peer.address, port: peer.port}
        : {name: shownName(peer), id: peer.id, address: peer.address, port: peer.port,
           folder: ''};
    const problem = store.save(entry, index);
    if (problem) {
        showMessage(problem);
        return;
    }
    showMessage(action === 'move' ? `已更新 ${entry.name} 的地址` : `已添加同事 ${entry.name}`);
    panel.select(entry.id);
    tellPresence(peer, 'online');
}

function render() {
    const box = document.getElementById('discovered');
    const list = document.getElementById('discovered-list');
    if (!box || !list) {
        return;
    }
    const offers = peers.offers(store.list());
    list.replaceChildren();
    for (const offer of offers.slice(0, kShown)) {
        const li = document.createElement('li');
        li.className = 'discovered';
        li.dataset.id = offer.peer.id;
        li.innerHTML = '<span class="name"></span><span class="where"></span>' +
            '<button type="button" class="small add"></button>';
        li.querySelector('.name').textContent = offer.peer.name || `用户 ${offer.peer.id}`;
        li.querySelector('.where').textContent = `${offer.peer.address}:${offer.peer.port}`;
        li.title = `编号 ${offer.peer.id}`;
        const button = li.querySelector('.add');
        button.textContent = offer.action === 'move' ? '更新地址' : '添加';
        button.addEventListener('click', () => take(offer));
        list.append(li);
    }
    if (offers.length > kShown) {
        const more = document.createElement('li');
        more.className = 'hint';
        more.textContent = `另有 ${offers.length - kShown} 个程序未列出`;
        list.append(more);
    }
    box.hidden = offers.length === 0;
}

function onDiscovery(event, id, name, address, port) {
    const peer = {id, name, address, port};
    if (Number(event) === kFound) {
        tellPresence(peers.found(peer), 'online');
    } else if (Number(event) === kGone) {
        tellPresence(peers.gone(peer), 'offline');
    }
    render();
}

/// Announces this user on the LAN while the receive server listens on port; says goodbye
/// when it does not. Call after every (re)start of the server.
export function followServer(listening, port) {
    if (!listening) {
        if (running) {
            host.stopDiscovery();
            running = false;
        }
        peers.reset([]);
        render();
        return;
    }
    const self = me();
    running = host.startDiscovery(onDiscovery, self.id, self.name, port);
    peers.reset(running ? host.discoveredList() : []);
    render();
}

/// Wires the list to the colleague list's changes.
export function initDiscoveryPanel() {
    panel.onSelect(render);
    render();
}
