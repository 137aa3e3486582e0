// The web build's page in Debian's Chromium: what every build of the demo must show and do, as
// the desktop's window tests check it, and what only a page must do. The folder served is
// ZOVORE1_WEB_BUILD/site; the reference frame is the desktop's.
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';
import {after, before, test} from 'node:test';

import * as h from './harness.mjs';

const site = join(process.env.ZOVORE1_WEB_BUILD ?? '', 'site');
const data = new URL('../data/', import.meta.url).pathname;
const reference = join(data, 'scene-at-rest.ppm');
const limit = {timeout: 120000};

let server;
before(async () => {
    server = await h.serve(site);
});
after(async () => {
    await server?.close();
});

// Opens the page in a browser of its own, which closes however the test ends. Every uncaught
// error, failed request and error response is kept in problems.
async function withPage(t, options, run) {
    const browser = await h.launchChromium(options.args);
    t.after(() => browser.close());
    const context = await browser.newContext(options.context ?? {});
    const page = await context.newPage();
    if (options.before) await page.addInitScript(options.before, options.beforeArgument);
    const problems = [];
    const requested = [];
    page.on('request', (request) => requested.push(request.url()));
    page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
    page.on('response', (response) => {
        if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
    });
    page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    await page.goto(server.url);
    await run(page, problems, requested);
}

async function firstFrame(page) {
    assert.ok(await h.eventually(async () => (await h.frames(page)) > 0, 30000), 'no frame drawn');
}

// Presses keys, then c, and waits until the outlines show as expected and stay so for a few
// frames. Keys are handled in order, so this also proves the keys before it were handled.
async function pressCAndWaitForOutlines(page, on, keysBefore = []) {
    for (const key of keysBefore) await page.keyboard.press(key);
    await page.keyboard.press('c');
    const shown = async () => {
        const lines = h.outlinePixels(await h.canvasPicture(page));
        return on ? lines > h.limits.outlinePixelsWhenOn : lines === 0;
    };
    const settled = await h.eventually(async () => {
        if (!(await shown())) return false;
        const from = await h.frames(page);
        await h.eventually(async () => (await h.frames(page)) >= from + 3, 5000);
        return shown();
    });
    assert.ok(settled, `the outlines are not ${on ? 'on' : 'off'} after ${[...keysBefore, 'c']}`);
}

test('opens titled, with a 350 x 350 canvas that has the focus, and nothing goes wrong', limit,
     async (t) => {
    await withPage(t, {}, async (page, problems) => {
        await firstFrame(page);
        assert.equal(await page.title(), 'ZovoRE1, FreeGLUT, C++');
        const box = await page.locator('canvas').boundingBox();
        assert.deepEqual([box.width, box.height], [350, 350]);
        assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [350, 350]);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
        // A few seconds of running, the explosion included, then the tally.
        await h.eventually(async () => (await h.ticks(page)) >= 300, 60000);
        assert.deepEqual(problems, []);
    });
});

// Once the ball and the box have flown out of sight the scene stands still: that frame must be
// the desktop's reference to within its limit. The clock counts ticks, so the wait does too.
test('the scene at rest matches the reference frame', limit, async (t) => {
    await withPage(t, {}, async (page, problems) => {
        assert.ok(await h.eventually(async () => (await h.ticks(page)) >= 500, 90000),
                  'the clock never reached 500 ticks');
        const rest = await h.canvasPicture(page);
        assertLike(t, rest, reference, 'web-scene-at-rest-seen.ppm');
        assert.deepEqual(problems, []);
    });
});

// Whether picture matches the reference file within most unlike pixels; if not, it is written
// to seen.
function assertLike(t, picture, referenceFile, seen, most = h.limits.mostUnlike) {
    const different = h.pixelsUnlike(picture, h.readPpm(referenceFile));
    t.diagnostic(`${different} pixels unlike ${referenceFile}`);
    if (different > most) h.writePpm(picture, seen, writeFileSync);
    assert.ok(different <= most,
              `${different} pixels unlike ${referenceFile}; this run's frame is in ${seen}`);
}

