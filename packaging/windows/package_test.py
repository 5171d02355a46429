#!/usr/bin/env python3
"""Test of the Windows download: makes the zip twice from the built program and checks that the
two are the same bytes, that the zip holds exactly the program, the licence and the read-me, both
texts with CRLF line ends, and that the program in it is a stripped, windowed, self-contained
Windows program with its resources and no time stamp.

    package_test.py --version VERSION --strip STRIP --objdump OBJDUMP --windres WINDRES
                    PROGRAM.exe SOURCE_DIR

Needs no display and no wine: it reads the files only.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile

failures = []


def Check(condition, message):
    """Records a failure when condition is false."""
    if not condition:
        failures.append(message)
        print(f"FAIL: {message}")


def MakeZip(args, output_dir):
    """Runs the zip maker as scripts/build-windows.sh does; returns the zip's path."""
    maker = os.path.join(args.source_dir, "packaging", "windows", "make_zip.py")
    result = subprocess.run(
        [sys.executable, maker, "--version", args.version, "--strip", args.strip, args.program,
         os.path.join(args.source_dir, "LICENSE"),
         os.path.join(args.source_dir, "packaging", "windows", "使用说明.txt"), output_dir],
        check=True, capture_output=True, text=True)
    return result.stdout.strip()


def CheckProgram(args, program_path, program):
    """Checks the PE header, the imports and the resources of the zipped program."""
    headers = subprocess.run([args.objdump, "-p", program_path], check=True, capture_output=True,
                             text=True).stdout
    Check(re.search(r"^Time/Date\s+Thu Jan  1 00:00:00 1970$", headers, re.M),
          "the PE header has a time stamp: the program is not reproducible")
    Check(re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)$", headers, re.M),
          "the program is not a windowed (GUI subsystem) program: it would open a console")
    dlls = sorted(set(re.findall(r"DLL Name: (\S+)", headers)))
    foreign = [d for d in dlls if re.match(r"(?i)lib|pcre2|qt", d)]
    Check(not foreign, f"the program needs DLLs Windows does not have: {foreign}")
    symbols = subprocess.run([args.objdump, "-t", program_path], capture_output=True,
                             text=True).stdout
    Check("no symbols" in symbols, "the zipped program still has its symbol table")

    # windres fails on a program without resources: that lists none.
    listing = subprocess.run([args.windres, "-i", program_path, "-O", "rc"], capture_output=True,
                             text=True).stdout
    resources = set(re.findall(r"^(\w+ \w+)", listing, re.M))
    for wanted, what in (("1 14", "the icon (RT_GROUP_ICON 1)"), ("101 RCDATA", "the background"),
                         ("1 24", "the manifest (RT_MANIFEST 1)"), ("1 VERSIONINFO", "the version")):
        Check(wanted in resources, f"no resource {what}; resources: {sorted(resources)}")
    resources_dir = os.path.join(args.source_dir, "resources")
    for name in ("background.jpg", "icon.png"):
        with open(os.path.join(resources_dir, name), "rb") as f:
            Check(f.read() in program, f"resources/{name} is not embedded byte for byte")
    for needle in (b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                   b">true/pm</dpiAware>", b">PerMonitorV2</dpiAwareness>",
                   b'level="asInvoker"', b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):
        Check(needle in program, f"the manifest lacks {needle.decode()}")
    Check(b"activeCodePage" not in program, "the manifest sets activeCodePage")
    for key, value in (("ProductName", "Quivella"), ("ProductVersion", args.version),
                       ("OriginalFilename", "quivella.exe")):
        # VERSIONINFO strings: key and value in UTF-16LE, each NUL-ended, the value 32-bit aligned.
        pattern = re.escape(key.encode("utf-16-le")) + b"\x00\x00(?:\x00\x00)?" + \
            re.escape(value.encode("utf-16-le")) + b"\x00\x00"
        Check(re.search(pattern, program), f"the version information lacks {key} = {value}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--version", "--strip", "--objdump", "--windres"):
        parser.add_argument(option, required=True)
    parser.add_argument("program")
    parser.add_argument("source_dir")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        first = MakeZip(args, os.path.join(scratch, "first"))
        second = MakeZip(args, os.path.join(scratch, "second"))
        Check(os.path.basename(first) == f"Quivella-{args.version}-windows-x64.zip",
              f"zip named {os.path.basename(first)}")
        with open(first, "rb") as f1, open(second, "rb") as f2:
            Check(f1.read() == f2.read(), "two zips made from the same files differ")

        with zipfile.ZipFile(first) as archive:
            Check(archive.testzip() is None, "the zip has a damaged entry")
            names = archive.namelist()
            Check(names == ["quivella.exe", "LICENSE", "使用说明.txt"], f"the zip holds {names}")
            for info in archive.infolist():
                Check(info.date_time == (1980, 1, 1, 0, 0, 0) or "SOURCE_DATE_EPOCH" in os.environ,
                      f"{info.filename} has the time stamp {info.date_time}")
            if failures:
                return 1
            program = archive.read("quivella.exe")
            with open(os.path.join(args.source_dir, "LICENSE"), "rb") as f:
                project_licence = f.read()
            licence = archive.read("LICENSE")
            readme = archive.read("使用说明.txt")

        # Notepad before Windows 10 1809 shows a text without CR in its line ends as one line.
        Check(b"\n" not in licence.replace(b"\r\n", b""), "LICENSE has a line end without CR")
        Check(licence.replace(b"\r\n", b"\n") == project_licence.replace(b"\r\n", b"\n"),
              "LICENSE differs from the project's in more than its line ends")

        Check(readme.startswith(b"\xef\xbb\xbf"), "the read-me has no UTF-8 byte order mark")
        Check(b"\n" not in readme.replace(b"\r\n", b""), "the read-me has a line end without CR")
        text = readme.decode("utf-8-sig")
        Check(f"Quivella {args.version}" in text and "@VERSION@" not in text,
              "the read-me does not name the version")
        for needle in ("quivella.exe", "Esc", "%TEMP%", "sjqy.txt", "kjxs.txt", "LICENSE"):
            Check(needle in text, f"the read-me does not mention {needle}")

        program_path = os.path.join(scratch, "quivella.exe")
        with open(program_path, "wb") as f:
            f.write(program)
        CheckProgram(args, program_path, program)

    print(f"{len(failures)} failed" if failures else "the Windows zip is complete and reproducible")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
