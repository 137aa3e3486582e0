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
    // Tab moves the focus on, as on any page: the demo, which ignores it, never sees it. This
    // listener comes before the demo's own, which would keep the browser from moving the focus.
    window.addEventListener('keydown', (event) => {
        if (event.key === 'Tab') event.stopImmediatePropagation();
    }, true);

    // A tap on a touch screen does what the c key does; a swipe, a pinch or a long press does
    // not. Only the fingers on the canvas count: one resting elsewhere on the screen does not
    // make a tap a pinch. The listeners are passive and cancel nothing, so the browser scrolls,
    // pans and zooms at once, whatever the demo is doing. They listen on the window, ahead of
    // GLUT's own, and keep the canvas's touches from those: the demo asks for no mouse, so GLUT's
    // turning touches into mouse events has nothing to do, and its cancelling each touch's end
    // is an error to a browser that is scrolling.
    let tap = null;
    const touches = {
        touchstart: (event) => {
            const touch = event.targetTouches[0];
            tap = event.targetTouches.length === 1 ? {x: touch.clientX, y: touch.clientY,
                                                      time: performance.now()} : null;
        },
        touchmove: (event) => {
            const touch = event.targetTouches[0];
            if (tap && (event.targetTouches.length > 1 ||
                        Math.hypot(touch.clientX - tap.x, touch.clientY - tap.y) > 10)) {
                tap = null;
            }
        },
        touchcancel: () => (tap = null),
        touchend: (event) => {
            const tapped = tap && event.targetTouches.length === 0 &&
                           performance.now() - tap.time < 500;
            tap = null;
            if (!tapped) return;
            for (const type of ['keydown', 'keyup']) {
                window.dispatchEvent(new KeyboardEvent(type, {key: 'c', code: 'KeyC',
                                                              keyCode: 67}));
            }
        },
    };
    for (const [type, handle] of Object.entries(touches)) {
        window.addEventListener(type, (event) => {
            if (event.target !== canvas) return;
            event.stopImmediatePropagation();
            handle(event);
        }, {capture: true, passive: true});
    }

    // When the browser takes the graphics away (a reset of the graphics processor, or a phone
    // reclaiming them), the page says so; when they come back, it starts the demo again.
    canvas.addEventListener('webglcontextlost', (event) => {
        event.preventDefault();  // asks for the context back
        cannotRun('The browser has taken the graphics away from this demo. It starts again ' +
                  'as soon as they come back.');
    });
    canvas.addEventListener('webglcontextrestored', () => location.reload());
    // No key scrolls the page.
    const scrolling = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
                       'Home', 'End', ' ', 'Spacebar'];
    window.addEventListener('keydown', (event) => {
        if (scrolling.includes(event.key)) event.preventDefault();
    });

    // The canvas's pixels are the screen's: its CSS size times the device's pixel ratio, made
    // again whenever either changes (a window moved to another screen, the browser's zoom).
    let running = false;
    const desktopWidth = 350;  // the desktop program's window
    function fitCanvas() {
        if (!running) return;
        const box = canvas.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) return;
        const ratio = window.devicePixelRatio || 1;
        const width = Math.round(box.width * ratio);
        const height = Math.round(box.height * ratio);
        // The text keeps its size in CSS pixels, but on a canvas narrower than the desktop's
        // window it shrinks with the scene, so that it still fits.
        Module._zovore1SetTextScale(Math.min(width / box.width, width / desktopWidth));
        if (canvas.width !== width || canvas.height !== height) {
            Module.setCanvasSize(width, height);
        }
    }
    new ResizeObserver(fitCanvas).observe(canvas);
    window.addEventListener('resize', fitCanvas);
    (function watchRatio() {
        const ratio = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
        ratio.addEventListener('change', () => {
            fitCanvas();
            watchRatio();
        }, {once: true});
    })();

    window.Module = {
        canvas: canvas,
        // Every file the page loads is named by its content, so that no cache on the way ever
        // pairs an old file with a new one.
        locateFile: (file) => (file === 'zovore1.wasm' ? '@WASM@' : file),
        onAbort: (what) => cannotRun('The demo stopped: ' + what),
        // The program itself writes nothing; what comes here are the GL emulation's notices.
        printErr: (text) => console.warn(text),
        // Once it runs: how many clock ticks and frames so far, for tests and measurements, and
        // the ball's and the box's exact state, for the tests that compare it with every build's.
        onRuntimeInitialized: () => {
            window.zovore1 = {
                ticks: Module._zovore1Ticks,
                frames: Module._zovore1Frames,
                exactState: () => Module.UTF8ToString(Module._zovore1ExactState()),
            };
        },
        // Once the demo has made its window, the canvas takes the screen's pixels. Then, with
        // all of the page downloaded, the service worker keeps a copy for visits with no network
        // (where the browser allows one: on https or this machine).
        postRun: () => {
            running = true;
            fitCanvas();
            // A worker that will not keep this page says why.
            navigator.serviceWorker?.addEventListener('message', (event) => {
                if (typeof event.data?.zovore1 === 'string') console.warn(event.data.zovore1);
            });
            navigator.serviceWorker?.startMessages();
            navigator.serviceWorker?.register('sw.js').catch(
                (error) => console.warn('The demo will need the network next time: ' + error));
        },
    };
    const demo = document.createElement('script');
    demo.src = '@JS@';
    demo.onerror = () => cannotRun('The demo could not be loaded.');
    document.body.appendChild(demo);
})();