// Frames in motion, before the explosion, with the ball, the box and the outlines in view: the
// clock is held at the tick of each of the desktop's committed frames in motion, and the page's
// frame of that tick must match it.
const ticksInMotion = readdirSync(data)
    .map((file) => file.match(/^scene-at-tick-(\d+)\.ppm$/)?.[1])
    .filter(Boolean).map(Number).sort((a, b) => a - b);
test('there are frames in motion to compare with', () => {
    assert.ok(ticksInMotion.length >= 3, `frames of ticks ${ticksInMotion} only`);
});
for (const tick of ticksInMotion) {
    test(`the frame of tick ${tick}, in motion, matches the desktop's`, limit, async (t) => {
        await withPage(t, {before: h.holdClock, beforeArgument: tick}, async (page, problems) => {
            const shown = await h.eventually(() => page.evaluate(
                () => window.zovore1Held !== undefined && zovore1.frames() > zovore1Held), 60000);
            assert.ok(shown, `the clock never reached tick ${tick}`);
            assert.equal(await h.ticks(page), tick);
            const frame = await h.canvasPicture(page);
            assertLike(t, frame, join(data, `scene-at-tick-${tick}.ppm`),
                       `web-scene-at-tick-${tick}-seen.ppm`, h.limits.mostUnlikeInMotion);
            assert.deepEqual(problems, []);
        });
    });
}

// The page simulates bit for bit as every other build: held at tick 900, well past the explosion,
// the ball's and the box's exact state is the one committed for that tick.
test('the exact state at tick 900 is the one every build reproduces', limit, async (t) => {
    await withPage(t, {before: h.holdClock, beforeArgument: 900}, async (page, problems) => {
        const held = await h.eventually(
            () => page.evaluate(() => window.zovore1Held !== undefined), 60000);
        assert.ok(held, 'the clock never reached tick 900');
        assert.equal(await h.ticks(page), 900);
        assert.equal(`900${await page.evaluate(() => zovore1.exactState())}`,
                     h.committedExactState(900));
        assert.deepEqual(problems, []);
    });
});

test('c switches the outlines off and on; shift+c and other keys do not', limit, async (t) => {
    await withPage(t, {}, async (page) => {
        await firstFrame(page);
        assert.ok(h.outlinePixels(await h.canvasPicture(page)) > h.limits.outlinePixelsWhenOn,
                  'outlines are on at start');
        await pressCAndWaitForOutlines(page, false);
        await pressCAndWaitForOutlines(page, true, ['Shift+C', 'x', 'Space', 'Enter', 'ArrowDown']);
        await pressCAndWaitForOutlines(page, false, ['Shift+C']);
    });
});

test('a click gives the canvas the focus again, and no key scrolls the page', limit, async (t) => {
    // A window too small for the page, so that it could scroll, and scrolling that happens at
    // once, so that a key's scroll shows as soon as the key has been handled.
    const countKeys = () => {
        window.keysSeen = 0;
        addEventListener('keydown', () => ++window.keysSeen);
    };
    const options = {args: ['--disable-smooth-scrolling'], before: countKeys,
                     context: {viewport: {width: 300, height: 200}}};
    await withPage(t, options, async (page) => {
        await firstFrame(page);
        await page.evaluate(() => document.activeElement.blur());
        await page.locator('canvas').click();
        assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
        // The click scrolled the canvas into view; back to the top-left corner.
        await page.evaluate(() => scrollTo(0, 0));
        const keys = ['Space', 'PageDown', 'ArrowDown', 'End', 'ArrowRight'];
        for (const key of keys) await page.keyboard.press(key);
        const arrived = await h.eventually(
            () => page.evaluate((n) => window.keysSeen === n, keys.length));
        assert.ok(arrived, 'the keys never arrived');
        const from = await h.frames(page);
        await h.eventually(async () => (await h.frames(page)) >= from + 10);
        assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
    });
});

test('a tap on a touch screen does what c does', limit, async (t) => {
    await withPage(t, {context: {hasTouch: true, isMobile: true}}, async (page) => {
        await firstFrame(page);
        await page.locator('canvas').tap();
        const off = await h.eventually(
            async () => h.outlinePixels(await h.canvasPicture(page)) === 0);
        assert.ok(off, 'the tap left the outlines on');
    });
});

