// What the web tests and the web benchmark share: the page served on a free port of 127.0.0.1,
// Debian's Chromium driven by playwright-core, and the pictures it shows, read as the window
// tests read the desktop's.
import {createHash} from 'node:crypto';
import {readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize} from 'node:path';
import {inflateSync} from 'node:zlib';

import {chromium} from 'playwright-core';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
};

const errorCollector = `
    window.pageErrors = [];
    addEventListener('error', (event) => pageErrors.push(String(event.message)));
    addEventListener('unhandledrejection', (event) => pageErrors.push(String(event.reason)));`;

const sha256 = (content) => createHash('sha256').update(content).digest('hex');

// The page with scripts of the tests' ahead of its own, each let run by its hash in the page's
// content security policy, which lets nothing else inline run.
function withScripts(page, scripts) {
    const tags = scripts.map((script) => `<script>${script}</script>`).join('');
    const hashes = scripts.map(
        (script) => ` 'sha256-${createHash('sha256').update(script).digest('base64')}'`);
    const text = page.toString('utf8');
    const policy = "script-src 'self'";
    if (scripts.length > 0 && !text.includes(policy)) throw new Error('the page has no policy');
    return text.replace(policy, policy + hashes.join('')).replace('<head>', `<head>${tags}`);
}

// Turns the built site in folder into the next build, as a new build deployed over it would: a
// page script of new content (it sets window.pageVersion to version), the page that loads it, and
// a service worker with the new lists and version. The files of the build before stay, as a host
// that keeps old files keeps them.
export function deployNextBuild(folder, version) {
    const files = readdirSync(folder);
    const oldScript = files.find((file) => /^page\.[0-9a-f]{16}\.js$/.test(file));
    const script = readFileSync(join(folder, oldScript), 'utf8') +
                   `\nwindow.pageVersion = ${version};\n`;
    const newScript = `page.${sha256(script).slice(0, 16)}.js`;
    writeFileSync(join(folder, newScript), script);
    const page = readFileSync(join(folder, 'index.html'), 'utf8').replace(oldScript, newScript);
    writeFileSync(join(folder, 'index.html'), page);
    const worker = readFileSync(join(folder, 'sw.js'), 'utf8')
                       .replaceAll(`'${oldScript}'`, `'${newScript}'`)
                       .replace(/const version = 'zovore1 [0-9a-f]*/,
                                `const version = 'zovore1 ${sha256(page).slice(0, 16)}`);
    writeFileSync(join(folder, 'sw.js'), worker);
}

// The paths a visit loads from a site as built: the page, as '/', and every file but its worker and
// the icons for home screens, which only a browser installing the app asks for.
export function pathsOfAVisit(folder) {
    return ['/', ...readdirSync(folder).filter((file) => file !== 'index.html' &&
                                                 file !== 'sw.js' && !file.endsWith('.png'))
                                        .map((file) => `/${file}`)].sort();
}

// The paths the site's service worker is to keep: the page, as '/', and every file it names.
export function pathsToKeep(folder) {
    const worker = readFileSync(join(folder, 'sw.js'), 'utf8');
    return worker.match(/const files = \[(.*)\];/)[1].split(', ')
               .map((name) => (name === "'./'" ? '/' : `/${name.slice(1, -1)}`)).sort();
}

// An expression that the page evaluates to the paths kept in each of the origin's caches, by
// cache name.
export const keptByTheWorker = `(async () => {
    const kept = {};
    for (const name of await caches.keys()) {
        const requests = await (await caches.open(name)).keys();
        kept[name] = requests.map((request) => new URL(request.url).pathname).sort();
    }
    return kept;
})()`;

// Serves the files of folder, and nothing outside it, on a free port of 127.0.0.1, as scripts/web
// serve does: the page and its service worker to be asked for again every time, the files named
// by their content to be kept. Resolves to {url, close, answerThePageWith}. With collectErrors,
// index.html is served with a script of the tests' ahead of the page's own that keeps every
// uncaught error and rejection in window.pageErrors: for a driver that does not pass them on.
// Asked for as ?virtual-clock=GRAIN, it comes with virtualClock(GRAIN) ahead of the page's own
// too: for a driver that cannot give the page a script before it loads. Each is let run by its
// hash. With addToPage, the page is served as a host that adds markup to it would: that text goes
// before </body>. answerThePageWith(status, headers) makes the page's addresses answer so from
// then on, as a failing host or a captive portal would; with no status, they serve the page again.
export function serve(folder, {collectErrors = false, addToPage = ''} = {}) {
    let pageAnswer = null;
    const server = createServer((request, response) => {
        const pathname = new URL(request.url, 'http://x').pathname;
        if (pageAnswer && (pathname === '/' || pathname === '/index.html')) {
            response.writeHead(pageAnswer.status, pageAnswer.headers).end(`${pageAnswer.status}`);
            return;
        }
        let body, file;
        try {
            const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
            file = join(folder, path.endsWith('/') ? path + 'index.html' : path);
            if (!file.startsWith(folder + '/')) throw new Error('outside');
            body = readFileSync(file);
        } catch {
            response.writeHead(404).end();
            return;
        }
        if (file.endsWith('/index.html')) {
            const grain = new URL(request.url, 'http://x').searchParams.get('virtual-clock');
            const clock = grain === null ? [] : [`(${virtualClock})(${Number(grain)});`];
            body = withScripts(body, [...(collectErrors ? [errorCollector] : []), ...clock])
                       .replace('</body>', `${addToPage}</body>`);
        }
        const fixed = file.endsWith('/index.html') || file.endsWith('/sw.js');
        response.writeHead(200, {
            'Content-Type': types[extname(file)] ?? 'application/octet-stream',
            'Cache-Control': fixed ? 'no-cache' : 'public, max-age=31536000, immutable',
        });
        response.end(body);
    });
    return new Promise((resolve, reject) => {
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const {port} = server.address();
            resolve({
                url: `http://127.0.0.1:${port}/`,
                answerThePageWith: (status, headers = {}) => {
                    pageAnswer = status === undefined ? null : {status, headers};
                },
                close: () => new Promise((done) => {
                    server.closeAllConnections();
                    server.close(done);
                }),
            });
        });
    });
}

