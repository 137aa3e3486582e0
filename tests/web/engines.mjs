// Firefox and WebKit behind one small face, for the tests and the benchmark that run the page in
// every engine: open the page, evaluate an expression in it, take the canvas's picture, press
// keys, tap. Firefox (Debian's firefox-esr) is driven by puppeteer-core over WebDriver BiDi;
// WebKit (WebKitGTK's MiniBrowser, Safari's engine) by WebKitWebDriver over classic WebDriver,
// for which node's fetch is enough. Both draw WebGL only on an X display: startDisplay() gives
// them one of their own.
import {spawn} from 'node:child_process';
import {existsSync, readdirSync} from 'node:fs';
import {createServer} from 'node:net';
import {join} from 'node:path';

import puppeteer from 'puppeteer-core';

import {decodePng, eventually, launchChromium} from './harness.mjs';

// A virtual X server on a free display; stop() ends it.
export async function startDisplay() {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten',
                                'tcp'], {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
    let errors = '';
    xvfb.stderr.on('data', (data) => (errors += data));
    const display = await new Promise((resolve, reject) => {
        xvfb.on('error', reject);
        xvfb.on('exit', () => reject(new Error(`Xvfb ended: ${errors.trim()}`)));
        xvfb.stdio[3].once('data', (number) => resolve(`:${String(number).trim()}`));
    });
    return {display, stop: () => xvfb.kill()};
}

// The engines the page tests beside Chromium, which page.test.mjs drives with all of its tools.
export const engines = {
    Firefox: openFirefox,
    WebKit: openWebKit,
};

// All three, behind the same face, for the benchmark.
export const allEngines = {
    Chromium: openChromium,
    ...engines,
};

// Options: url, viewport {width, height}, ratio.
async function openChromium({url, viewport, ratio = 1}) {
    const browser = await launchChromium();
    try {
        const page = await browser.newPage({viewport: viewport ?? {width: 800, height: 600},
                                            deviceScaleFactor: ratio});
        await page.goto(url);
        return {
            evaluate: (expression) => page.evaluate(expression),
            picture: async () => decodePng(await page.locator('canvas').screenshot()),
            press: (key, shift = false) => page.keyboard.press(shift ? `Shift+${key.toUpperCase()}`
                                                                     : key),
            tap: null,
            goto: (address) => page.goto(address),
            close: () => browser.close(),
        };
    } catch (error) {
        await browser.close();
        throw error;
    }
}

const keyNames = {Space: ' ', Enter: 'Enter', ArrowDown: 'ArrowDown'};

// Options: display, url, viewport {width, height}, ratio (of device pixels to CSS pixels),
// withoutWebGL.
async function openFirefox({display, url, viewport, ratio = 1, withoutWebGL}) {
    const browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath: process.env.ZOVORE1_FIREFOX ?? '/usr/bin/firefox-esr',
        headless: true,
        protocol: 'webDriverBiDi',
        env: {...process.env, DISPLAY: display},
        extraPrefsFirefox: withoutWebGL ? {'webgl.disabled': true} : {},
        timeout: 60000,
    });
    try {
        const page = await browser.newPage();
        await page.setViewport({...(viewport ?? {width: 800, height: 600}),
                                deviceScaleFactor: ratio});
        await page.goto(url);
        return {
            evaluate: (expression) => page.evaluate(expression),
            picture: async () => decodePng(Buffer.from(await (await page.$('canvas')).screenshot())),
            press: async (key, shift = false) => {
                if (shift) await page.keyboard.down('Shift');
                await page.keyboard.press(keyNames[key] ?? (shift ? key.toUpperCase() : key));
                if (shift) await page.keyboard.up('Shift');
            },
            tap: (x, y) => page.touchscreen.tap(x, y),
            goto: (address) => page.goto(address),
            close: () => browser.close(),
        };
    } catch (error) {
        await browser.close();
        throw error;
    }
}

const webDriverKeys = {Space: ' ', Enter: '\uE007', ArrowDown: '\uE015'};
const shiftKey = '\uE008';

// A free port of 127.0.0.1, for a driver that must be given one.
function freePort() {
    return new Promise((resolve, reject) => {
        const server = createServer();
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const {port} = server.address();
            server.close(() => resolve(port));
        });
    });
}

// WebKitGTK's MiniBrowser, which WebKitWebDriver starts: ZOVORE1_MINIBROWSER, or the one the
// library's release keeps in a folder of its own under /usr/lib (webkit2gtk-4.1, webkitgtk-6.0).
export function miniBrowser() {
    if (process.env.ZOVORE1_MINIBROWSER) return process.env.ZOVORE1_MINIBROWSER;
    const folders = ['/usr/lib', ...readdirSync('/usr/lib').map((entry) => join('/usr/lib', entry))];
    const found = folders.flatMap((folder) => {
        try {
            return readdirSync(folder).filter((entry) => entry.startsWith('webkit'))
                .map((entry) => join(folder, entry, 'MiniBrowser')).filter(existsSync);
        } catch {
            return [];
        }
    }).sort();
    if (found.length === 0) {
        throw new Error("WebKitGTK's MiniBrowser is nowhere under /usr/lib: install " +
                        'webkit2gtk-driver (scripts/test-web does), or name it in ' +
                        'ZOVORE1_MINIBROWSER');
    }
    return found[found.length - 1];
}

