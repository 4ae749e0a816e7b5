// The page's service worker: what a visit fetched is kept, under this build's name, so that the
// page starts again without the network; a new build (a new name here) is fetched whole when the
// browser finds it, and the old one is let go once the new one is in.
'use strict';

const Build = '@BUILD@';
const Cache = 'velmora-' + Build;
// What the game needs up to its first frame; the synthesizer and its soundfont are kept once
// the first input has fetched them.
const Start = @START@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Start)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('velmora-') && name !== Cache)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page itself, with or without its question (?shipped-map).
  const page = request.mode === 'navigate' || url.pathname.endsWith('/');
  event.respondWith(caches.open(Cache).then(async (cache) => {
    const kept = await cache.match(page ? 'index.html' : request, {ignoreSearch: page});
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic' && !page) cache.put(request, response.clone()).catch(() => {});
    return response;
  }));
});
