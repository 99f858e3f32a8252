// Paths handed over by the file manager or by a later start of the program.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {handedPaths} from '../../viewer/js/send-menu.js';

test('handed-over paths: the file manager list, quoted arguments, one bare path', () => {
    const cases = [
        ['/home/a/x.txt|/home/a/y z.txt|', ['/home/a/x.txt', '/home/a/y z.txt']],
        ['"/home/a/报告 2026.docx"', ['/home/a/报告 2026.docx']],
        ['"/home/a/x.txt" "/home/a/y z.txt"', ['/home/a/x.txt', '/home/a/y z.txt']],
        ['/home/a/one file.txt', ['/home/a/one file.txt']],
        ['', []],
    ];
    for (const [text, paths] of cases) {
        assert.deepEqual(handedPaths(text), paths, text);
    }
});
