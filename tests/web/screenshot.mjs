// A picture of the page as the browser shows it, for the README: the demo 200 ticks in (about
// 3.2 s of its time), the ball on the first platform, with the outlines on. A viewport of
// WIDTHxHEIGHT CSS pixels at a device pixel ratio, a phone's with "phone" (touch, a mobile
// browser's layout), may be given; 382x382@1 otherwise.
//   node tests/web/screenshot.mjs SITE_FOLDER PNG [WIDTHxHEIGHT@RATIO [phone]]
import * as h from './harness.mjs';

const [site, png, screen = '382x382@1', kind] = process.argv.slice(2);
const size = screen.match(/^(\d+)x(\d+)@(\d+(?:\.\d+)?)$/);
if (!site || !png || !size || (kind !== undefined && kind !== 'phone')) {
    console.error('usage: node tests/web/screenshot.mjs SITE_FOLDER PNG [WIDTHxHEIGHT@RATIO [phone]]');
    process.exit(2);
}
const server = await h.serve(site);
const browser = await h.launchChromium();
try {
    const phone = kind === 'phone';
    const page = await browser.newPage({
        viewport: {width: Number(size[1]), height: Number(size[2])},
        deviceScaleFactor: Number(size[3]), isMobile: phone, hasTouch: phone,
    });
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
