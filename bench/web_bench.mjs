// The web page in Debian's headless Chromium (software WebGL): what it loads, how soon it shows
// its first frame, and frames and clock ticks per second with the outlines on and off. Figures
// only; nothing here passes or fails.
//   node bench/web_bench.mjs SITE_FOLDER [RUNS]
import {readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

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

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Ticks and frames a second over seconds of running.
async function rates(page, seconds) {
    const read = () => page.evaluate(() => [zovore1.ticks(), zovore1.frames(), performance.now()]);
    const [t0, f0, ms0] = await read();
    await pause(seconds * 1000);
    const [t1, f1, ms1] = await read();
    const elapsed = (ms1 - ms0) / 1000;
    return [(f1 - f0) / elapsed, (t1 - t0) / elapsed];
}

const server = await h.serve(site);
const browser = await h.launchChromium();
try {
    console.log('run  first frame  frames/s on  ticks/s on  frames/s off  ticks/s off');
    for (let run = 1; run <= runs; ++run) {
        const page = await browser.newPage();
        await page.goto(server.url);
        const first = await (await page.waitForFunction(
            () => window.zovore1 && zovore1.frames() > 0 && performance.now(),
            null, {polling: 'raf', timeout: 30000})).jsonValue();
        await pause(1000);
        const [framesOn, ticksOn] = await rates(page, 5);
        await page.keyboard.press('c');
        await pause(1000);
        const [framesOff, ticksOff] = await rates(page, 5);
        console.log(`${String(run).padStart(3)}  ${(first / 1000).toFixed(2).padStart(9)} s` +
                    `  ${framesOn.toFixed(1).padStart(11)}  ${ticksOn.toFixed(1).padStart(10)}` +
                    `  ${framesOff.toFixed(1).padStart(12)}  ${ticksOff.toFixed(1).padStart(11)}`);
        await page.close();
    }
} finally {
    await browser.close();
    await server.close();
}
