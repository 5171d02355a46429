#!/usr/bin/env python3
"""Checks that Windows programs import nothing that Windows 7 SP1 (x64) lacks.

    windows7_imports.py --objdump OBJDUMP --allowed LIST PROGRAM.exe...

Reads each program's import table with objdump and fails on any DLL of the API sets or of the
universal C runtime (api-ms-win-*, ext-ms-*, ucrtbase, vcruntime: missing on a Windows 7 without
updates), and on any function not in LIST, the reviewed list of the imports that Windows 7 SP1's
own DLLs export. Whatever brings an import in (our code, the C++ runtime, winpthread, PCRE2), a
new one fails here until it has been checked against Windows 7 SP1 and added to the list; a
function newer than that is looked up at run time instead (app/windows/system_functions.h).
"""

import argparse
import re
import subprocess
import sys

FORBIDDEN_DLLS = re.compile(r"^(api-ms-win-|ext-ms-|ucrtbase|vcruntime|msvcp\d|concrt)", re.I)


def imports(objdump, program):
    """Returns the set of (dll, function) the program imports, dll in lower case; a function
    imported by ordinal only is '#ordinal'."""
    listing = subprocess.run([objdump, "-p", program], check=True, capture_output=True,
                             text=True).stdout
    found = set()
    dll = None
    for line in listing.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            continue
        if dll is None:
            continue
        entry = re.match(r"\t[0-9a-f]+\t\s*(\d+)\s+(\S+)\s*$", line)
        if entry:
            found.add((dll, entry.group(2)))
            continue
        ordinal = re.match(r"\t[0-9a-f]+\t\s*(\d+)\s*<none>\s*$", line)
        if ordinal:
            found.add((dll, "#" + ordinal.group(1)))
        elif line.startswith("The Export Tables") or line.startswith("PE File Base Relocations"):
            dll = None
    return found


def allowed(path):
    """Returns the set of (dll, function) of the reviewed list: 'dll function' a line, comments
    after '#'."""
    entries = set()
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            words = line.split("#", 1)[0].split()
            if len(words) == 2:
                entries.add((words[0].lower(), words[1]))
            elif words:
                raise SystemExit(f"{path}: cannot read the line {line.rstrip()!r}")
    return entries


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--allowed", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    reviewed = allowed(args.allowed)
    failures = 0
    for program in args.programs:
        found = imports(args.objdump, program)
        if not found:
            print(f"{program}: no imports read")
            failures += 1
            continue
        for dll, function in sorted(found):
            if FORBIDDEN_DLLS.match(dll):
                print(f"{program}: imports {dll} ({function}), which Windows 7 SP1 lacks")
                failures += 1
            elif (dll, function) not in reviewed:
                print(f"{program}: imports {dll} {function}, which is not known to be on "
                      f"Windows 7 SP1: look it up at run time, or check it and add it to "
                      f"{args.allowed}")
                failures += 1
        print(f"{program}: {len(found)} imports from "
              f"{len({dll for dll, _ in found})} DLLs")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
