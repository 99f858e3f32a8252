// The probe scheduler of the colleagues panel: few probes at once, one per colleague, urgent
// ones first, no repeat within the gap, stale answers still reported with the key they were for.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {ProbeScheduler, probeKey} from '../../viewer/js/probe-scheduler.js';

function colleague(id, address = '10.0.0.1', port = '8686') {
    return {id: String(id), name: `c${id}`, address, port};
}

// A scheduler whose probes wait until the test answers them.
function harness(options = {}) {
    const started = [];
    const answers = [];
    let clock = 0;
    const scheduler = new ProbeScheduler(
        (c, done) => started.push({c, done}),
        (c, state) => answers.push(`${probeKey(c)}=${state}`),
        {parallel: 2, gapMs: 1000, now: () => clock, ...options});
    return {scheduler, started, answers, advance: (ms) => { clock += ms; }};
}

test('many colleagues: at most `parallel` probes run, the rest follow as answers come', () => {
    const {scheduler, started, answers} = harness();
    for (let i = 1; i <= 5; ++i) {
        assert.equal(scheduler.request(colleague(i)), true);
    }
    assert.deepEqual(started.map((s) => s.c.id), ['1', '2']);
    started[0].done('online');
    started[0].done('offline');  // a second answer to one probe is ignored
    assert.deepEqual(started.map((s) => s.c.id), ['1', '2', '3']);
    assert.deepEqual(answers, ['1@10.0.0.1:8686=online']);
    assert.equal(scheduler.busy(colleague(4)), true);
    assert.equal(scheduler.busy(colleague(1)), false);
});

test('one colleague is never probed twice at once; urgent requests go first', () => {
    const {scheduler, started} = harness({parallel: 1});
    scheduler.request(colleague(1));
    scheduler.request(colleague(2));
    scheduler.request(colleague(3));
    assert.equal(scheduler.request(colleague(1)), true);  // running: nothing new
    scheduler.request(colleague(3), {urgent: true});       // waiting: moved ahead of 2
    started[0].done('online');
    assert.deepEqual(started.map((s) => s.c.id), ['1', '3']);
});

test('within the gap a colleague is not probed again unless forced; a new address is', () => {
    const {scheduler, started, advance} = harness();
    scheduler.request(colleague(1));
    started[0].done('offline');
    const cases = [
        // [what, request, expected result, probes started in all]
        ['again at once', () => scheduler.request(colleague(1)), false, 1],
        ['other port', () => scheduler.request(colleague(1, '10.0.0.1', '9000')), true, 2],
        ['forced', () => scheduler.request(colleague(1), {force: true}), true, 3],
    ];
    for (const [what, request, result, count] of cases) {
        assert.equal(request(), result, what);
        assert.equal(started.length, count, what);
    }
    started[2].done('online');
    advance(1000);
    assert.equal(scheduler.request(colleague(1)), true, 'after the gap');
});

test('keepOnly drops waiting probes of removed colleagues', () => {
    const {scheduler, started} = harness({parallel: 1});
    scheduler.request(colleague(1));
    scheduler.request(colleague(2));
    scheduler.request(colleague(3));
    scheduler.keepOnly([colleague(1), colleague(3)]);
    started[0].done('online');
    assert.deepEqual(started.map((s) => s.c.id), ['1', '3']);
});