// A browser with WebGL switched off, and one without WebAssembly.
const withoutWebAssembly = () => delete window.WebAssembly;
for (const [missing, options] of [['WebGL', {args: ['--disable-webgl', '--disable-3d-apis']}],
                                  ['WebAssembly', {before: withoutWebAssembly}]]) {
    test(`says in plain words that it needs ${missing} where it is missing`, limit, async (t) => {
        await withPage(t, options, async (page, problems) => {
            const message = page.locator('#message');
            await message.waitFor({state: 'visible', timeout: 30000});
            assert.match(await message.textContent(), new RegExp(`needs ${missing}`));
            assert.equal(await page.locator('canvas').isVisible(), false);
            assert.deepEqual(problems, []);
        });
    });
}

// Touches as a finger makes them, through the browser's own input: each step of a gesture is
// the points touching then, or a number of milliseconds (of the page's time) to hold them.
async function touch(page, steps) {
    const cdp = await page.context().newCDPSession(page);
    let before = [];
    for (const step of steps) {
        if (typeof step === 'number') {
            const from = await page.evaluate(() => performance.now());
            await h.eventually(
                async () => (await page.evaluate(() => performance.now())) >= from + step);
            continue;
        }
        // A point missing from the step before is a finger put down, one missing from this
        // step a finger lifted.
        const type = step.length === 0 ? 'touchEnd' : step.length > before.length ? 'touchStart'
                                                                                : 'touchMove';
        await cdp.send('Input.dispatchTouchEvent', {
            type, touchPoints: step.map(([x, y], id) => ({x, y, id})),
        });
        before = step;
    }
    await cdp.detach();
}

async function outlinesOn(page) {
    return h.outlinePixels(await h.canvasPicture(page)) > h.limits.outlinePixelsWhenOn;
}

// Waits for frames to be drawn after whatever was done last, and says whether the outlines show.
async function outlinesAfterFrames(page) {
    const from = await h.frames(page);
    assert.ok(await h.eventually(async () => (await h.frames(page)) >= from + 5), 'no frames');
    return outlinesOn(page);
}

// The rightmost column of the help text, the only white there is, in a picture of the canvas; and
// where it is in the desktop's window.
function textRight(picture) {
    let right = -1;
    picture.pixels.forEach(([r, g, b], i) => {
        if (r >= 240 && g >= 240 && b >= 240) right = Math.max(right, i % picture.width);
    });
    return right;
}
const textRightOnTheDesktop = textRight(h.readPpm(reference));

for (const width of [360, 320]) {
    test(`fits a phone ${width} CSS pixels wide, square and without sideways scrolling`, limit,
         async (t) => {
        const phone = {viewport: {width, height: 740}, deviceScaleFactor: 3, isMobile: true,
                       hasTouch: true};
        await withPage(t, {context: phone}, async (page, problems) => {
            await firstFrame(page);
            const {scrollWidth, innerWidth} = await page.evaluate(() => ({
                scrollWidth: document.documentElement.scrollWidth, innerWidth,
            }));
            assert.ok(scrollWidth <= innerWidth, `the page is ${scrollWidth} px wide`);
            const box = await page.locator('canvas').boundingBox();
            assert.ok(box.x >= 0 && box.x + box.width <= width, `the canvas spans ${box.x}..` +
                      `${box.x + box.width}`);
            assert.equal(box.width, box.height);
            const picture = await h.canvasPicture(page);
            assert.ok(h.outlinePixels(picture) > h.limits.outlinePixelsWhenOn,
                      'the scene with its outlines shows');
            // The help text shrinks with the scene: it ends where the desktop's does, in
            // proportion, within two of the desktop's pixels.
            const right = textRight(picture);
            const expected = textRightOnTheDesktop * picture.width / 350;
            t.diagnostic(`the text ends at ${right} of ${picture.width}, ${expected} expected`);
            assert.ok(Math.abs(right - expected) <= 2 * picture.width / 350,
                      `the text ends at ${right} of ${picture.width}, not ${expected}`);
            assert.deepEqual(problems, []);
        });
    });
}

// Whether the browser may zoom on a pinch over the canvas: the canvas allows it, and no listener
// cancels the pinch's touches. (Headless Chromium zooms on no pinch, so the zoom itself is not
// seen.)
function keepPinchTouches() {
    window.pinchTouches = [];
    for (const type of ['touchstart', 'touchmove']) {
        window.addEventListener(type, (event) => {
            if (event.touches.length < 2) return;
            // Read once every listener has had the event.
            setTimeout(() => pinchTouches.push(event.defaultPrevented));
        }, true);
    }
}

