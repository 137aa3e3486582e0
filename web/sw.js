// Keeps the page's files, so that after one visit the demo opens with no network. Every file but
// the page itself is named by its content, so a kept file never changes; the page is asked for
// anew whenever there is a network, and taken from here only when there is none. Each version of
// the site is kept whole, as one cache, and the page always finds the files it names: kept, or
// from the network. A new version replaces the old once all of it is kept.
const version = 'zovore1 @VERSION@ ' + self.registration.scope;
const files = [@FILES@];

self.addEventListener('install', (event) => {
    // The page is asked for past the browser's own cache, which may hold an older one.
    const requests = files.map((file) => new Request(file, file === './' ? {cache: 'no-cache'} : {}));
    event.waitUntil(caches.open(version)
                        .then((cache) => cache.addAll(requests))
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