// A captive portal's server, on a port of its own, so another origin: it answers every request
// with a page of its own. Resolves to {url, close}.
export function servePortal() {
    const server = createServer((request, response) => {
        response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'})
            .end('<!doctype html><title>Sign in to this network</title>');
    });
    return new Promise((resolve, reject) => {
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => resolve({
            url: `http://127.0.0.1:${server.address().port}/`,
            close: () => new Promise((done) => {
                server.closeAllConnections();
                server.close(done);
            }),
        }));
    });
}

// Debian's Chromium, headless, with nothing of its own reaching out: this network is closed.
const chromiumOptions = (extraArgs) => ({
    executablePath: process.env.ZOVORE1_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-quic', ...extraArgs],
    timeout: 60000,
});
export function launchChromium(extraArgs = []) {
    return chromium.launch(chromiumOptions(extraArgs));
}

// The same with a profile kept in folder profile, as a user's browser keeps one: its pages are
// not the private ones of a fresh context. Resolves to the browser's one context.
export function launchChromiumWithProfile(profile) {
    return chromium.launchPersistentContext(profile, chromiumOptions([]));
}

// The clock's ticks and the frames shown so far, once the demo runs.
export async function ticks(page) {
    return page.evaluate(() => (window.zovore1 ? zovore1.ticks() : 0));
}
export async function frames(page) {
    return page.evaluate(() => (window.zovore1 ? zovore1.frames() : 0));
}

// Polls condition until it holds or timeout passes; resolves to its last value.
export async function eventually(condition, timeout = 10000) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const value = await condition();
        if (value || Date.now() > deadline) return value;
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}

// A picture as {width, height, pixels}, pixels row by row from the top as [r, g, b].
export function decodePng(png) {
    let offset = 8;
    let width = 0, height = 0, colourType = 0;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString('latin1', offset + 4, offset + 8);
        const chunk = png.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            width = chunk.readUInt32BE(0);
            height = chunk.readUInt32BE(4);
            colourType = chunk[9];
            if (chunk[8] !== 8 || chunk[12] !== 0 || (colourType !== 2 && colourType !== 6)) {
                throw new Error('only 8-bit, non-interlaced RGB or RGBA pictures are read');
            }
        } else if (type === 'IDAT') {
            data.push(chunk);
        }
        offset += 12 + length;
    }
    const channels = colourType === 6 ? 4 : 3;
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const a = x >= channels ? rows[y * stride + x - channels] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
            const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
            let value = line[x];
            if (filter === 1) value += a;
            else if (filter === 2) value += b;
            else if (filter === 3) value += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c;
                const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            rows[y * stride + x] = value & 255;
        }
    }
    const pixels = [];
    for (let i = 0; i < rows.length; i += channels) pixels.push([rows[i], rows[i + 1], rows[i + 2]]);
    return {width, height, pixels};
}

// A binary PPM picture (P6, 8 bits a channel), as the window tests keep their references.
export function readPpm(path) {
    const bytes = readFileSync(path);
    const header = bytes.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    if (!header) throw new Error(`${path} is no 8-bit binary PPM picture`);
    const width = Number(header[1]), height = Number(header[2]);
    const start = header[0].length;
    const pixels = [];
    for (let i = 0; i < width * height; ++i) {
        pixels.push([bytes[start + 3 * i], bytes[start + 3 * i + 1], bytes[start + 3 * i + 2]]);
    }
    return {width, height, pixels};
}

export function writePpm(image, path, writeFile) {
    const header = Buffer.from(`P6\n${image.width} ${image.height}\n255\n`, 'latin1');
    writeFile(path, Buffer.concat([header, Buffer.from(image.pixels.flat())]));
}

