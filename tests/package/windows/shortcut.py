#!/usr/bin/env python3
"""Prints the target and the working folder of a Windows shortcut (.lnk), one a line.

Reads the shell link format as Windows writes it: the header, the item list, the link
information with the target's local path, then the counted strings, the working folder among
them. Texts without a Unicode form are in the Chinese code page (936) the tests run Wine in.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, IS_UNICODE = 0x1, 0x2, 0x80
COUNTED_STRINGS = (("name", 0x4), ("relative", 0x8), ("workdir", 0x10))


def zero_ended(data, offset, wide):
    if not wide:
        return data[offset:data.index(b"\0", offset)].decode("cp936")
    end = offset
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le")


def read(path):
    data = open(path, "rb").read()
    if data[:4] != b"\x4c\0\0\0":
        raise SystemExit(path + " is no shortcut")
    flags = struct.unpack_from("<I", data, 20)[0]
    offset = 76
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, info_flags, _, base = struct.unpack_from("<5I", data, offset)
        if info_flags & 1:  # the target has a local path
            if header >= 0x24:
                wide_base = struct.unpack_from("<I", data, offset + 28)[0]
                target = zero_ended(data, offset + wide_base, True)
            else:
                target = zero_ended(data, offset + base, False)
        offset += size
    wide = bool(flags & IS_UNICODE)
    strings = {}
    for name, flag in COUNTED_STRINGS:
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0] * (2 if wide else 1)
            text = data[offset + 2:offset + 2 + count].decode("utf-16-le" if wide else "cp936")
            strings[name] = text.rstrip("\0")  # Wine counts the ending zero
            offset += 2 + count
    return target, strings.get("workdir", "")


if __name__ == "__main__":
    print("\n".join(read(sys.argv[1])))
