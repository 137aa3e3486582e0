// The web build's page in Debian's Chromium: what every build of the demo must show and do, as
// the desktop's window tests check it, and what only a page must do. The folder served is
// ZOVORE1_WEB_BUILD/site; the reference frame is the desktop's.
import assert from 'node:assert/strict';
import {readdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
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
    page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
    page.on('response', (response) => {
        if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
    });
    page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    await page.goto(server.url);
    await run(page, problems);
}

async function firstFrame(page) {
    assert.ok(await h.eventually(async () => (await h.frames(page)) > 0, 30000), 'no frame drawn');
}

// Presses keys, then c, and waits until the outlines show as expected and stay so for a few
// frames. Keys are handled in order, so this also proves the keys before it were handled.
async function pressCUntilOutlines(page, on, keysBefore = []) {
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

// The clock ticks as the desktop's does, about 62 times a second and never faster than 62.5:
// counted over five seconds of the page's own time.
test('the clock makes 50 to 63.5 ticks a second', limit, async (t) => {
    await withPage(t, {}, async (page) => {
        await firstFrame(page);
        const count = () => page.evaluate(() => [zovore1.ticks(), performance.now()]);
        const [ticksBefore, before] = await count();
        await h.eventually(async () => (await count())[1] - before >= 5000, 30000);
        const [ticksAfter, after] = await count();
        const rate = (ticksAfter - ticksBefore) / ((after - before) / 1000);
        t.diagnostic(`${rate.toFixed(1)} ticks a second`);
        assert.ok(rate >= 50 && rate <= 63.5, `${rate.toFixed(1)} ticks a second`);
    });
});

test('c switches the outlines off and on; shift+c and other keys do not', limit, async (t) => {
    await withPage(t, {}, async (page) => {
        await firstFrame(page);
        assert.ok(h.outlinePixels(await h.canvasPicture(page)) > h.limits.outlinePixelsWhenOn,
                  'outlines are on at start');
        await pressCUntilOutlines(page, false);
        await pressCUntilOutlines(page, true, ['Shift+C', 'x', 'Space', 'Enter', 'ArrowDown']);
        await pressCUntilOutlines(page, false, ['Shift+C']);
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
