#!/usr/bin/env python3
"""Turns files into seeds of the fuzzing harnesses.

usage: seed_files.py archives OUTDIR FILE...   one seed per archive or volume set (fuzz_input.h):
                                              the name's ending, a zero byte, the bytes; the volumes
                                              of NAME.001 joined by the volume separator
       seed_files.py names OUTDIR              raw entry names: legacy code pages, UTF-8, odd bytes
"""
import hashlib
import os
import re
import struct
import sys
import zlib

VOLUME_SEPARATOR = b"\n--brambole-next-volume--\n"
MAX_ENDING = 16


def write_seed(outdir, data):
    # Named by content, as libFuzzer names what it adds.
    with open(os.path.join(outdir, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def ending_of(path):
    name = os.path.basename(path)
    # Damaged copies keep the ending of what they were made from.
    name = re.sub(r"\.(truncated|flipped\d+)$", "", name)
    ending = name.split(".", 1)[1] if "." in name else "bin"
    return ending[-MAX_ENDING:].lstrip(".") or "bin"


def archives(outdir, files):
    for path in files:
        if not os.path.isfile(path):
            continue  # a fixture script's source folder
        if re.search(r"\.\d{3}$", path) and not path.endswith(".001"):
            continue  # a later volume: joined to its first one below
        ending = ending_of(path)
        data = open(path, "rb").read()
        if path.endswith(".001"):
            number = 2
            while os.path.exists("%s%03d" % (path[:-3], number)):
                data += VOLUME_SEPARATOR + open("%s%03d" % (path[:-3], number), "rb").read()
                number += 1
        write_seed(outdir, ending.encode() + b"\0" + data)


def names(outdir):
    readings = [
        ("新建文件夹/说明.txt", "gbk"), ("报告/2024年总结.docx", "gb18030"), ("桌布/風景照片.jpg", "big5"),
        ("新しいフォルダ/説明書.txt", "shift_jis"), ("새 폴더/설명서.txt", "euc_kr"), ("Отчёт.txt", "cp1251"),
        ("Привет мир.txt", "koi8_r"), ("Новая папка/Отчёт.txt", "cp866"), ("Résumé.txt", "cp437"),
        ("Größe.txt", "cp1252"), ("中文名.txt", "gbk"), ("日本語.txt", "shift_jis"), ("日本語.txt", "euc_jp"),
        ("한국어.txt", "euc_kr"),
        ("Ünïcode-名.txt", "utf-8"), ("Ελληνικά.txt", "cp1253"), ("Łódź.txt", "cp1250"), ("Ψ.txt", "cp737"),
        ("ÆØÅ.txt", "cp850"), ("繁體.txt", "big5hkscs"), ("דוח.txt", "cp1255"), ("تقرير.txt", "cp1256"),
    ]
    for name, codec in readings:
        write_seed(outdir, name.encode(codec))
    for raw in [b"with-\xff-byte.txt", b"\xb0" * 40, b"\xe4\xb8", b"\xc0\x80.txt", b"\xed\xa0\x80",
                b"\xf4\x90\x80\x80", b"a\x00\xb0\xb1", b"\x1b$B$F$9$H\x1b(B.txt", b"+AGEAYgBj-.txt",
                # The names of one archive: CP932 whose second bytes 0x5C became "/", KOI8-R.
                "表だよ\\漢字.txt".encode("cp932").replace(b"\\", b"/") + b"\0" + "ソフト.txt".encode("cp932").replace(b"\\", b"/"),
                "Документы/Отчёт.txt".encode("koi8_r") + b"\0" + "привет мир.txt".encode("koi8_r"),
                # Bytes beside UTF-8 names: a pax writer's binary path and its UTF-8 one, GBK and UTF-8.
                "ПРИВЕТ".encode("koi8_r") + b"\0" + "привет".encode(),
                "图片/合影.jpg".encode("gbk") + b"\0" + "中文.txt".encode()]:
        write_seed(outdir, raw)
    # A zip name without the UTF-8 flag and its extra fields, with a Unicode Path field for it.
    stored = "Größe.txt".encode("cp437")
    field = b"\x01" + struct.pack("<I", zlib.crc32(stored)) + "Größe.txt".encode()
    write_seed(outdir, stored + b"\0" + struct.pack("<HH", 0x000A, 4) + b"\0" * 4 +
               struct.pack("<HH", 0x7075, len(field)) + field)


def main():
    mode, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    if mode == "archives":
        archives(outdir, sorted(sys.argv[3:]))
    elif mode == "names":
        names(outdir)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
