#!/usr/bin/env python3
"""Writes the package used by the filesystem tests: a ZIP archive laid out like an APK."""
import sys
import zipfile

ENTRIES = [
    # (name, date_time, data or None for a directory entry)
    ("AndroidManifest.xml", (2022, 1, 2, 3, 4, 6), b"<manifest/>"),
    ("classes.dex", (2022, 1, 2, 3, 4, 6), b"dex\n035\0"),
    ("assets/readme.txt", (2021, 3, 4, 5, 6, 8), b"hello readme"),
    ("assets/textures/", (2020, 5, 17, 13, 45, 30), None),
    ("assets/textures/a.png", (2020, 5, 17, 13, 45, 30), bytes(range(256)) * 4),
    ("assets/textures/b.png", (2020, 5, 17, 13, 45, 32), b"b" * 77),
    ("assets/sounds/music/theme.ogg", (2019, 12, 31, 23, 59, 58), b"OggS" * 100),
    ("res/raw/not_an_asset.bin", (2022, 1, 2, 3, 4, 6), b"raw"),
]


def main():
    with zipfile.ZipFile(sys.argv[1], "w") as apk:
        for name, when, data in ENTRIES:
            info = zipfile.ZipInfo(name, when)
            if data is None:
                info.external_attr = 0o40755 << 16
                apk.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                apk.writestr(info, data)


if __name__ == "__main__":
    main()
