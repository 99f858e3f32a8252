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
