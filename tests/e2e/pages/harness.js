// Shared by the test pages: the test object, a log the test reads back, and checks.
var t = new ActiveXObject('zv2.TestHooks');

function log(text) {
    t.Log(String(text));
}

// Logs "ok <name>" or "FAIL <name>: <detail>".
function check(name, actual, expected) {
    if (actual === expected) {
        log('ok ' + name);
    } else {
        log('FAIL ' + name + ': got ' + JSON.stringify(actual) + ', want ' + JSON.stringify(expected));
    }
}

// Logs the exception a function throws ("" when it does not throw).
function thrown(f) {
    try {
        f();
        return '';
    } catch (e) {
        return String(e);
    }
}

function i_getTop() {
    return 1;
}

// Ends the run once: logs "end <code>" (the tests read it) and quits with the code.
var runEnded = false;
function end(code) {
    if (!runEnded) {
        runEnded = true;
        log('end ' + code);
        t.Quit(code);
    }
}

// A driver may set this to a function giving more lines to log when it fails.
var failDetails = null;

// Logs "FAIL <text>" (and the driver's details) and ends with 3.
function fail(text) {
    log('FAIL ' + text);
    for (const line of failDetails ? failDetails() : []) {
        log(line);
    }
    end(3);
}

// Polls cond() until it gives a true value, then calls then(value); fails when ms pass first
// or when cond() throws.
function waitFor(what, cond, then, ms = 10000) {
    const until = Date.now() + ms;
    const step = () => {
        let value;
        try {
            value = cond();
        } catch (e) {
            fail(what + ': ' + e);
            return;
        }
        if (value) {
            then(value);
        } else if (Date.now() > until) {
            fail('waiting for ' + what);
        } else {
            setTimeout(step, 20);
        }
    };
    step();
}

// waitFor that logs "ok <what>" once cond() holds.
function waitForOk(what, cond, then, ms) {
    waitFor(what, cond, (value) => {
        log('ok ' + what);
        then(value);
    }, ms);
}

// waitFor as a promise.
function waitUntil(what, cond, ms) {
    return new Promise((resolve) => waitFor(what, cond, resolve, ms));
}
