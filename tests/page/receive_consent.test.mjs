// The decisions behind "ask before receiving" and "accept files only from saved colleagues".
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {createConsentRules} from '../../viewer/js/consent-rules.js';

const timing = {askMs: 18000, coverMs: 60000, goneMs: 2500, maxAsking: 4};
const asking = {ask: true, onlySaved: false, saved: true};

test('the settings decide before anybody is asked', () => {
    const cases = [
        // [settings, verdict]
        [{ask: false, onlySaved: false, saved: false}, 'accept'],
        [{ask: false, onlySaved: true, saved: true}, 'accept'],
        [{ask: false, onlySaved: true, saved: false}, 'refuse'],
        [{ask: true, onlySaved: true, saved: false}, 'refuse'],
        [{ask: true, onlySaved: false, saved: false}, 'ask'],
        [{ask: true, onlySaved: true, saved: true}, 'ask'],
    ];
    for (const [settings, verdict] of cases) {
        const rules = createConsentRules(timing);
        assert.equal(rules.judge(7, 0, settings), verdict, JSON.stringify(settings));
        assert.equal(rules.isPending(7), verdict === 'ask');
    }
});

test('one question per sender, and the answer covers a batch for a while', () => {
    for (const accepted of [true, false]) {
        const verdict = accepted ? 'accept' : 'refuse';
        const rules = createConsentRules(timing);
        // Four files of one batch ask at once; another sender is asked on its own.
        for (let file = 0; file < 4; ++file) {
            assert.equal(rules.judge(7, 100 + file, asking), 'ask');
        }
        assert.equal(rules.judge(8, 150, asking), 'ask');
        rules.decide(7, accepted, 1000);
        assert.equal(rules.isPending(7), false);
        assert.equal(rules.isPending(8), true);
        assert.equal(rules.judge(7, 1300, asking), verdict);
        // Each covered file renews the cover; a long pause ends it and the sender is asked anew.
        assert.equal(rules.judge(7, 1300 + 59000, asking), verdict);
        assert.equal(rules.judge(7, 1300 + 59000 + 59000, asking), verdict);
        assert.equal(rules.judge(7, 1300 + 59000 + 59000 + 60001, asking), 'ask');
    }
});

test('no answer is a refusal; a sender that stops asking just loses its prompt', () => {
    const rules = createConsentRules(timing);
    assert.equal(rules.judge(7, 0, asking), 'ask');
    assert.equal(rules.judge(9, 0, asking), 'ask');
    for (let t = 300; t < 18000; t += 300) {
        assert.equal(rules.judge(7, t, asking), 'ask', `at ${t} ms`);
    }
    assert.deepEqual(rules.sweep(17800), [{sender: 9, outcome: 'gone'}]);
    assert.equal(rules.judge(7, 18000, asking), 'refuse');
    assert.equal(rules.judge(7, 18300, asking), 'refuse', 'the rest of the batch');
    // The sweep ends a prompt that nobody answered even between two questions.
    assert.equal(rules.judge(9, 20000, asking), 'ask');
    assert.deepEqual(rules.sweep(20000 + 18000), [{sender: 9, outcome: 'timeout'}]);
    assert.equal(rules.judge(9, 38100, asking), 'refuse');
});

test('made-up sender ids cannot bury the page in questions', () => {
    const rules = createConsentRules(timing);
    for (let sender = 1; sender <= 4; ++sender) {
        assert.equal(rules.judge(sender, 0, asking), 'ask');
    }
    assert.equal(rules.judge(5, 10, asking), 'refuse');
    assert.equal(rules.isPending(5), false);
    assert.equal(rules.judge(1, 300, asking), 'ask', 'the senders asked about still are');
    rules.decide(2, true, 400);
    assert.equal(rules.judge(5, 500, asking), 'ask', 'a free place is taken again');
});
