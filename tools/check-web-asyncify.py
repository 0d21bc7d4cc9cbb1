#!/usr/bin/python3
"""Checks src/web/asyncify-remove.json, the functions Asyncify leaves
uninstrumented in the web build: none of them may reach a wait of the page
(the key wait, the tone timing, the start and end of a run, fsync). WAITS
names them; every EM_ASYNC_JS call of src/web/web_host.cpp must be there.

It builds the site with function names into a scratch folder, reads the
call graph from the wasm (wasm-dis, from Debian's binaryen), and follows
direct calls and the exception wrappers' calls (invoke_*, whose target is a
constant table index). Indirect calls (call_indirect) have no static target:
it names the listed functions that reach one outside the C library's and the
C++ run time's own (stdio's file operations, the new handler, type matching),
for a look by hand. Exit status 1 when a listed function can reach a wait
or a wait is missing from WAITS.
    /usr/bin/python3 tools/check-web-asyncify.py
"""

import collections
import json
import os
import re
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


def build(folder):
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    subprocess.run(["emcmake", "cmake", "-S", os.path.join(TREE, "src", "web"), "-B", folder,
                    "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs"],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "-j4"], check=True, env=env, stdout=subprocess.DEVNULL)
    wat = os.path.join(folder, "ashcomb.wat")
    subprocess.run(["wasm-dis", os.path.join(folder, "site", "ashcomb.wasm"), "-o", wat], check=True)
    with open(wat) as f:
        return f.read().split("\n")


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
    web_host.cpp) missing from WAITS."""
    with open(os.path.join(TREE, "src", "web", "web_host.cpp")) as f:
        calls = re.findall(r"^EM_ASYNC_JS\(\s*[^,]+,\s*(\w+)", f.read(), re.M)
    return [name for name in calls if name not in WAITS]


def main():
    missing = unlisted_waits()
    if missing:
        print("waits of web_host.cpp missing from WAITS:", ", ".join(missing))
        return 1
    with open(os.path.join(TREE, "src", "web", "asyncify-remove.json")) as f:
        patterns = [re.compile("^" + ".*".join(map(re.escape, p.split("*"))) + "$") for p in json.load(f)]
    with tempfile.TemporaryDirectory(prefix="ashcomb-asyncify-") as folder:
        functions, imports, calls, indirect = call_graph(build(folder))
    listed = [f for f in functions if any(p.match(unescape(f)) for p in patterns)]
    waits = reaching({i for i in imports if any(w in i for w in WAITS)}, functions, calls)
    unknown = reaching({f for f in indirect if not LIBRARY_INDIRECT.match(unescape(f))}, functions, calls)
    bad = sorted(unescape(f) for f in listed if f in waits)
    look = sorted(unescape(f) for f in listed if f in unknown and f not in waits)
    print("%d functions left uninstrumented; %d of them can reach a wait" % (len(listed), len(bad)))
    for name in bad:
        print("  waits:", name)
    for name in look:
        print("  reaches an indirect call, look by hand:", name)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