test('a swipe, a pinch and a long press leave the outlines alone; a tap switches them',
     limit, async (t) => {
    const phone = {viewport: {width: 360, height: 740}, isMobile: true, hasTouch: true};
    await withPage(t, {context: phone, before: keepPinchTouches}, async (page) => {
        await firstFrame(page);
        const box = await page.locator('canvas').boundingBox();
        const x = box.x + box.width / 2, y = box.y + box.height / 2;
        await touch(page, [[[x - 80, y]], [[x - 40, y]], [[x, y]], [[x + 60, y]], []]);
        assert.ok(await outlinesAfterFrames(page), 'a swipe switched the outlines off');
        await touch(page, [[[x - 10, y], [x + 10, y]], [[x - 60, y], [x + 60, y]], []]);
        assert.ok(await outlinesAfterFrames(page), 'a pinch switched the outlines off');
        const pinch = await page.evaluate(() => ({
            touchAction: getComputedStyle(canvas).touchAction, cancelled: pinchTouches,
        }));
        assert.match(pinch.touchAction, /^(auto|manipulation|.*pinch-zoom.*)$/);
        assert.ok(pinch.cancelled.length >= 2 && !pinch.cancelled.includes(true),
                  `a pinch's touches were cancelled: ${pinch.cancelled}`);
        await touch(page, [[[x, y]], 700, []]);
        assert.ok(await outlinesAfterFrames(page), 'a long press switched the outlines off');
        await touch(page, [[[x, y]], []]);
        assert.ok(await h.eventually(async () => !(await outlinesOn(page))),
                  'a tap left the outlines on');
    });
});

// A finger that sweeps across the canvas sideways, on a phone: the page stays, though one finger
// on the canvas belongs to the browser, which could take the sweep as "back" or "forward".
test('a sideways swipe across the canvas leaves the reader on the page, either way', limit,
     async (t) => {
    const phone = {viewport: {width: 360, height: 740}, isMobile: true, hasTouch: true};
    await withPage(t, {context: phone}, async (page, problems) => {
        await page.goto('about:blank');
        await page.goto(server.url);
        await firstFrame(page);
        // What the first load had not finished when it was left is no problem of the page's.
        problems.splice(0);
        const box = await page.locator('canvas').boundingBox();
        const y = box.y + box.height / 2;
        const sweep = (from, by) => Array.from({length: 11}, (_, i) => [[from + (by * i) / 10, y]]);
        for (const [from, by] of [[box.x + 40, 250], [box.x + box.width - 40, -250]]) {
            await touch(page, [...sweep(from, by), []]);
            assert.ok(await demoRuns(page), `the demo is gone after a swipe by ${by} px`);
            assert.equal(page.url(), server.url, `a swipe by ${by} px left the page`);
        }
        assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement)
                                             .overscrollBehaviorX), 'none');
        assert.deepEqual(problems, []);
    });
});

// Every touch listener the page's scripts add, with whether it lets the browser scroll and zoom
// without waiting for it: kept before the page loads.
function keepTouchListeners() {
    window.touchListeners = [];
    const add = EventTarget.prototype.addEventListener;
    EventTarget.prototype.addEventListener = function (type, listener, options) {
        if (type.startsWith('touch')) {
            touchListeners.push({type, on: this.id || this.nodeName || 'window',
                                 passive: typeof options === 'object' ? options.passive : null});
        }
        return add.call(this, type, listener, options);
    };
}

