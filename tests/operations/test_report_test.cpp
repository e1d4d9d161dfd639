/*
 * Checks how an archive's file name is matched against its detected type, and which name is
 * offered when the two disagree. isArchiveExtensionFitting judges the fit. For each misfit,
 * getZipArchiveTypeExtension turns the type into an extension, and archiveNameWithTypeExtension
 * applies that extension to the bare file name.
 */
#include "operations/test_report.h"

#include <gtest/gtest.h>

TEST(TestReport, ExtensionFitAndOfferedName)
{
    struct Case {
        const char* file;
        const char* type;
        bool fits;
        const char* offered;  // the name the second button gives; "" when the name fits
    };
    // Matching ignores case (TGZ, CAB against Cab) and accepts a numbered 7z volume. A misfit
    // replaces the last extension, but a .tar before it is kept, so data.tar offered as lz becomes
    // data.tar.lz.
    const Case cases[] = {
        {"/d/archive.tar.gz", "gzip", true, ""},
        {"/d/archive.TGZ", "gzip", true, ""},
        {"/d/notes.gz", "gzip", true, ""},  // a single compressed file keeps its short extension
        {"/d/notes.bz2", "bzip2", true, ""},
        {"/d/notes.xz", "xz", true, ""},
        {"/d/notes.gz", "zip", false, "notes.zip"},
        {"/d/report.docx", "zip", false, "report.zip"},
        {"/d/noextension", "7z", false, "noextension.7z"},
        {"/d/data.tar", "lz", false, "data.tar.lz"},
        {"/d/old.tar", "lzma", false, "old.tar.lzma"},
        {"/d/disk.7z.001", "7z", true, ""},
        {"/d/pack.CAB", "Cab", true, ""},
        {"/d/pack.bin", "Cab", false, "pack.cab"},
        {"/d/song.rar", "Rar5", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.type);
        EXPECT_EQ(isArchiveExtensionFitting(c.file, c.type), c.fits);
        if (!c.fits) {
            // Only the section after the last slash is passed, so the offered name carries no
            // folder.
            const QString name = QString::fromUtf8(c.file).section(u'/', -1);
            EXPECT_EQ(archiveNameWithTypeExtension(name, getZipArchiveTypeExtension(c.type)), c.offered);
        }
    }
    // An empty type gives no extension, tar.bz2 maps to the short .tbz2, and LZIP shows that the
    // type is matched regardless of case.
    EXPECT_EQ(getZipArchiveTypeExtension(""), "");
    EXPECT_EQ(getZipArchiveTypeExtension("tar.bz2"), ".tbz2");
    EXPECT_EQ(getZipArchiveTypeExtension("LZIP"), ".lz");
}
