// Keeps the page's files, so that after one visit the demo opens with no network. Every file but
// the page itself is named by its content, so a kept file never changes; the page is asked for
// anew whenever there is a network, and taken from here only when there is none. Each version of
// the site is kept whole, as one cache, and the page always finds the files it names: kept, or
// from the network. A new version replaces the old once all of it is kept.
const version = 'zovore1 @VERSION@ ' + self.registration.scope;
const pageDigest = '@PAGE_DIGEST@';
const files = [@FILES@];

// The page is fetched apart from the worker, and a host that switches builds in between would
// give it another build's page, whose files are not these. It must be the page this worker was
// built with, by its SHA-256; if it is not, the worker does not install, and the one before stays.
async function keepTheSite(cache) {
    // Asked for past the browser's own cache, which may hold an older one.
    const page = await fetch(new Request('./', {cache: 'no-cache'}));
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256',
                                                             await page.clone().arrayBuffer()));
    const hex = Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
    if (!page.ok || hex !== pageDigest) throw new Error('the page is not of this version');
    await cache.addAll(files.filter((file) => file !== './'));
    await cache.put('./', page);
}

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(version)
                        .then(keepTheSite)
                        .catch(async (error) => {
                            await caches.delete(version);
                            throw error;
                        })
                        .then(() => self.skipWaiting()));
});

// The caches of this copy of the site's older versions go; those of other sites on the same
// origin stay.
self.addEventListener('activate', (event) => {
    const mine = 'zovore1 ';
    const scope = ' ' + self.registration.scope;
    event.waitUntil(caches.keys()
                        .then((names) => Promise.all(
                            names.filter((name) => name !== version && name.startsWith(mine) &&
                                                   name.endsWith(scope))
                                .map((name) => caches.delete(name))))
                        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    if (request.mode === 'navigate') {
        event.respondWith(fetch(request).catch(async () => {
            const page = await caches.open(version).then((cache) => cache.match('./'));
            return page ?? Response.error();
        }));
        return;
    }
    event.respondWith(caches.open(version)
                          .then((cache) => cache.match(request))
                          .then((kept) => kept ?? fetch(request)));
});
