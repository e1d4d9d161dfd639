"""Writes the benchmarks' zip of empty stored entries (200,000 unless a count follows the path): folders of
20 sub-folders of 50 files, 1,000 files a folder."""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
    for i in range(count):
        folder = "folder%03d/sub%02d" % (i // 1000, (i // 50) % 20)
        z.writestr("%s/file%06d.txt" % (folder, i), b"")
