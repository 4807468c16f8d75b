#!/usr/bin/python3
"""The flat interface's exported names, read from velunora.h.

  exports.py --version-script velunora.h out.map   writes the linker version script
  exports.py --check velunora.h libvelunora.so      compares the library's exports with the header
"""
import re
import subprocess
import sys

DECLARATION = re.compile(r"^(?:const\s+)?[A-Za-z_][A-Za-z0-9_]*(?:\s+|\s*\*+\s*)([A-Za-z_][A-Za-z0-9_]*)\(", re.M)
VARIABLE = re.compile(r"^extern\s+[A-Za-z_][A-Za-z0-9_]*\s+([A-Za-z_][A-Za-z0-9_]*);", re.M)


def header_symbols(path):
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    names = set(DECLARATION.findall(text)) | set(VARIABLE.findall(text))
    return names


def library_symbols(path):
    out = subprocess.run(["nm", "-D", "--defined-only", path], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "TDBRVWu" and parts[1] != "":
            names.add(parts[2].split("@")[0])
    return names


def main(argv):
    if len(argv) == 4 and argv[1] == "--version-script":
        names = sorted(header_symbols(argv[2]))
        with open(argv[3], "w", encoding="utf-8") as out:
            out.write("{\n  global:\n" + "".join(f"    {n};\n" for n in names) + "  local: *;\n};\n")
        return 0
    if len(argv) == 4 and argv[1] == "--check":
        declared = header_symbols(argv[2])
        exported = library_symbols(argv[3])
        missing = sorted(declared - exported)
        extra = sorted(exported - declared)
        for name in missing:
            print(f"declared in the header, not exported: {name}")
        for name in extra:
            print(f"exported, not declared in the header: {name}")
        print(f"{len(declared)} declared, {len(exported)} exported")
        return 1 if missing or extra else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
