"""Writes the benchmarks' zip of 200,000 empty stored entries: 200 folders of 20 sub-folders of 50 files."""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(200000):
        folder = "folder%03d/sub%02d" % (i // 1000, (i // 50) % 20)
        z.writestr("%s/file%06d.txt" % (folder, i), b"")
