#!/usr/bin/python3
"""Builds the bank and postcode tables Matcher.Dat, Matcher2.Dat and Matcher3.Dat.

Input: the German bank code file of Debian's libktoblzcheck1v5 (fixed-width ISO-8859-1 records of
168 bytes with CR LF: bank code 8, main-record flag 1, name 58, postcode 5, town 35, short name 27,
PAN 5, BIC 11, check method 2, record number 6, change code 1, delete flag 1, successor 8).

  /usr/bin/python3 tools/matcher/make_matcher_tables.py \
      /usr/share/ktoblzcheck/blz_20200420.txt resources/matcher

Matcher.Dat:  per bank code with a BIC in its main record: u32 code, 11 BIC bytes.
Matcher2.Dat: distinct (postcode, town) pairs, ascending by postcode (file order within one
              postcode); towns in UTF-8.
Matcher3.Dat: per bank code: the main record's name, upper-case Windows-1252; 12 zero bytes per
              record follow the name block (reserved).
Both keyed tables: u32 N, N u32 keys, N u32 name offsets, u32 name block size, NUL-ended names.
All numbers little-endian.
"""
import struct
import sys
from pathlib import Path

RECORD = 168


def fields(line):
    return {
        "code": int(line[0:8]),
        "main": line[8:9] == b"1",
        "name": line[9:67].decode("latin-1").rstrip(),
        "postcode": int(line[67:72]),
        "town": line[72:107].decode("latin-1").rstrip(),
        "bic": line[139:150].decode("ascii").strip(),
    }


def upper_cp1252(text):
    """Upper case as the analysis makes it: ASCII letters, and bytes 0xE0-0xFF less 0x20."""
    out = bytearray()
    for b in text.encode("cp1252"):
        if ord("a") <= b <= ord("z") or b >= 0xE0:
            b -= 0x20
        out.append(b)
    return bytes(out)


def keyed_table(pairs, reserved_size=0):
    """pairs: (key, name bytes) ascending by key."""
    block = bytearray()
    offsets = {}
    keys, refs = [], []
    for key, name in pairs:
        if name not in offsets:
            offsets[name] = len(block)
            block += name + b"\0"
        keys.append(key)
        refs.append(offsets[name])
    n = len(pairs)
    return (struct.pack("<I", n) + struct.pack("<%dI" % n, *keys) + struct.pack("<%dI" % n, *refs)
            + struct.pack("<I", len(block)) + bytes(block) + bytes(reserved_size * n))


def main(source, target):
    data = Path(source).read_bytes()
    lines = [line for line in data.split(b"\r\n") if line]
    if any(len(line) != RECORD for line in lines):
        sys.exit("unexpected record length in %s" % source)
    records = [fields(line) for line in lines]
    main_records = {}
    for r in records:
        if r["main"]:
            main_records.setdefault(r["code"], r)
    codes = sorted(main_records)

    bic_table = b"".join(struct.pack("<I", code) + main_records[code]["bic"].encode("ascii")
                         for code in codes if len(main_records[code]["bic"]) == 11)

    seen = set()
    towns = []
    for r in records:
        pair = (r["postcode"], r["town"])
        if pair not in seen:
            seen.add(pair)
            towns.append(pair)
    towns.sort(key=lambda pair: pair[0])  # stable: file order within one postcode
    town_table = keyed_table([(code, town.encode("utf-8")) for code, town in towns])

    name_table = keyed_table([(code, upper_cp1252(main_records[code]["name"])) for code in codes], 12)

    out = Path(target)
    out.mkdir(parents=True, exist_ok=True)
    (out / "Matcher.Dat").write_bytes(bic_table)
    (out / "Matcher2.Dat").write_bytes(town_table)
    (out / "Matcher3.Dat").write_bytes(name_table)
    print("Matcher.Dat %d banks, Matcher2.Dat %d towns, Matcher3.Dat %d names"
          % (len(bic_table) // 15, len(towns), len(codes)))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_matcher_tables.py <blz file> <output folder>")
    main(sys.argv[1], sys.argv[2])
