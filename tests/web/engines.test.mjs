// The page in Firefox and in WebKit, Safari's engine: what the page must show and do in every
// engine, checked as the Chromium tests check it wherever the engine's driver allows. Each test
// names its engine; an engine that cannot start fails its tests with the reason.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {allEngines, engines, startDisplay} from './engines.mjs';
import * as h from './harness.mjs';

const site = join(process.env.ZOVORE1_WEB_BUILD ?? '', 'site');
const reference = new URL('../data/scene-at-rest.ppm', import.meta.url).pathname;
const limit = {timeout: 180000};

let server, display;
before(async () => {
    server = await h.serve(site, {collectErrors: true});
    display = await startDisplay();
});
after(async () => {
    display?.stop();
    await server?.close();
});

async function withEngine(t, name, options, run) {
    const page = await allEngines[name]({display: display.display, url: server.url, ...options});
    t.after(() => page.close());
    await run(page);
}

const ticks = (page) => page.evaluate('window.zovore1 ? zovore1.ticks() : 0');
const frames = (page) => page.evaluate('window.zovore1 ? zovore1.frames() : 0');
const outlines = async (page) => h.outlinePixels(await page.picture());

async function firstFrame(page) {
    assert.ok(await h.eventually(async () => (await frames(page)) > 0, 60000), 'no frame drawn');
}

// Presses keys, then c, and waits until the outlines show as expected over a few frames. Keys
// are handled in order, so this proves those before it were handled too.
async function pressCAndWaitForOutlines(page, on, keysBefore = []) {
    for (const [key, shift] of keysBefore) await page.press(key, shift);
    await page.press('c');
    const shown = async () => {
        const lines = await outlines(page);
        return on ? lines > h.limits.outlinePixelsWhenOn
                  : lines <= h.limits.outlinePixelsWhenOffInOtherEngines;
    };
    const settled = await h.eventually(async () => {
        if (!(await shown())) return false;
        const from = await frames(page);
        await h.eventually(async () => (await frames(page)) >= from + 3, 5000);
        return shown();
    }, 60000);
    assert.ok(settled, `the outlines are not ${on ? 'on' : 'off'}: ${await outlines(page)} ` +
                       'outline pixels');
}

for (const name of Object.keys(engines)) {
    // The clock's rate is counted in the page's own time, made virtual, as in Chromium.
    test(`${name}: runs with no page error, drawing frames and ticking 62 to 62.5 times a second`,
         limit, async (t) => {
        await withEngine(t, name, {url: `${server.url}?virtual-clock=0`}, async (page) => {
            await firstFrame(page);
            assert.deepEqual(await page.evaluate('[canvas.width, canvas.height]'), [350, 350]);
            const framesBefore = await frames(page);
            const rate = await h.virtualTickRate(page.evaluate);
            t.diagnostic(`${rate} ticks a second`);
            assert.ok(rate >= 62 && rate <= 62.5, `${rate} ticks a second`);
            assert.ok(await h.eventually(async () => (await frames(page)) > framesBefore, 10000),
                      'no frames drawn');
            assert.deepEqual(await page.evaluate('pageErrors'), []);
        });
    });

    // The same physics, bit for bit, as every other build: held at tick 900 from early on, the
    // ball's and the box's exact state is the one committed for that tick.
    test(`${name}: the exact state at tick 900 is the one every build reproduces`, limit,
         async (t) => {
        await withEngine(t, name, {}, async (page) => {
            await firstFrame(page);
            await page.evaluate(`(${h.holdClock})(900)`);
            assert.ok(await h.eventually(() => page.evaluate('window.zovore1Held !== undefined'),
                                         60000), 'the clock never reached tick 900');
            assert.equal(await ticks(page), 900);
            assert.equal(`900${await page.evaluate('zovore1.exactState()')}`,
                         h.committedExactState(900));
            assert.deepEqual(await page.evaluate('pageErrors'), []);
        });
    });

    test(`${name}: the scene at rest matches the reference frame`, limit, async (t) => {
        await withEngine(t, name, {}, async (page) => {
            assert.ok(await h.eventually(async () => (await ticks(page)) >= 500, 90000),
                      'the clock never reached 500 ticks');
            const rest = await page.picture();
            const different = h.pixelsUnlike(rest, h.readPpm(reference));
            t.diagnostic(`${different} pixels unlike the reference`);
            const seen = `web-${name}-scene-at-rest-seen.ppm`;
            if (different > h.limits.mostUnlike) h.writePpm(rest, seen, writeFileSync);
            assert.ok(different <= h.limits.mostUnlike,
                      `${different} pixels unlike the reference; this run's frame is in ${seen}`);
            assert.deepEqual(await page.evaluate('pageErrors'), []);
        });
    });

    test(`${name}: c switches the outlines off and on; Shift+C and other keys do not`, limit,
         async (t) => {
        await withEngine(t, name, {}, async (page) => {
            await firstFrame(page);
            assert.ok(await h.eventually(
                          async () => (await outlines(page)) > h.limits.outlinePixelsWhenOn),
                      'outlines are on at start');
            await pressCAndWaitForOutlines(page, false);
            await pressCAndWaitForOutlines(page, true, [['c', true], ['x'], ['Space'], ['Enter'],
                                                   ['ArrowDown']]);
            await pressCAndWaitForOutlines(page, false, [['c', true]]);
        });
    });

    test(`${name}: says in plain words that it needs WebGL where it is missing`, limit,
         async (t) => {
        await withEngine(t, name, {withoutWebGL: true}, async (page) => {
            const said = await h.eventually(() => page.evaluate(
                "!message.hidden && /needs WebGL/.test(message.textContent) && canvas.hidden"),
                30000);
            assert.ok(said, 'no message, or the canvas still shows');
            assert.deepEqual(await page.evaluate('pageErrors'), []);
        });
    });
}

