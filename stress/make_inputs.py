#!/usr/bin/env python3
"""Write pathological master files, one directory each (with lang/ and table/), under OUT.

  many        65534 strings, every id a string can have
  one_bucket  65534 names whose 32-bit name hashes are all equal, so they share one bucket
  longest     texts as long as a record allows (4096 bytes) and parameters of 249 characters
  variants    one string with 255 case variants, the most a case table can count
"""
import os
import sys


def name_hash(name: bytes) -> int:
    h = 0
    for c in name:
        h = ((h << 3) | (h >> 29)) & 0xFFFFFFFF
        h ^= (c - 256 if c >= 0x80 else c) & 0xFFFFFFFF
    return h


def one_bucket_names(count):
    # Bytes 32 places apart are rotated by 96 bits, a whole turn, so they enter the hash at the
    # same rotation: changing both by the same xor mask leaves the hash as it was.
    pairs = [(a, a ^ 1) for a in range(0x30, 0x7A, 2) if chr(a).isalnum() and chr(a ^ 1).isalnum()]
    base = bytearray(b"S" * 40)
    names = []
    for i in range(count):
        n = bytearray(base)
        for slot in range(4):
            a, b = pairs[i // len(pairs) ** slot % len(pairs)]
            n[slot + 1], n[slot + 33] = a, b
        names.append(bytes(n))
    assert len(set(names)) == count
    assert len({name_hash(n) for n in names}) == 1
    return names


def write(out, kind, lines):
    os.makedirs(os.path.join(out, kind, "lang"), exist_ok=True)
    os.makedirs(os.path.join(out, kind, "table"), exist_ok=True)
    with open(os.path.join(out, kind, "lang", "english.txt"), "wb") as f:
        f.write(b"".join(line + b"\n" for line in lines))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "stress-inputs"
    write(out, "many", [b"STR_%05d:{BLUE}Text number %d {NUM}" % (i, i) for i in range(65534)])
    write(out, "one_bucket", [n + b":text" for n in one_bucket_names(65534)])
    param = b"p" * 249
    write(out, "longest", [b"STR_LONG:" + b"x" * 4096,
                           b"STR_PARAM:{NUM}{P 0 " + b"a" * 122 + b" " + b"b" * 124 + b"}",
                           b"STR_SETX:{SETX " + b" " * 245 + b"100}",
                           b"STR_UNDEFINED_PARAM:{NBSP " + param + b"}"])
    write(out, "variants", [b"##case nom", b"STR_A:base"] + [b"STR_A.nom:variant %d" % i for i in range(255)])


if __name__ == "__main__":
    main()
