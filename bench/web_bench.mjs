// The web page in Chromium, Firefox and WebKit (Debian's, on a virtual display, software WebGL):
// what it loads, as served, and for each engine at device pixel ratios 1 and 2, how soon it shows
// its first frame and its frames and clock ticks a second with the outlines on and off. Figures
// only; nothing here passes or fails.
//   node bench/web_bench.mjs SITE_FOLDER [RUNS]
import {readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {allEngines, startDisplay} from '../tests/web/engines.mjs';
import * as h from '../tests/web/harness.mjs';

const site = process.argv[2];
const runs = Number(process.argv[3] ?? 3);
if (!site || !(runs >= 1)) {
    console.error('usage: node bench/web_bench.mjs SITE_FOLDER [RUNS]');
    process.exit(2);
}

let total = 0;
console.log('file              bytes    gzipped');
for (const file of readdirSync(site).sort()) {
    const bytes = readFileSync(join(site, file));
    const gzipped = gzipSync(bytes, {level: 9}).length;
    total += gzipped;
    console.log(`${file.padEnd(16)} ${String(bytes.length).padStart(7)} ${String(gzipped).padStart(10)}`);
}
console.log(`${'everything'.padEnd(16)} ${''.padStart(7)} ${String(total).padStart(10)}\n`);

// Page time, in milliseconds, waited for by polling the page.
async function pageTimePasses(page, ms) {
    const from = await page.evaluate('performance.now()');
    await h.eventually(async () => (await page.evaluate('performance.now()')) >= from + ms,
                       ms + 30000);
}

// Frames and ticks a second over seconds of running.
async function rates(page, seconds) {
    const read = () => page.evaluate('[zovore1.ticks(), zovore1.frames(), performance.now()]');
    const [t0, f0, ms0] = await read();
    await pageTimePasses(page, seconds * 1000);
    const [t1, f1, ms1] = await read();
    const elapsed = (ms1 - ms0) / 1000;
    return [(f1 - f0) / elapsed, (t1 - t0) / elapsed];
}

const server = await h.serve(site);
const display = await startDisplay();
process.env.DISPLAY = display.display;  // Chromium's software WebGL needs none, but is given it
try {
    console.log('engine    ratio  run  first frame  frames/s on  ticks/s on  frames/s off' +
                '  ticks/s off');
    for (const [name, open] of Object.entries(allEngines)) {
        for (const ratio of [1, 2]) {
            for (let run = 1; run <= runs; ++run) {
                const page = await open({display: display.display, url: server.url, ratio});
                try {
                    // The first frame as polling sees it: within a poll of when it was shown.
                    let first = 0;
                    await h.eventually(async () => {
                        [first] = await page.evaluate(
                            '[performance.now(), window.zovore1 ? zovore1.frames() : 0]')
                            .then(([now, shown]) => [shown > 0 ? now : 0]);
                        return first > 0;
                    }, 60000);
                    await pageTimePasses(page, 1000);
                    const [framesOn, ticksOn] = await rates(page, 5);
                    await page.press('c');
                    await pageTimePasses(page, 1000);
                    const [framesOff, ticksOff] = await rates(page, 5);
                    console.log(`${name.padEnd(8)}  ${String(ratio).padStart(5)}  ` +
                                `${String(run).padStart(3)}  ${(first / 1000).toFixed(2).padStart(9)} s` +
                                `  ${framesOn.toFixed(1).padStart(11)}  ${ticksOn.toFixed(1).padStart(10)}` +
                                `  ${framesOff.toFixed(1).padStart(12)}  ${ticksOff.toFixed(1).padStart(11)}`);
                } finally {
                    await page.close();
                }
            }
        }
    }
} finally {
    display.stop();
    await server.close();
}
