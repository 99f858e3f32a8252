// The rules of the conversation history, apart from where it is stored: how much is kept, how
// entries restored after a restart look, and the unread counts. An entry:
//   {id, conv, kind: 'message'|'file', direction: 'in'|'out', time (ms since 1970), text,
//    state, read, ...}
// Pure: no page objects.

export const kMaxPerConversation = 1000;
export const kMaxTotal = 20000;

/// The ids to drop so that no conversation keeps more than perConversation entries and all
/// together no more than total, the oldest going first. Entries are given in any order.
export function overflow(entries, perConversation = kMaxPerConversation, total = kMaxTotal) {
    const byAge = [...entries].sort((a, b) => a.time - b.time || a.id - b.id);
    const drop = new Set();
    const counts = new Map();
    for (const e of byAge) {
        counts.set(e.conv, (counts.get(e.conv) || 0) + 1);
    }
    for (const e of byAge) {
        if (counts.get(e.conv) > perConversation) {
            drop.add(e.id);
            counts.set(e.conv, counts.get(e.conv) - 1);
        }
    }
    let left = byAge.length - drop.size;
    for (const e of byAge) {
        if (left <= total) {
            break;
        }
        if (!drop.has(e.id)) {
            drop.add(e.id);
            --left;
        }
    }
    return [...drop];
}

// States of entries that were still under way when the program stopped.
const kUnderway = new Set(['sending', 'running', 'queued']);

/// An entry as it is shown after a restart: what was under way then is interrupted now.
export function restored(entry) {
    return kUnderway.has(entry.state) ? {...entry, state: 'interrupted'} : entry;
}

/// Unread incoming entries per conversation: Map key -> count.
export function unreadCounts(entries) {
    const counts = new Map();
    for (const e of entries) {
        if (e.direction === 'in' && !e.read) {
            counts.set(e.conv, (counts.get(e.conv) || 0) + 1);
        }
    }
    return counts;
}

/// The entries of one conversation, oldest first.
export function timeline(entries, conv) {
    return entries.filter((e) => e.conv === conv).sort((a, b) => a.time - b.time || a.id - b.id);
}
