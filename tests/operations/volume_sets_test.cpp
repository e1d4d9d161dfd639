#include "operations/zip_manager.h"
#include "ops_fixtures.h"

#include <gtest/gtest.h>

namespace {

UncompressFileInfo requestFor(const QString& path, const QString& store = QString())
{
    UncompressFileInfo info;
    info.strArchiveFilePath = path;
    info.strStorePath = store;
    return info;
}

QStringList reduce(const QString& dir, const QStringList& names)
{
    QList<UncompressFileInfo> in;
    for (const QString& n : names)
        in << requestFor(dir + "/" + n);
    QList<UncompressFileInfo> out{requestFor("stale")};
    ZipManager::share().analyseUncompressFileAboutVolumeFile(in, out);
    QStringList paths;
    for (const UncompressFileInfo& r : out)
        paths << r.strArchiveFilePath.mid(dir.size() + 1);
    return paths;
}

}  // namespace

TEST(VolumeSets, VolumeTest)
{
    const QString dir = opstest::scratchDir("volumes");
    for (const char* n : {"x.7z.001", "x.7z.002", "x.7z.003", "y.7z.002", "z.zip.001", "z.zip.002", "z.zip.003",
                          "z.zip.0004", "z.zip.0001", "data.001", "x.zip.01", "x.zip.0a1", "plain.7z", "g.7z.001",
                          "g.7z.003"})
        opstest::writeFile(dir + "/" + n);
    struct Case {
        const char* name;
        bool volume;
        const char* open;  // relative; "" for empty, "=" for the path itself
    };
    const Case cases[] = {
        {"x.7z.001", true, "="},       {"x.7z.003", true, "x.7z.001"}, {"x.7z.002", true, "x.7z.001"},
        {"y.7z.002", false, "="},      // its first volume is missing
        {"g.7z.003", false, "="},      // a gap below it
        {"z.zip.0004", true, "z.zip.001"},  // lower volumes are looked for with three digits
        {"z.zip.0001", false, "="},    // not "001": the count-down looks for z.zip.000
        {"x.zip.01", false, "="},      // two digits: not numbered
        {"x.zip.0a1", false, ""},
        {"data.001", false, ""},       // no archive extension in front of the number
        {"plain.7z", false, "="},
        {"missing.7z.002", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/" + c.name;
        bool isVolume = !c.volume;
        QString open = "stale";
        EXPECT_EQ(ZipManager::analyseArchiveVolumeInfo(path, isVolume, open), c.volume);
        EXPECT_EQ(isVolume, c.volume);
        const QString expected = QString(c.open) == "=" ? path : (*c.open ? dir + "/" + c.open : QString());
        EXPECT_EQ(open, expected);
    }
    EXPECT_EQ(ZipManager::getArchiveStartVolumeFile(dir + "/x.7z.003"), dir + "/x.7z.001");
    EXPECT_EQ(ZipManager::getArchiveStartVolumeFile(QString()), QString());
}

TEST(VolumeSets, ReductionTable)
{
    const QString dir = opstest::scratchDir("volumes");
    for (const char* n : {"x.7z.001", "x.7z.002", "x.7z.003", "a.7z.001", "b.7z.001", "g.7z.001", "g.7z.003",
                          "X.7Z.002", "c.zip", "d.zip", "sp.zip", "sp.z01", "sp.z02", "ZT.ZIP", "ZT.Z01", "ZT.Z02",
                          "nr.part0001.rar", "nr.part0002.rar", "nr.part0003.rar", "gap.part1.rar", "gap.part3.rar",
                          "or.rar", "or.r00", "or.r01", "OR.RAR", "OR.r00", "tg.tar.gz.aa", "tg.tar.gz.ab", "tg.tar.gz.ac",
                          "game.zip", "game.z64", "sp.z00"})
        opstest::writeFile(dir + "/" + n);
    struct Case {
        const char* name;
        QStringList chosen, expected;
    };
    const Case cases[] = {
        {"all volumes of a set", {"x.7z.001", "x.7z.002", "x.7z.003"}, {"x.7z.001"}},
        {"only a later volume", {"x.7z.003"}, {"x.7z.001"}},
        {"a gap: the later volume passes through", {"g.7z.001", "g.7z.003"}, {"g.7z.003", "g.7z.001"}},
        {"two sets stay two, highest first", {"a.7z.001", "b.7z.001"}, {"b.7z.001", "a.7z.001"}},
        {"plain archives are sorted and kept", {"c.zip", "d.zip"}, {"d.zip", "c.zip"}},
        // Names differing in case are different files and different sets on Linux.
        {"sets are matched exactly", {"X.7Z.002", "x.7z.003"}, {"x.7z.001", "X.7Z.002"}},
        {"nothing chosen", {}, {}},
        // A split zip is read whole from any part: extracted once, from its ".zip".
        {"all parts of a split zip", {"sp.z01", "sp.zip", "sp.z02"}, {"sp.zip"}},
        {"only a part of a split zip", {"sp.z02"}, {"sp.zip"}},
        // The zip handler names the parts in the case of the extension it is given.
        {"an upper-case split zip", {"ZT.Z01", "ZT.ZIP", "ZT.Z02"}, {"ZT.ZIP"}},
        // Named like a late part, with no parts below it: a file of its own beside a zip (a cartridge image
        // and the zip it came in), and no part has the number 0.
        {"a file beside a zip, not a part of it", {"game.z64", "game.zip"}, {"game.zip", "game.z64"}},
        {"no part zero", {"sp.z00"}, {"sp.z00"}},
        // The RAR handler reads on from the volume it is given, never back: a set is read from its first.
        {"a RAR set, new naming", {"nr.part0002.rar", "nr.part0001.rar", "nr.part0003.rar"}, {"nr.part0001.rar"}},
        {"a later RAR volume alone", {"nr.part0003.rar"}, {"nr.part0001.rar"}},
        {"a RAR gap: each passes through", {"gap.part1.rar", "gap.part3.rar"}, {"gap.part3.rar", "gap.part1.rar"}},
        {"a RAR set, old naming", {"or.r01", "or.rar", "or.r00"}, {"or.rar"}},
        {"old naming after an upper-case first volume", {"OR.r00", "OR.RAR"}, {"OR.RAR"}},
        {"parts cut by split", {"tg.tar.gz.ac", "tg.tar.gz.aa", "tg.tar.gz.ab"}, {"tg.tar.gz.aa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reduce(dir, c.chosen), c.expected);
    }
}

TEST(VolumeSets, ReducedRequestKeepsTheFieldsOfTheHighestVolumeChosen)
{
    const QString dir = opstest::scratchDir("volumes");
    for (const char* n : {"x.7z.001", "x.7z.002", "x.7z.003"})
        opstest::writeFile(dir + "/" + n);
    QList<UncompressFileInfo> in{requestFor(dir + "/x.7z.001", "/one"), requestFor(dir + "/x.7z.003", "/three"),
                                 requestFor(dir + "/x.7z.002", "/two")};
    in[1].bNeedPassword = true;
    in[1].strPassword = "pw3";
    QList<UncompressFileInfo> out;
    ZipManager::share().analyseUncompressFileAboutVolumeFile(in, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].strArchiveFilePath, dir + "/x.7z.001");
    EXPECT_EQ(out[0].strStorePath, "/three");
    EXPECT_TRUE(out[0].bNeedPassword);
    EXPECT_EQ(out[0].strPassword, "pw3");
}
