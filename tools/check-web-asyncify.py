#!/usr/bin/python3
"""Checks src/web/asyncify-remove.json, the functions Asyncify leaves
uninstrumented in the web build: none of them may reach a wait of the page
(the key wait, the tone timing, the start and end of a run, fsync), and
every pattern must still name a function. WAITS names the waits; every
EM_ASYNC_JS call of src/web/page_calls.h must be there.

It builds the site with function names into a scratch folder, reads the
call graph from the wasm (wasm-dis, from Debian's binaryen), and follows
direct calls and the exception wrappers' calls (invoke_*, whose target is a
constant table index). Indirect calls (call_indirect) have no static target:
it names the listed functions that reach one outside the C library's and the
C++ run time's own (stdio's file operations, the new handler, type matching),
for a look by hand. A pattern is stale when it matches no function: the
link's Asyncify pass says so ("removelist contained a non-existing function
name" or "a non-matching pattern"), and the check also matches each pattern
against the wasm's function names itself. Exit status 1 when a listed
function can reach a wait, a pattern is stale, the build warns of
Asyncify, or a wait is missing from WAITS or from the wasm's imports. With
--ctest (the ctest test web.asyncify) it exits 77, ctest's skip, where the
web build's tools are not installed.
    /usr/bin/python3 tools/check-web-asyncify.py [--ctest]
"""

import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(HERE)
WAITS = ("web_wait_key", "web_sleep", "web_start_run", "web_end_run", "fd_sync")
# Indirect calls of the C library and the C++ run time that never reach the
# program: stdio's read, write, seek and close, the new handler, the terminate
# handler, type_info's virtual functions, printf's formatter.
LIBRARY_INDIRECT = re.compile(r"^(operator new|std::__2::__libcpp_allocate|std::terminate\(\)|__toread|__fwritex|__uflow|"
                              r"fclose|fflush|__ftello_unlocked|pop_arg|printf_core|__dynamic_cast|__cxa_can_catch|"
                              r"__cxxabiv1::)")


def unescape(name):
    return re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)


# What the link's Asyncify pass says of a pattern that matches nothing.
STALE_WARNING = re.compile(r"Asyncify removelist contained a (?:non-existing function name|non-matching pattern): "
                           r"(.*) \(.*\)$", re.M)


def build(folder):
    """The wasm's text, and what the build printed."""
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    subprocess.run(["emcmake", "cmake", "-S", os.path.join(TREE, "src", "web"), "-B", folder,
                    "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs"],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    made = subprocess.run(["cmake", "--build", folder, "-j" + os.environ.get("JOBS", "4")], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if made.returncode != 0:
        sys.stdout.write(made.stdout)
        raise SystemExit("the web build failed")
    wat = os.path.join(folder, "ashcomb.wat")
    subprocess.run(["wasm-dis", os.path.join(folder, "site", "ashcomb.wasm"), "-o", wat], check=True)
    with open(wat) as f:
        return f.read().split("\n"), made.stdout


def call_graph(lines):
    functions, imports, table = [], set(), {}
    calls, invokes, indirect = collections.defaultdict(set), collections.defaultdict(list), set()
    current = None
    for i, line in enumerate(lines):
        m = re.match(r' \(import "[^"]+" "[^"]+" \(func \$(\S+)', line)
        if m:
            imports.add(m.group(1))
            continue
        m = re.match(r" \(func \$(\S+)", line)
        if m:
            current = m.group(1)
            functions.append(current)
            continue
        m = re.match(r" \(elem \(i32\.const (\d+)\) (.*)\)$", line)
        if m:
            for k, name in enumerate(m.group(2).split(" ")):
                table[int(m.group(1)) + k] = name.lstrip("$")
            continue
        if current is None:
            continue
        for m in re.finditer(r"\(call \$(\S+)", line):
            calls[current].add(m.group(1))
            if "invoke_" in m.group(1):
                index = re.match(r"\(i32\.const (\d+)\)", lines[i + 1].strip())
                if index:
                    invokes[current].append(int(index.group(1)))
                else:
                    indirect.add(current)
        if "(call_indirect" in line:
            indirect.add(current)
    for f in functions:  # an invoke_ calls its table entry
        calls[f] |= {table[i] for i in invokes[f] if i in table}
    return functions, imports, calls, indirect


def reaching(targets, functions, calls):
    found, changed = set(targets), True
    while changed:
        changed = False
        for f in functions:
            if f not in found and calls[f] & found:
                found.add(f)
                changed = True
    return found


def unlisted_waits():
    """The page's calls that suspend the program (EM_ASYNC_JS in
    page_calls.h) missing from WAITS."""
    with open(os.path.join(TREE, "src", "web", "page_calls.h")) as f:
        calls = re.findall(r"^EM_ASYNC_JS\(\s*[^,]+,\s*(\w+)", f.read(), re.M)
    return [name for name in calls if name not in WAITS]


def main():
    if "--ctest" in sys.argv[1:]:
        absent = [tool for tool in ("emcmake", "wasm-dis", "terser") if not shutil.which(tool)]
        if absent:
            print("skipped: the web build's tools are not installed (tools/build-web):", ", ".join(absent))
            return 77
    missing = unlisted_waits()
    if missing:
        print("waits of page_calls.h missing from WAITS:", ", ".join(missing))
        return 1
    with open(os.path.join(TREE, "src", "web", "asyncify-remove.json")) as f:
        listing = json.load(f)
    patterns = [re.compile("^" + ".*".join(map(re.escape, p.split("*"))) + "$") for p in listing]
    with tempfile.TemporaryDirectory(prefix="ashcomb-asyncify-") as folder:
        lines, printed = build(folder)
    functions, imports, calls, indirect = call_graph(lines)
    names = [unescape(f) for f in functions]
    stale = set(STALE_WARNING.findall(printed))
    other = [line for line in printed.split("\n")
             if re.search(r"warning", line, re.I) and "asyncify" in line.lower() and not STALE_WARNING.search(line)]
    stale |= {p for p, pattern in zip(listing, patterns) if not any(pattern.match(n) for n in names)}
    listed = [f for f in functions if any(p.match(unescape(f)) for p in patterns)]
    # A wait named here that the wasm no longer imports (renamed, say) would
    # leave its callers unchecked.
    gone = [w for w in WAITS if not any(w in i for i in imports)]
    for name in gone:
        print("  a wait of WAITS that the wasm does not import:", name)
    waits = reaching({i for i in imports if any(w in i for w in WAITS)}, functions, calls)
    unknown = reaching({f for f in indirect if not LIBRARY_INDIRECT.match(unescape(f))}, functions, calls)
    bad = sorted(unescape(f) for f in listed if f in waits)
    look = sorted(unescape(f) for f in listed if f in unknown and f not in waits)
    print("%d functions left uninstrumented; %d of them can reach a wait; %d patterns match no function" %
          (len(listed), len(bad), len(stale)))
    for name in bad:
        print("  waits:", name)
    for pattern in sorted(stale):
        print("  matches no function (remove it from asyncify-remove.json):", pattern)
    for line in other:
        print("  the build warns:", line.strip())
    for name in look:
        print("  reaches an indirect call, look by hand:", name)
    return 1 if bad or stale or other or gone else 0


if __name__ == "__main__":
    sys.exit(main())
