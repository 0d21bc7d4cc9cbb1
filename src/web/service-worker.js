// The page's service worker: it keeps every file of the site in the
// browser's cache storage, so that the page opens and plays without the
// network, and can be installed (the manifest).
//
// Each build of the site has its own cache, "ashcomb-" and the build's
// name: tools/build-web writes the name (from the hash of every file) and
// each file's SHA-256 into the two lines below. A new build's worker fills
// its cache whole, every file checked against its hash (a file the HTTP
// cache kept from an older build is fetched again), before it may take
// over; then it drops the older builds' caches. A page is always answered
// from one build's cache: the new build takes over once no page of the
// older one is open, or when the only one is being reloaded (a navigation
// that ends it): from that navigation on, this worker answers from the new
// build's cache until the new worker has taken over.
//
// The files the page fetches only when asked (LATER: the data checker's
// module) are not fetched with the rest, which would double what a first
// visit costs on a slow line: each is kept, checked as the others, the
// first time the page asks for it.
"use strict";

const BUILD = "unbuilt";
const FILES = {};
const LATER = [];

const CACHE = "ashcomb-" + BUILD;
let serving = CACHE;  // the cache the answers come from

self.addEventListener("install", event => event.waitUntil(fill()));

self.addEventListener("activate", event => event.waitUntil(
  caches.keys().then(names => Promise.all(
    names.filter(name => name.startsWith("ashcomb-") && name !== CACHE).map(name => caches.delete(name))))));

self.addEventListener("message", event => {
  if (event.data === "cache?") event.ports[0].postMessage(CACHE);
  if (event.data === "take over") self.skipWaiting();
});

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET") return;
  const path = sitePath(request);
  // Not the site's (or not of this build, until a new one is served): the network's.
  if (path === null || !(Object.prototype.hasOwnProperty.call(FILES, path) || serving !== CACHE)) return;
  event.respondWith(answer(request, path));
});

// The path in the site a request asks for ("index.html" for the site's own
// address), or null for one outside it.
function sitePath(request) {
  const url = new URL(request.url), scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  return url.pathname.slice(scope.pathname.length) || "index.html";
}

async function answer(request, path) {
  if (request.mode === "navigate") await handOver();
  const cache = await caches.open(serving);
  const url = fileUrl(path);
  const kept = await cache.match(url);
  if (kept) return kept;
  if (serving === CACHE && LATER.includes(path)) {
    // Kept now, if the server still has this build's file; never another's.
    const file = await fetchBuildFile(path);
    if (!file) return new Response("", { status: 503, statusText: "Not this build's file" });
    await cache.put(url, file.clone());
    return file;
  }
  return fetch(request);  // the cache was cleared: the network
}

// Lets a waiting new build take over when the only page of the site is the
// one this navigation replaces (the one the player is reloading: in view
// and focused); this worker answers from the new build's cache from then on.
async function handOver() {
  const waiting = self.registration.waiting;
  if (!waiting || waiting.state !== "installed" || serving !== CACHE) return;
  const pages = await self.clients.matchAll({ type: "window" });
  if (pages.length > 1 || pages.some(page => page.visibilityState !== "visible" || !page.focused)) return;
  const theirs = await new Promise(resolve => {
    const channel = new MessageChannel();
    channel.port1.onmessage = event => resolve(event.data);
    waiting.postMessage("cache?", [channel.port2]);
    setTimeout(() => resolve(null), 1000);
  });
  if (typeof theirs !== "string" || !(await caches.has(theirs))) return;
  serving = theirs;
  waiting.postMessage("take over");
}

// This build's cache, every file in it checked; on any failure the cache
// is dropped and the install fails (it is tried again on a later visit).
async function fill() {
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(Object.keys(FILES).filter(path => !LATER.includes(path)).map(async path => {
      const file = await fetchBuildFile(path);
      if (!file) throw new Error(path + " is not the file of build " + BUILD);
      await cache.put(fileUrl(path), file);
    }));
  } catch (err) {
    await caches.delete(CACHE);
    throw err;
  }
}

// A file of the site by its path, as the cache names it.
function fileUrl(path) {
  return new URL(path, self.registration.scope).href;
}

// This build's file at path, from the browser's HTTP cache or else from the
// server itself; null when neither has this build's bytes.
async function fetchBuildFile(path) {
  const url = fileUrl(path);
  return await fetchChecked(url, FILES[path], "default") || await fetchChecked(url, FILES[path], "reload");
}

// The file as a response to keep, when its bytes have the hash; else null.
async function fetchChecked(url, hash, mode) {
  const response = await fetch(url, { cache: mode });
  if (!response.ok) return null;
  const bytes = await response.arrayBuffer();
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  const hex = Array.from(digest, b => b.toString(16).padStart(2, "0")).join("");
  if (hex !== hash) return null;
  const type = response.headers.get("Content-Type") || "application/octet-stream";
  return new Response(bytes, { headers: { "Content-Type": type } });
}