// A phone on its side, where the page is taller than the screen.
test('on a phone on its side, one finger on the canvas scrolls the page, and a tap with ' +
     'another finger resting elsewhere still switches', limit, async (t) => {
    const phone = {viewport: {width: 740, height: 360}, isMobile: true, hasTouch: true};
    await withPage(t, {context: phone, before: keepTouchListeners}, async (page, problems) => {
        await firstFrame(page);
        // The browser never waits for the page's listeners: they say so, or listen on the
        // window or the document, where every browser takes them so.
        const listeners = await page.evaluate(() => touchListeners);
        assert.ok(listeners.some((l) => l.type === 'touchstart' && l.passive === true),
                  `no passive listener for touches: ${JSON.stringify(listeners)}`);
        for (const listener of listeners) {
            assert.ok(listener.passive === true ||
                      (['window', '#document'].includes(listener.on) && listener.passive === null),
                      `a touch listener that may hold the browser back: ${JSON.stringify(listener)}`);
        }

        // From the top; focusing the canvas may have scrolled its outline into view.
        await page.evaluate(() => scrollTo(0, 0));
        assert.ok(await h.eventually(() => page.evaluate(() => scrollY === 0)));
        let box = await page.locator('canvas').boundingBox();
        const x = box.x + box.width / 2, y = box.y + box.height / 2;
        await touch(page, [[[x, y]], [[x, y - 30]], [[x, y - 60]], [[x, y - 90]], [[x, y - 120]],
                           []]);
        assert.ok(await h.eventually(() => page.evaluate(() => scrollY > 0)),
                  'a drag on the canvas left the page where it was');
        assert.ok(await outlinesAfterFrames(page), 'a drag switched the outlines off');

        // Once the page is still (a tap while it glides only stops it), a tap on the canvas
        // with a finger resting beside it.
        const still = async () => {
            const from = await page.evaluate(() => scrollY);
            await outlinesAfterFrames(page);
            return from === await page.evaluate(() => scrollY);
        };
        assert.ok(await h.eventually(still), 'the page never stopped scrolling');
        box = await page.locator('canvas').boundingBox();
        const rest = [box.x + box.width + 100, box.y + box.height / 2];
        const on = [box.x + box.width / 2, box.y + box.height / 2];
        await touch(page, [[rest], [rest, on], []]);
        assert.ok(await h.eventually(async () => !(await outlinesOn(page))),
                  'a tap beside a resting finger left the outlines on');
        assert.deepEqual(problems, []);
    });
});

test('Tab moves the focus on, the canvas shows its focus, and c still works', limit,
     async (t) => {
    await withPage(t, {}, async (page) => {
        await firstFrame(page);
        const outline = () => page.evaluate(() => getComputedStyle(canvas).outlineStyle);
        assert.notEqual(await outline(), 'none', 'the canvas does not show its focus');
        await page.keyboard.press('Tab');
        assert.ok(await h.eventually(
                      () => page.evaluate(() => document.activeElement !== canvas)),
                  'Tab left the focus on the canvas');
        assert.equal(await outline(), 'none');
        await pressCAndWaitForOutlines(page, false);
    });
});

test('says so when the browser takes the graphics away, and draws again when they come back',
     limit, async (t) => {
    await withPage(t, {}, async (page, problems) => {
        await firstFrame(page);
        await page.evaluate(() => {
            window.lose = canvas.getContext('webgl').getExtension('WEBGL_lose_context');
            lose.loseContext();
        });
        const message = page.locator('#message');
        await message.waitFor({state: 'visible', timeout: 30000});
        assert.match(await message.textContent(), /taken the graphics away/);
        // A second of the browser's frames without the graphics: the demo goes on ticking, and
        // nothing it does then is an error.
        await page.evaluate(() => new Promise((done) => {
            let frames = 0;
            const count = () => (++frames === 60 ? done() : requestAnimationFrame(count));
            requestAnimationFrame(count);
        }));
        assert.ok(await message.isVisible(), 'the message went while the graphics were away');
        assert.deepEqual(problems, []);
        await Promise.all([page.waitForEvent('load', {timeout: 30000}),
                           page.evaluate(() => lose.restoreContext())]);
        await firstFrame(page);
        assert.ok(await h.eventually(() => outlinesOn(page)), 'no outlines after the restore');
        assert.equal(await message.isVisible(), false);
        assert.deepEqual(problems, []);
    });
});