// The ratio is GTK's scale of the whole window, so a whole number.
async function openWebKit({display, url, viewport, ratio = 1, withoutWebGL}) {
    const port = await freePort();
    const driver = spawn(process.env.ZOVORE1_WEBKIT_DRIVER ?? 'WebKitWebDriver',
                         [`--port=${port}`],
                         {env: {...process.env, DISPLAY: display, GDK_SCALE: String(ratio)},
                          stdio: 'ignore'});
    let ended = null;
    driver.on('error', (error) => (ended = error));
    driver.on('exit', (code) => (ended ??= new Error(`WebKitWebDriver ended with ${code}`)));
    const base = `http://127.0.0.1:${port}`;
    const call = async (method, path, body) => {
        const response = await fetch(base + path, {
            method, headers: {'Content-Type': 'application/json'},
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const answer = await response.json();
        if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${answer.value?.message}`);
        return answer.value;
    };
    try {
        const listening = await eventually(async () => {
            if (ended) throw ended;
            return fetch(`${base}/status`).then((r) => r.ok, () => false);
        }, 30000);
        if (!listening) throw new Error('WebKitWebDriver never listened');
        const args = ['--automation', ...(withoutWebGL ? ['--enable-webgl=false'] : [])];
        const binary = miniBrowser();
        const {sessionId} = await call('POST', '/session', {
            capabilities: {alwaysMatch: {'webkitgtk:browserOptions': {binary, args}}},
        });
        const session = `/session/${sessionId}`;
        const size = viewport ?? {width: 800, height: 600};
        await call('POST', `${session}/window/rect`, size);
        await call('POST', `${session}/url`, {url});
        const evaluate = (expression) =>
            call('POST', `${session}/execute/sync`, {script: `return (${expression});`, args: []});
        const keys = (values) => call('POST', `${session}/actions`, {actions: [{
            type: 'key', id: 'keyboard',
            actions: values.flatMap((value) => [{type: 'keyDown', value}, {type: 'keyUp', value}]),
        }]});
        return {
            evaluate,
            // Its element screenshots may carry a black band: the canvas is cut from the
            // viewport's picture instead.
            picture: async () => {
                const shot = decodePng(Buffer.from(await call('GET', `${session}/screenshot`),
                                                   'base64'));
                const [x, y, width, height, ratio] = await evaluate(
                    '(() => { const r = canvas.getBoundingClientRect(); ' +
                    'return [r.x, r.y, r.width, r.height, devicePixelRatio]; })()');
                const left = Math.round(x * ratio), top = Math.round(y * ratio);
                const w = Math.round(width * ratio), h = Math.round(height * ratio);
                const pixels = [];
                for (let row = top; row < top + h; ++row) {
                    pixels.push(...shot.pixels.slice(row * shot.width + left,
                                                     row * shot.width + left + w));
                }
                return {width: w, height: h, pixels};
            },
            press: async (key, shift = false) => {
                const value = webDriverKeys[key] ?? (shift ? key.toUpperCase() : key);
                if (!shift) return keys([value]);
                return call('POST', `${session}/actions`, {actions: [{
                    type: 'key', id: 'keyboard', actions: [
                        {type: 'keyDown', value: shiftKey}, {type: 'keyDown', value},
                        {type: 'keyUp', value}, {type: 'keyUp', value: shiftKey}],
                }]});
            },
            // WebKitGTK's driver performs a touch pointer's actions with the mouse, and the
            // MiniBrowser has no touch screen: the tap is made of WebKit's own touch events,
            // built with its document.createTouch (its Touch constructor is not public) and
            // dispatched on what is under the finger, as the browser would send them.
            tap: (x, y) => evaluate(`(() => {
                const target = document.elementFromPoint(${x}, ${y});
                const touch = document.createTouch(window, target, 1, ${x} + scrollX,
                                                   ${y} + scrollY, ${x}, ${y});
                const send = (type, touches) => target.dispatchEvent(new TouchEvent(type, {
                    touches, targetTouches: touches, changedTouches: document.createTouchList(touch),
                    bubbles: true, cancelable: true}));
                send('touchstart', document.createTouchList(touch));
                send('touchend', document.createTouchList());
            })()`),
            goto: (address) => call('POST', `${session}/url`, {url: address}),
            close: async () => {
                await call('DELETE', session).catch(() => {});
                driver.kill();
            },
        };
    } catch (error) {
        driver.kill();
        throw error;
    }
}
