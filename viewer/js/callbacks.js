// The functions the program calls by name (i_...). Each one hands its call to the handler the
// app registered for it through zvPage.on; a callback without a handler answers as if the page
// did not care.
//
// A classic script, not a module: the program looks for i_getTop as soon as the page has
// loaded, and only classic scripts are sure to have run by then.
(function () {
'use strict';

const handlers = new Map();

window.zvPage = {
    /// Registers the handler of one event; its return value is the callback's answer.
    on(event, handler) {
        handlers.set(event, handler);
    },
};

function emit(event, detail) {
    const handler = handlers.get(event);
    return handler ? handler(detail) : undefined;
}

// Present for the program's first-load check; never called.
window.i_getTop = function () {
    return 1;
};

// Asked each time the page asks for its external object: 1 keeps the program's object after a
// reload too.
window.i_exe_getcom = function () {
    return 1;
};

// Drag and drop: kind 1 files, 2 text. A non-zero answer accepts the drop.
window.i_DropFile_Over = function (keyState, x, y, kind) {
    return emit('dragover', {keyState, x, y, kind}) === false ? 0 : 1;
};
window.i_DropFile_Leave = function () {
    emit('dragleave');
};
window.i_DropFile_DoDrop = function (text, keyState, x, y, kind) {
    emit('drop', {text, keyState, x, y, kind});
};

// The quit question: closing the window passes 1; the tray's quit passes nothing.
window.i_VOZIDA_JUGE_COULD_QUIT = function (fromClose) {
    const answer = emit('quit', {fromClose: fromClose === 1});
    return answer === undefined ? true : answer;
};

// Tray menu items and texts.
window.i_TrayMenu_0 = function () {
    emit('tray-settings');
};
window.i_TrayMenu_2 = function () {
    emit('tray-logout');
};
window.i_EXE_GetTxt = function (position) {
    return emit('tray-text', position);
};

// Files handed over by the file manager's send menu or a second start of the program.
window.i_SendFile = function (code, text) {
    emit('send-file', {code, text});
};
})();
