#!/usr/bin/python3
"""Finishes the built web site (tools/build-web runs it after the build):

  - service-worker.js, from src/web/service-worker.js with the build's name
    and every file of the site with its SHA-256 written in: the page's
    cache of the site (the build's name is the hash of all of them, so
    that a change to any file is a new build), and the files it keeps only
    once the page asks for them;
  - beside each file that compresses, FILE.gz (zopfli's gzip where Debian's
    zopfli is at hand, 4 to 6 % smaller than gzip -9, which any gzip
    reader reads; else gzip -9) and FILE.br
    (brotli, where Python's brotli module or the brotli program is at
    hand), for servers that send a precompressed file with its
    Content-Encoding; stale ones are removed.

    /usr/bin/python3 tools/finish-site.py [SITE-DIR]
"""

import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATE = os.path.join(HERE, "..", "src", "web", "service-worker.js")
WORKER = "service-worker.js"
# Fetched by the page only when asked for (the data checker's module): the
# service worker keeps them the first time, not with the rest.
LATER = ("ashcomb-check.js", "ashcomb-check.wasm")
PACKED = (".gz", ".br")
# Already compressed: left as they are.
DENSE = (".woff2", ".png")

try:
    import brotli
except ImportError:
    brotli = None


def site_files(site):
    """The site's files, as paths relative to it with '/', sorted."""
    found = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if not path.endswith(PACKED):
                found.append(path)
    return sorted(found)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def write_worker(site):
    files = {p: sha256(os.path.join(site, p)) for p in site_files(site) if p != WORKER}
    # The worker's own code names the build too: a new worker never fills
    # (or, failing, drops) the cache of the one before.
    named_by = dict(files, **{WORKER: sha256(TEMPLATE)})
    build = hashlib.sha256("".join("%s %s\n" % item for item in sorted(named_by.items())).encode()).hexdigest()[:16]
    with open(TEMPLATE, encoding="utf-8") as f:
        source = f.read()
    source, named = re.subn(r'^const BUILD = "[^"\n]*";$', 'const BUILD = "%s";' % build, source, flags=re.M)
    listing = json.dumps(files, indent=2, sort_keys=True)
    source, listed = re.subn(r"^const FILES = \{\};$", lambda m: "const FILES = %s;" % listing, source, flags=re.M)
    later = json.dumps([p for p in LATER if p in files])
    source, deferred = re.subn(r"^const LATER = \[\];$", lambda m: "const LATER = %s;" % later, source, flags=re.M)
    if (named, listed, deferred) != (1, 1, 1):
        sys.exit("finish-site: %s lacks the lines for the build's name and files" % TEMPLATE)
    with open(os.path.join(site, WORKER), "w", encoding="utf-8") as f:
        f.write(source)
    return build, files


def gzip_bytes(data, path):
    """The smallest gzip at hand: zopfli's (it writes no name and no time
    into the header, so the same file gives the same bytes), else zlib's
    level 9."""
    if shutil.which("zopfli"):
        out = subprocess.run(["zopfli", "-c", "--gzip", path], check=True, capture_output=True).stdout
        if gzip.decompress(out) == data:
            return out
    return gzip.compress(data, 9, mtime=0)


def brotli_bytes(data, path):
    if brotli is not None:
        return brotli.compress(data, quality=11)
    if shutil.which("brotli"):
        return subprocess.run(["brotli", "-c", "-q", "11", path], check=True, capture_output=True).stdout
    return None


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def precompress(site):
    """Writes the .gz and .br beside each file that gets smaller; returns
    the sizes: path -> (bytes, gzip bytes or None, brotli bytes or None)."""
    sizes, wanted = {}, set()
    for path in site_files(site):
        full = os.path.join(site, path)
        with open(full, "rb") as f:
            data = f.read()
        packed = [None, None]
        if not path.endswith(DENSE):
            for k, (suffix, pack) in enumerate(((".gz", lambda: gzip_bytes(data, full)),
                                                 (".br", lambda: brotli_bytes(data, full)))):
                out = pack()
                if out is not None and len(out) < len(data):
                    write_if_changed(full + suffix, out)
                    wanted.add(path + suffix)
                    packed[k] = len(out)
        sizes[path] = (len(data), packed[0], packed[1])
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if path.endswith(PACKED) and path not in wanted:
                os.remove(os.path.join(site, path))
    return sizes


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build-web", "site")
    build, files = write_worker(site)
    sizes = precompress(site)
    total = [sum(s[0] for s in sizes.values()), sum(s[1] or s[0] for s in sizes.values()),
             sum(s[2] or s[1] or s[0] for s in sizes.values())]
    print("Site finished: build %s, %d files, %.1f KB (%.1f KB gzip, %.1f KB brotli)"
          % (build, len(files) + 1, total[0] / 1000, total[1] / 1000, total[2] / 1000))


if __name__ == "__main__":
    main()