// How a picture is judged, as the window tests judge it: one file both read.
export const limits = JSON.parse(
    readFileSync(new URL('../data/picture-limits.json', import.meta.url), 'utf8'));

// How many pixels of two pictures of one size differ by more than tolerance in a channel.
export function pixelsUnlike(a, b, tolerance = limits.tolerance) {
    if (a.width !== b.width || a.height !== b.height) return a.width * a.height;
    let different = 0;
    for (let i = 0; i < a.pixels.length; ++i) {
        const p = a.pixels[i], q = b.pixels[i];
        if (Math.max(Math.abs(p[0] - q[0]), Math.abs(p[1] - q[1]), Math.abs(p[2] - q[2])) > tolerance) {
            ++different;
        }
    }
    return different;
}

// A collider line: lit green with no red or blue beyond the ambient term, as the window tests
// judge it.
export function outlinePixels(image) {
    const green = limits.outlineGreenAbove, redBlue = limits.outlineRedBlueBelow;
    return image.pixels.filter(([r, g, b]) => g > green && r < redBlue && b < redBlue).length;
}

// The committed exact state of the ball and the box at a tick the file keeps in clear, as the
// headless timeline prints it.
export function committedExactState(tick) {
    const file = new URL('../data/exact-timeline.txt', import.meta.url).pathname;
    const line = readFileSync(file, 'utf8').split('\n').find((l) => l.startsWith(`${tick} `));
    if (!line) throw new Error(`${file} keeps no state of tick ${tick}`);
    return line;
}

// For the tests alone, given to the page before it loads: the page's time made virtual, so that a
// test counts the clock's ticks in the page's own seconds, whatever the machine is doing.
// performance.now and Date.now stand still but for window.zovore1Advance(milliseconds), which
// runs every timeout that falls due on the way, in order, and leaves the time at the end. As a
// real browser does, it runs each timeout a little late, by 0 to 4 ms in a fixed pattern, for
// the clock to make up. With grain, both clocks read rounded down to it, as privacy modes round
// them; timeouts still run on time. Animation frames stay the browser's own.
export function virtualClock(grain = 0) {
    const read = (time) => (grain > 0 ? Math.floor(time / grain) * grain : time);
    const origin = read(Date.now());
    const lateness = [1, 3, 0, 4, 2];
    const timers = new Map();
    let now = 0;
    let armed = 0;
    performance.now = () => read(now);
    Date.now = () => origin + read(now);
    window.setTimeout = (callback, delay = 0, ...rest) => {
        const id = ++armed;
        timers.set(id, {due: now + Math.max(Number(delay) || 0, 0) + lateness[id % lateness.length],
                        callback, rest});
        return id;
    };
    window.clearTimeout = (id) => timers.delete(id);
    window.zovore1Advance = (milliseconds) => {
        const end = now + milliseconds;
        for (;;) {
            let next = null;
            for (const [id, timer] of timers) {
                if (timer.due <= end && (next === null || timer.due < timers.get(next).due)) {
                    next = id;
                }
            }
            if (next === null) break;
            const {due, callback, rest} = timers.get(next);
            timers.delete(next);
            now = Math.max(now, due);
            callback(...rest);
        }
        now = end;
    };
}

// The clock's ticks a second over ten seconds of the page's virtual time; evaluate runs an
// expression in the page.
export async function virtualTickRate(evaluate) {
    const before = await evaluate('zovore1.ticks()');
    await evaluate('zovore1Advance(10000)');
    return ((await evaluate('zovore1.ticks()')) - before) / 10;
}

// For the tests alone, given to the page before it loads: holds the clock at a tick. The clock
// arms a timeout once a tick; from that tick on none is armed, so the world stays as the tick
// left it. window.zovore1Held then holds the count of frames shown before the hold: every later
// frame shows the held tick.
export function holdClock(tick) {
    const arm = window.setTimeout;
    window.setTimeout = function (callback, delay, ...rest) {
        if (window.zovore1 && window.zovore1.ticks() >= tick) {
            if (window.zovore1Held === undefined) window.zovore1Held = window.zovore1.frames();
            return 0;
        }
        return arm.call(window, callback, delay, ...rest);
    };
}

// A picture of half the width and height, each pixel the mean of four.
export function halved(image) {
    const width = Math.floor(image.width / 2), height = Math.floor(image.height / 2);
    const pixels = [];
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const four = [image.pixels[2 * y * image.width + 2 * x],
                          image.pixels[2 * y * image.width + 2 * x + 1],
                          image.pixels[(2 * y + 1) * image.width + 2 * x],
                          image.pixels[(2 * y + 1) * image.width + 2 * x + 1]];
            pixels.push([0, 1, 2].map((c) => Math.round(four.reduce((sum, p) => sum + p[c], 0) / 4)));
        }
    }
    return {width, height, pixels};
}

// The canvas as the page shows it.
export async function canvasPicture(page) {
    return decodePng(await page.locator('canvas').screenshot());
}