// The clock ticks as the desktop's does, every 16 ms, 62.5 times a second and never faster,
// though the browser runs its timeouts late; and privacy modes, which round the browser's clocks,
// must not make it run faster. Rounded to 100 ms, a clock cannot tell a late timeout from one on
// time, and this one then waits for its place in the schedule: it may lose a few ticks a second,
// never a fifth of them. Counted in the page's own time, made virtual, so the figures are exact.
for (const [grain, least] of [[0, 62], [16.7, 62], [100, 58]]) {
    test(`the clock makes ${least} to 62.5 ticks a second${grain ? ` with the browser's clocks ` +
         `rounded to ${grain} ms` : ''}`, limit, async (t) => {
        await withPage(t, {before: h.virtualClock, beforeArgument: grain}, async (page) => {
            await firstFrame(page);
            const rate = await h.virtualTickRate((expression) => page.evaluate(expression));
            t.diagnostic(`${rate} ticks a second`);
            assert.ok(rate >= least && rate <= 62.5, `${rate} ticks a second`);
        });
    });
}

// The site: the page, its service worker at its fixed address, and files named
// NAME.DIGEST.EXTENSION by their content. A visit loads all of it but the icons for home screens,
// which the browser fetches only to install the app; the worker keeps what a visit loads.
test('every file of the site but the page and its worker is named by its content, and a visit ' +
     'loads no more than 150 KB gzipped', () => {
    const files = readdirSync(site);
    const named = files.filter((file) => file !== 'index.html' && file !== 'sw.js');
    for (const file of named) {
        const digest = createHash('sha256').update(readFileSync(join(site, file)))
                           .digest('hex').slice(0, 16);
        assert.match(file, new RegExp(`^[a-z0-9-]+\\.${digest}\\.[a-z]+$`),
                     `${file} is not named by its content`);
    }
    const kept = readFileSync(join(site, 'sw.js'), 'utf8').match(/const files = \[(.*)\];/)[1]
                     .split(', ').map((name) => name.slice(1, -1));
    assert.deepEqual(kept.sort(), ['./', ...named.filter((file) => !file.endsWith('.png'))].sort());
    const visit = ['index.html', 'sw.js', ...kept.filter((file) => file !== './')];
    const gzipped = visit.reduce(
        (sum, file) => sum + gzipSync(readFileSync(join(site, file)), {level: 9}).length, 0);
    assert.ok(gzipped <= 150000, `a visit loads ${gzipped} bytes gzipped`);
});

test('the page loads the files of the site by name, and nothing else but its worker', limit,
     async (t) => {
    await withPage(t, {}, async (page, problems, requested) => {
        await firstFrame(page);
        await page.evaluate(() => navigator.serviceWorker.ready);
        const paths = new Set(requested.map((url) => new URL(url).pathname.slice(1)));
        paths.delete('');
        const files = readdirSync(site);
        for (const path of paths) assert.ok(files.includes(path), `${path} is not in the site`);
        for (const wanted of [/^page\./, /^zovore1\..*\.js$/, /^zovore1\..*\.wasm$/]) {
            assert.ok([...paths].some((path) => wanted.test(path)), `no ${wanted} in ${[...paths]}`);
        }
        assert.deepEqual(problems, []);
    });
});

// An app a browser offers to install: its manifest has no errors, and Chromium, with a profile
// of its own (a private window installs nothing), finds nothing missing for installing it.
test('Chromium finds the page installable, its manifest whole', limit, async (t) => {
    const profile = mkdtempSync(join(tmpdir(), 'zovore1-profile-'));
    t.after(() => rmSync(profile, {recursive: true, force: true}));
    const context = await h.launchChromiumWithProfile(profile);
    t.after(() => context.close());
    const page = context.pages()[0] ?? await context.newPage();
    await page.goto(server.url);
    await firstFrame(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await context.newCDPSession(page);
    const {errors, data} = await cdp.send('Page.getAppManifest', {});
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((icon) => [icon.sizes, icon.purpose ?? 'any']),
                     [['192x192', 'any'], ['512x512', 'maskable']]);
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
});

// Whether the page shows the demo running: frames drawn and the clock ticking.
async function demoRuns(page) {
    await firstFrame(page);
    const from = await h.ticks(page);
    return h.eventually(async () => (await h.ticks(page)) > from + 10, 30000);
}

// What the worker keeps, read from the page: one cache for the site, whose paths are all of one
// build's, never some of one and some of another.
async function keptBuild(page, builds) {
    const kept = Object.values(await page.evaluate(h.keptByTheWorker));
    if (kept.length !== 1) return null;
    const found = Object.entries(builds).find(([, paths]) =>
        JSON.stringify(paths) === JSON.stringify(kept[0]));
    assert.ok(found, `the worker keeps files of no one build: ${kept[0]}`);
    return found[0];
}

// Whether the demo runs, its time made virtual: frames drawn, and a second of its time making
// ticks. A demo on its own time keeps a software-rendered page so busy that Chromium puts off
// looking for a new worker for more than a minute.
async function runsInVirtualTime(page) {
    await firstFrame(page);
    const from = await h.ticks(page);
    await page.evaluate(() => zovore1Advance(1000));
    return (await h.ticks(page)) >= from + 60;
}

// One visit, and the demo opens again with the server gone, from what the worker kept: every file
// of the site. A new build deployed over the old (with the old files left, as hosts leave them)
// is what the next load shows; its worker takes over, keeps the new build whole and drops the old
// one, and the demo then opens offline as the new build. At no point does the worker keep a mix.
test('after one visit the demo runs with no server; a new build deployed takes over whole',
     limit, async (t) => {
    const copy = mkdtempSync(join(tmpdir(), 'zovore1-site-'));
    t.after(() => rmSync(copy, {recursive: true, force: true}));
    cpSync(site, copy, {recursive: true});
    const builds = {first: h.pathsOfAVisit(copy)};
    const own = await h.serve(copy);
    t.after(() => own.close());
    const browser = await h.launchChromium();
    t.after(() => browser.close());
    const context = await browser.newContext();
    await context.addInitScript(h.virtualClock, 0);
    const page = await context.newPage();
    await page.goto(own.url);
    assert.ok(await runsInVirtualTime(page), 'the demo does not run');
    assert.ok(await h.eventually(() => page.evaluate(() => !!navigator.serviceWorker.controller),
                                 30000), 'no service worker took the page');
    assert.equal(await keptBuild(page, builds), 'first');

    h.deployNextBuild(copy, 2);
    builds.second = h.pathsToKeep(copy);
    await page.reload();
    assert.ok(await runsInVirtualTime(page), 'the demo does not run after the update');
    assert.equal(await page.evaluate(() => window.pageVersion), 2, 'the old page came back');
    // Browsers look for a new worker on their own schedule; the test asks for the look now.
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    assert.ok(await h.eventually(async () => (await keptBuild(page, builds)) === 'second', 30000),
              'the new build was never kept in place of the old');
    assert.ok(await page.evaluate(async () => (await navigator.serviceWorker.ready).active ===
                                              navigator.serviceWorker.controller),
              'the new worker does not control the page');

    await own.close();
    await page.reload();
    assert.ok(await runsInVirtualTime(page), 'the demo does not run with the server gone');
    assert.equal(await page.evaluate(() => window.pageVersion), 2, 'offline, the old build came');
    assert.equal(await keptBuild(page, builds), 'second');
});

// A host that switches builds between the worker and the page: the worker of the next build finds
// the page of the one before, and refuses to install; nothing of it is kept, and the page's
// console says why. The states its worker goes through are kept from the page's registering it.
function keepWorkerStates() {
    window.workerStates = [];
    const register = navigator.serviceWorker.register.bind(navigator.serviceWorker);
    navigator.serviceWorker.register = async (...args) => {
        const registration = await register(...args);
        const worker = registration.installing;
        worker?.addEventListener('statechange', () => workerStates.push(worker.state));
        return registration;
    };
}

test("a new build's worker given the page of another build does not install", limit,
     async (t) => {
    const copy = mkdtempSync(join(tmpdir(), 'zovore1-site-'));
    t.after(() => rmSync(copy, {recursive: true, force: true}));
    cpSync(site, copy, {recursive: true});
    const page = readFileSync(join(copy, 'index.html'));
    h.deployNextBuild(copy, 2);
    writeFileSync(join(copy, 'index.html'), page);
    const own = await h.serve(copy);
    t.after(() => own.close());
    const browser = await h.launchChromium();
    t.after(() => browser.close());
    const context = await browser.newContext();
    await context.addInitScript(keepWorkerStates);
    const tab = await context.newPage();
    const warnings = [];
    tab.on('console', (message) => {
        if (message.type() === 'warning') warnings.push(message.text());
    });
    await tab.goto(own.url);
    assert.ok(await demoRuns(tab), 'the demo does not run');
    const ended = () => tab.evaluate(() => ['redundant', 'activated'].find(
        (state) => workerStates.includes(state)));
    assert.ok(await h.eventually(ended, 30000), 'the worker neither installed nor gave up');
    assert.deepEqual(await tab.evaluate(() => workerStates), ['redundant'], 'it installed');
    assert.deepEqual(await tab.evaluate(h.keptByTheWorker), {});
    const said = 'This version of the demo was not kept for use offline: the page is of another ' +
                 'build: it names page.';
    assert.ok(await h.eventually(() => warnings.some((text) => text.startsWith(said)), 10000),
              `the console did not say why: ${JSON.stringify(warnings)}`);
});

// A window dragged to a screen of another ratio: its size in CSS pixels stays, so only the watch
// on the ratio can tell the page. Chromium's emulation changes the ratio without telling the
// page, so the tests tell it, through the very media queries the page asked for.
function tellOfScreenMoves() {
    const queries = [];
    const matchMedia = window.matchMedia.bind(window);
    window.matchMedia = (query) => {
        const list = matchMedia(query);
        queries.push(list);
        return list;
    };
    window.tellOfScreenMove = () => {
        for (const list of queries.splice(0)) list.dispatchEvent(new Event('change'));
    };
}

test('follows the ratio alone when the window moves to another screen, and back', limit,
     async (t) => {
    await withPage(t, {before: tellOfScreenMoves}, async (page, problems) => {
        await firstFrame(page);
        const size = () => page.evaluate(() => [canvas.width, canvas.height]);
        assert.deepEqual(await size(), [350, 350]);
        const cdp = await page.context().newCDPSession(page);
        for (const [ratio, width] of [[2, 700], [1, 350], [3, 1050]]) {
            const viewport = page.viewportSize();
            await cdp.send('Emulation.setDeviceMetricsOverride',
                           {...viewport, deviceScaleFactor: ratio, mobile: false});
            await page.evaluate(() => tellOfScreenMove());
            assert.ok(await h.eventually(async () => (await size())[0] === width),
                      `at ratio ${ratio} the canvas is ${await size()}`);
            assert.deepEqual(await size(), [width, width]);
        }
        assert.deepEqual(problems, []);
    });
});

// Twice the pixels: the backing store follows the ratio, and the frame at rest, shrunk back,
// is the desktop's but for the finer edges.
test('draws with the screen\'s pixels at ratio 2, and follows the ratio when it changes', limit,
     async (t) => {
    await withPage(t, {context: {deviceScaleFactor: 2}}, async (page) => {
        await firstFrame(page);
        const size = () => page.evaluate(() => [canvas.width, canvas.height]);
        assert.ok(await h.eventually(async () => (await size())[0] === 700), `${await size()}`);
        assert.deepEqual(await size(), [700, 700]);
        assert.ok(await h.eventually(async () => (await h.ticks(page)) >= 500, 90000));
        const rest = h.halved(await h.canvasPicture(page));
        const unlike = h.pixelsUnlike(rest, h.readPpm(reference), Math.round(0.06 * 255));
        t.diagnostic(`${unlike} pixels unlike the reference by more than 6 %`);
        if (unlike > 6125) h.writePpm(rest, 'web-ratio-2-at-rest-seen.ppm', writeFileSync);
        assert.ok(unlike <= 6125, `${unlike} pixels unlike the reference by more than 6 %`);
        // The text is drawn with twice the pixels, not at half the size.
        const right = textRight(rest);
        t.diagnostic(`the text ends at ${right}, ${textRightOnTheDesktop} on the desktop`);
        assert.ok(Math.abs(right - textRightOnTheDesktop) <= 2, `the text ends at ${right}`);

        // As a browser's zoom does: the ratio and the window's size in CSS pixels change.
        // (Chromium's emulation of a move to another screen tells the page nothing.)
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Emulation.setDeviceMetricsOverride',
                       {width: 1000, height: 700, deviceScaleFactor: 1, mobile: false});
        assert.ok(await h.eventually(async () => (await size())[0] === 350),
                  `at ratio 1 the canvas is ${await size()}`);
    });
});
