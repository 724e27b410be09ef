// The service worker of the games' pages: a page starts without a network once it has been
// opened one time.
//
// Each page puts its own files into the cache "zv-<product>" as it downloads them (the page
// counts their bytes for its progress bar, and caching them here would download them twice).
// A page's file names carry their contents' hash, so a cached file is never stale: they are
// answered from the cache first. The page itself is asked of the network first (for at most a
// few seconds) so that a new version is taken at the next start, and from the cache when there
// is no network.
'use strict';

const NETWORK_WAIT_MS = 3000;

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// "zolvane.html" -> "zv-zolvane"; anything else (the index) -> "zv-site".
function cacheFor(url) {
  const m = /\/([a-z]+)\.html$/.exec(url.pathname);
  return m ? 'zv-' + m[1] : 'zv-site';
}

function fromNetwork(request, url) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the network is too slow')), NETWORK_WAIT_MS);
    fetch(request).then((response) => {
      clearTimeout(timer);
      if (response.ok) {
        // Keyed without the query: "?--test-build" opens the same page.
        const copy = response.clone();
        caches.open(cacheFor(url)).then((cache) => cache.put(url.origin + url.pathname, copy));
      }
      resolve(response);
    }, (err) => {
      clearTimeout(timer);
      reject(err);
    });
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const page = request.mode === 'navigate' || url.pathname.endsWith('.html') || url.pathname.endsWith('/');
  if (page) {
    event.respondWith(fromNetwork(request, url).catch((err) =>
      caches.match(url.origin + url.pathname).then((cached) => cached || Promise.reject(err))));
    return;
  }
  event.respondWith(caches.match(request, { ignoreSearch: true }).then((cached) => cached || fetch(request)));
});
