// Keeps the page's files, so that after one visit the demo opens with no network. Every file but
// the page itself is named by its content, so a kept file never changes; the page is asked for
// anew whenever there is a network, and taken from here when the network gives no page of this
// site. Each version of the site is kept whole, as one cache, and the page always finds the files
// it names: kept, or from the network. A new version replaces the old once all of it is kept.
const version = 'zovore1 @VERSION@ ' + self.registration.scope;
const files = [@FILES@];
// Every file of this build named by its content, the icons that only an installing browser asks
// for included.
const built = [@BUILT@];

// The files a page names by their content: NAME.DIGEST.EXTENSION, DIGEST 16 hex digits.
function namedBy(page) {
    return Array.from(page.matchAll(/(?:src|href)="([\w-]+\.[0-9a-f]{16}\.\w+)"/g),
                      (match) => match[1]);
}

// Why the page may not be kept with this version's files, or null when it may. The page is
// fetched apart from the worker, and a host that switches builds in between would give it another
// build's page, which names files that are not these. Hosts that add markup to every page (an
// analytics snippet, a preview bar) change nothing that it names.
function refusal(response, page) {
    if (!response.ok) return `the site answered ${response.status} for the page`;
    const named = namedBy(page);
    if (named.length === 0) return 'the page names none of the demo\'s files';
    const foreign = named.filter((file) => !built.includes(file));
    if (foreign.length > 0) return `the page is of another build: it names ${foreign.join(', ')}`;
    return null;
}

// The pages of this scope that may see why: the page that registered the worker is not yet one
// it controls.
async function tellThePages(text) {
    for (const client of await self.clients.matchAll({includeUncontrolled: true})) {
        client.postMessage({zovore1: text});
    }
}

async function keepTheSite(cache) {
    // Asked for past the browser's own cache, which may hold an older one.
    const response = await fetch(new Request('./', {cache: 'no-cache'}));
    const why = refusal(response, await response.clone().text());
    if (why) {
        await tellThePages(`This version of the demo was not kept for use offline: ${why}.`);
        throw new Error(why);
    }
    await cache.addAll(files.filter((file) => file !== './'));
    await cache.put('./', response);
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

// A page of this site is the network's answer when it is a good one: not an error, and not a
// redirect away from the site (a captive portal's, a host's page of its own). Anything else, and
// no answer at all, gives the kept page.
async function pageFor(request) {
    const kept = () => caches.open(version).then((cache) => cache.match('./'));
    let response;
    try {
        // Followed here, not by the browser, to see where it ends.
        response = await fetch(request.url, {redirect: 'follow', credentials: 'same-origin'});
    } catch {
        return (await kept()) ?? Response.error();
    }
    const good = response.ok && new URL(response.url).origin === self.location.origin;
    if (!good) return (await kept()) ?? response;
    // A page the site moved is the browser's to follow, so that its address shows.
    return response.redirected ? Response.redirect(response.url, 302) : response;
}

// The page's own addresses; a visit to any other address of the scope is the network's alone.
function isThePage(url) {
    const path = new URL(url).pathname;
    const scope = new URL(self.registration.scope).pathname;
    return path === scope || path === scope + 'index.html';
}

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    if (request.mode === 'navigate') {
        if (isThePage(request.url)) event.respondWith(pageFor(request));
        return;
    }
    event.respondWith(caches.open(version)
                          .then((cache) => cache.match(request))
                          .then((kept) => kept ?? fetch(request)));
});
