// A picture of the page as the browser shows it, for the README: the demo 200 ticks in (about
// 3.2 s of its time), the ball on the first platform, with the outlines on.
//   node tests/web/screenshot.mjs SITE_FOLDER PNG
import * as h from './harness.mjs';

const [site, png] = process.argv.slice(2);
if (!site || !png) {
    console.error('usage: node tests/web/screenshot.mjs SITE_FOLDER PNG');
    process.exit(2);
}
const server = await h.serve(site);
const browser = await h.launchChromium();
try {
    const page = await browser.newPage({viewport: {width: 382, height: 382}});
    await page.goto(server.url);
    if (!(await h.eventually(async () => (await h.ticks(page)) >= 200, 60000))) {
        throw new Error('the demo never reached 200 ticks');
    }
    await page.screenshot({path: png});
    console.log(png);
} finally {
    await browser.close();
    await server.close();
}