for (const name of Object.keys(engines)) {
    // WebKitGTK's driver has no touch screen: there the tap's touch events come from a script in
    // the page (see engines.mjs), which shows how the page answers them, not the browser's.
    const tap = name === 'WebKit' ? "a tap's touch events, dispatched in the page, do what c does"
                                  : 'a tap on a touch screen does what c does';
    test(`${name}: ${tap}`, limit, async (t) => {
        await withEngine(t, name, {}, async (page) => {
            await firstFrame(page);
            const [x, y] = await page.evaluate(
                '(() => { const r = canvas.getBoundingClientRect(); ' +
                'return [r.x + r.width / 2, r.y + r.height / 2]; })()');
            await page.tap(x, y);
            assert.ok(await h.eventually(async () => (await outlines(page)) <=
                                                h.limits.outlinePixelsWhenOffInOtherEngines, 20000),
                      'the tap left the outlines on');
            assert.deepEqual(await page.evaluate('pageErrors'), []);
        });
    });
}

// One visit: the page draws, its service worker takes it, and the worker's cache, read from the
// page, holds every file of the site.
async function visitKeepsTheSite(page) {
    await firstFrame(page);
    assert.ok(await h.eventually(() => page.evaluate('!!navigator.serviceWorker?.controller'),
                                 30000), 'no service worker took the page');
    const kept = await page.evaluate(h.keptByTheWorker);
    assert.deepEqual(Object.values(kept), [h.pathsOfAVisit(site)]);
}

// The page loaded again from url shows the demo running, with no page error; how says when.
async function demoRunsAgain(page, url, how) {
    await page.goto(url);
    assert.ok(await h.eventually(() => page.evaluate('!!window.zovore1'), 60000),
              `no demo ${how}: ${await page.evaluate('document.title')}`);
    const from = await ticks(page);
    assert.ok(await h.eventually(async () => (await ticks(page)) > from + 10, 60000),
              `the demo does not run ${how}`);
    assert.deepEqual(await page.evaluate('pageErrors'), []);
}

// Every engine, Chromium too: what a host does to the page must never strand its reader.
for (const name of Object.keys(allEngines)) {
    // One visit, then the host fails: the page and the demo come from what the service worker
    // kept, which is every file of the site, read from the page; not the browser's own cache,
    // which holds the files named by their content too. The host answers with an error, or sends
    // the page to another site, as a captive portal does; last, it is gone.
    test(`${name}: after one visit the demo opens from what the worker kept whenever the host ` +
         'gives no page of the site, and with no host', limit, async (t) => {
        const own = await h.serve(site, {collectErrors: true});
        t.after(() => own.close());
        const portal = await h.servePortal();
        t.after(() => portal.close());
        await withEngine(t, name, {url: own.url}, async (page) => {
            await visitKeepsTheSite(page);
            const failures = [[503], [404], [302, {Location: portal.url}], [null]];
            for (const [status, headers] of failures) {
                if (status === null) await own.close();
                else own.answerThePageWith(status, headers);
                const how = status === null ? 'with the host gone'
                                            : `when the host answers ${status}`;
                await demoRunsAgain(page, own.url, how);
            }
        });
    });

    // A host that adds markup to every page it serves, here an inline script before </body>: the
    // page's content security policy keeps the script from running, and the worker keeps the site
    // all the same, since the page still names this build's files and no others.
    test(`${name}: a script a host adds to the page does not run, and the worker keeps the site ` +
         'all the same', limit, async (t) => {
        const added = '<script>window.addedByTheHost = true;</script>';
        const own = await h.serve(site, {collectErrors: true, addToPage: added});
        t.after(() => own.close());
        await withEngine(t, name, {url: own.url}, async (page) => {
            await visitKeepsTheSite(page);
            assert.equal(await page.evaluate('window.addedByTheHost ?? false'), false,
                         'the inline script ran');
            await own.close();
            await demoRunsAgain(page, own.url, 'with the server gone');
        });
    });
}
