#!/usr/bin/env python3
"""Makes the Windows download, Quivella-<version>-windows-x64.zip: the stripped program, the
licence and the players' read-me, in that order.

    make_zip.py --version VERSION --strip STRIP PROGRAM.exe LICENSE README.txt OUTPUT_DIR

Prints the path of the zip it wrote. The same inputs give the same bytes: every entry has one
fixed time stamp (SOURCE_DATE_EPOCH when set, else 1980-01-01 00:00, the earliest a zip holds),
fixed permissions and a fixed order, and the program is stripped without a new PE time stamp.
The read-me is UTF-8 text with @VERSION@ in place of the version; the zip holds it with a byte
order mark and CRLF line ends, as Notepad on every Windows from 7 on reads it. The licence goes in
with CRLF line ends too: Notepad before Windows 10 1809 shows a text of bare LF ends as one line.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time
import zipfile

README_NAME = "使用说明.txt"


def FixedTime():
    """Returns the entries' time stamp as a zip date_time tuple, in UTC."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        return (1980, 1, 1, 0, 0, 0)
    stamp = time.gmtime(int(epoch))
    if stamp.tm_year < 1980:
        return (1980, 1, 1, 0, 0, 0)
    return stamp[:6]


def StripProgram(strip, program, output):
    """Writes the program without symbols to output, keeping the PE header's time stamp at 0."""
    env = dict(os.environ, SOURCE_DATE_EPOCH="0")  # strip would stamp the header with the time
    subprocess.run([strip, "-o", output, program], check=True, env=env)


def WithCrlf(data):
    """Returns bytes of text with every line end CRLF, whether it came as LF or CRLF."""
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def ReadmeBytes(path, version):
    """Returns the read-me as Notepad reads it best: UTF-8 with a byte order mark, CRLF lines."""
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("@VERSION@", version)
    return "\ufeff".encode("utf-8") + WithCrlf(text.encode("utf-8"))


def AddEntry(archive, name, data, mode, date_time):
    """Adds one file entry with fixed metadata."""
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = 3  # Unix, so that the permissions below are read as such
    info.external_attr = (0o100000 | mode) << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    archive.writestr(info, data, compresslevel=9)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--strip", required=True, help="the mingw-w64 strip program")
    parser.add_argument("program")
    parser.add_argument("license")
    parser.add_argument("readme")
    parser.add_argument("output_dir")
    args = parser.parse_args()

    date_time = FixedTime()
    os.makedirs(args.output_dir, exist_ok=True)
    output = os.path.join(args.output_dir, f"Quivella-{args.version}-windows-x64.zip")
    with tempfile.TemporaryDirectory() as scratch:
        stripped = os.path.join(scratch, "quivella.exe")
        StripProgram(args.strip, args.program, stripped)
        with open(stripped, "rb") as f:
            program = f.read()
        with open(args.license, "rb") as f:
            licence = WithCrlf(f.read())
        # Written beside the output and renamed, so that a failed run leaves no partial zip.
        partial = output + ".partial"
        with zipfile.ZipFile(partial, "w") as archive:
            AddEntry(archive, "quivella.exe", program, 0o755, date_time)
            AddEntry(archive, "LICENSE", licence, 0o644, date_time)
            AddEntry(archive, README_NAME, ReadmeBytes(args.readme, args.version), 0o644, date_time)
        os.replace(partial, output)
    print(output)


if __name__ == "__main__":
    sys.exit(main())
