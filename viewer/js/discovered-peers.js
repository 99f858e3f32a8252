// The programs that LAN discovery heard of, and how each relates to the saved colleagues: a
// stranger to add, a colleague who moved to another address or port, or a colleague as saved.
// Touches no page object, so it can be tested on its own.

function key(peer) {
    return `${peer.id}@${peer.address}:${peer.port}`;
}

/// A peer as the page keeps it: {id, name, address, port} with texts for id, address and port.
export function normalizedPeer({id, name, address, port}) {
    return {id: String(id), name: String(name || ''), address: String(address),
            port: String(Number(port))};
}

export class DiscoveredPeers {
    constructor() {
        this.peers_ = new Map();  // key -> peer, in the order they were found
    }

    /// A peer is there (new or renamed).
    found(peer) {
        const p = normalizedPeer(peer);
        this.peers_.set(key(p), p);
        return p;
    }

    /// A peer left; the peer as it was known (or as given when unknown).
    gone(peer) {
        const p = normalizedPeer(peer);
        const known = this.peers_.get(key(p));
        this.peers_.delete(key(p));
        return known || p;
    }

    /// Replaces the whole list (the program's list after a restart of the page).
    reset(peers) {
        this.peers_.clear();
        for (const p of peers) {
            this.found(p);
        }
    }

    /// Every peer, in the order found.
    all() {
        return [...this.peers_.values()];
    }

    /// What to offer for each peer not saved as it is: {peer, action, colleague}, action 'add'
    /// for a stranger, 'move' for a saved colleague now at another address or port.
    offers(colleagues) {
        const out = [];
        // A program heard at its saved address is where it was saved, even when it is heard
        // at another address too (a second network card): no move is offered for it then.
        const atSavedPlace = new Set([...this.peers_.values()]
            .filter((peer) => savedAs(peer, colleagues)).map((peer) => peer.id));
        const offeredMove = new Set();
        for (const peer of this.peers_.values()) {
            const saved = colleagues.find((c) => String(c.id) === peer.id);
            if (!saved) {
                out.push({peer, action: 'add', colleague: null});
            } else if (!atSavedPlace.has(peer.id) && !offeredMove.has(peer.id)) {
                offeredMove.add(peer.id);
                out.push({peer, action: 'move', colleague: saved});
            }
        }
        return out;
    }
}

/// The saved colleague a peer is, exactly (same id, address and port), or null.
export function savedAs(peer, colleagues) {
    const p = normalizedPeer(peer);
    return colleagues.find((c) => String(c.id) === p.id && String(c.address) === p.address &&
                           String(c.port) === p.port) || null;
}
