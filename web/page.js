// Starts the demo in the page's canvas, or says in plain words why it cannot run here.
(function () {
    'use strict';
    const canvas = document.getElementById('canvas');
    const message = document.getElementById('message');

    function cannotRun(text) {
        canvas.hidden = true;
        message.textContent = text;
        message.hidden = false;
    }

    if (typeof WebAssembly !== 'object') {
        cannotRun('This demo needs WebAssembly, which this browser does not offer or has ' +
                  'switched off.');
        return;
    }
    const probe = document.createElement('canvas').getContext('webgl');
    if (!probe) {
        cannotRun('This demo needs WebGL, which this browser does not offer or has switched ' +
                  'off. Turning on hardware acceleration in its settings may help.');
        return;
    }
    const lose = probe.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();

    // The keys reach the demo wherever the focus is; the canvas has it, as a window would.
    canvas.focus();
    canvas.addEventListener('mousedown', () => canvas.focus());
    // A tap on a touch screen does what the c key does.
    canvas.addEventListener('touchend', (event) => {
        event.preventDefault();
        for (const type of ['keydown', 'keyup']) {
            window.dispatchEvent(new KeyboardEvent(type, {key: 'c', code: 'KeyC', keyCode: 67}));
        }
    });
    // No key scrolls the page.
    const scrolling = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
                       'Home', 'End', ' ', 'Spacebar'];
    window.addEventListener('keydown', (event) => {
        if (scrolling.includes(event.key)) event.preventDefault();
    });

    window.Module = {
        canvas: canvas,
        onAbort: (what) => cannotRun('The demo stopped: ' + what),
        // The program itself writes nothing; what comes here are the GL emulation's notices.
        printErr: (text) => console.warn(text),
        // Once it runs: how many clock ticks and frames so far, for tests and measurements.
        onRuntimeInitialized: () => {
            window.zovore1 = {ticks: Module._zovore1Ticks, frames: Module._zovore1Frames};
        },
    };
    const demo = document.createElement('script');
    demo.src = 'zovore1.js';
    demo.onerror = () => cannotRun('The demo could not be loaded.');
    document.body.appendChild(demo);
})();
