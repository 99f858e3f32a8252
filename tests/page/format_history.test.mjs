// Times, sizes, path lists and the history's bounds.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {formatSize, splitPaths, timeOfDay, whenText} from '../../viewer/js/format.js';
import {overflow, restored, timeline, unreadCounts} from '../../viewer/js/history-model.js';

test('times are 24-hour, with the date only when not today', () => {
    const afternoon = new Date(2026, 11, 13, 14, 3, 7);
    assert.equal(timeOfDay(afternoon), '14:03:07');
    assert.equal(timeOfDay(new Date(2026, 0, 2, 0, 0, 9)), '00:00:09');
    assert.equal(whenText(afternoon.getTime(), new Date(2026, 11, 13, 23, 0)), '14:03:07');
    assert.equal(whenText(afternoon.getTime(), new Date(2026, 11, 14, 0, 1)),
                 '2026-12-13 14:03:07');
});

test('sizes and path lists', () => {
    assert.deepEqual([0, 1023, 1024, 1536, 10 * 1048576].map(formatSize),
                     ['0 B', '1023 B', '1.00 KB', '1.50 KB', '10.0 MB']);
    assert.deepEqual(splitPaths('/a b/c.txt|/d|\r\n/e|'), ['/a b/c.txt', '/d', '/e']);
});

function entries(layout) {
    // layout: [[conv, count], ...] -> entries with rising times
    const out = [];
    let id = 0;
    for (const [conv, count] of layout) {
        for (let i = 0; i < count; ++i) {
            ++id;
            out.push({id, conv, time: 1000 + id, direction: id % 2 ? 'in' : 'out', read: false});
        }
    }
    return out;
}

test('the history drops the oldest entries past its bounds', () => {
    const all = entries([['id:1', 5], ['id:2', 3]]);
    assert.deepEqual(overflow(all, 3, 100), [1, 2]);  // id:1 keeps its newest three
    assert.deepEqual(overflow(all, 10, 6), [1, 2]);  // six in all: the oldest two go
    assert.deepEqual(overflow(all, 3, 4).sort((a, b) => a - b), [1, 2, 3, 4]);
    assert.deepEqual(overflow(all, 10, 100), []);
});

test('restored entries, unread counts and the timeline order', () => {
    assert.equal(restored({state: 'running'}).state, 'interrupted');
    assert.equal(restored({state: 'sending'}).state, 'interrupted');
    assert.equal(restored({state: 'delivered'}).state, 'delivered');
    const all = entries([['id:1', 3], ['addr:10.0.0.9', 2]]);
    all[0].read = true;
    assert.deepEqual([...unreadCounts(all)], [['id:1', 1], ['addr:10.0.0.9', 1]]);
    const shuffled = [all[2], all[0], all[4], all[1]];
    assert.deepEqual(timeline(shuffled, 'id:1').map((e) => e.id), [1, 2, 3]);
});
