/*
 * Checks the plug-in registry, the file stream classes and the variant helpers, both against the
 * installed plug-ins and against small libraries compiled from C text while the test runs.
 * PluginRegistry::load reads a folder given with its trailing slash. After that, formats(),
 * findFormat, findHasher and findCodec answer lookups, and createInArchive makes a handler from a
 * format index. The helper functions write a C source and compile it with cc into a shared
 * library. When compiling fails, each test that needs the library skips instead of failing.
 */
#include "engine/plugin_registry.h"
#include "engine/plugin/file_streams.h"
#include "engine/plugin/variant.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace {

using namespace brambole::engine;

TEST(PluginRegistry, LoadsTheFormatsTheApplicationNeeds)
{
    PluginRegistry registry;
    // Loading with no argument uses the default folder, so this test depends on the real plug-ins
    // being installed.
    ASSERT_EQ(registry.load(), S_OK);
    ASSERT_TRUE(registry.mainLibraryError().empty());
    for (const char* name : {"7z", "zip", "tar", "xz", "gzip", "bzip2", "split"}) {
        SCOPED_TRACE(name);
        const int index = registry.findFormat(name);
        ASSERT_GE(index, 0);
        ComPtr<IInArchive> archive;
        EXPECT_EQ(registry.createInArchive(index, archive), S_OK);
        EXPECT_TRUE(archive);
    }
    const FormatInfo& sevenZip = registry.formats()[registry.findFormat("7z")];
    EXPECT_TRUE(sevenZip.canUpdate);
    ASSERT_FALSE(sevenZip.signatures.empty());
    EXPECT_EQ(sevenZip.signatures[0], std::string("7z\xBC\xAF\x27\x1C", 6));
    EXPECT_TRUE(registry.formats()[registry.findFormat("gzip")].hasExtension("TGZ"));
    EXPECT_GE(registry.findHasher("SHA256"), 0);
    EXPECT_GE(registry.findCodec("LZMA2"), 0);
}

TEST(PluginRegistry, AMissingFolderLoadsNothingAndNamesTheMainLibrary)
{
    PluginRegistry registry;
    // A folder with no libraries still returns S_OK; the failure shows only as an empty format
    // list and a main-library error that names the file it looked for.
    EXPECT_EQ(registry.load(brambole::test::makeScratchDir("noplugin") + "/"), S_OK);
    EXPECT_TRUE(registry.formats().empty());
    EXPECT_EQ(registry.mainLibraryError(), "7z.so");
}

TEST(FileStreams, SeeksAreCheckedAndReadsStopAtTheEnd)
{
    const std::string path = brambole::test::makeScratchDir("streams") + "/data";
    std::ofstream(path) << "0123456789";
    int err = 0;
    auto in = InFileStream::open(path, err);
    ASSERT_TRUE(in);
    UInt64 pos = 0;
    // The file holds 10 bytes, so 3 back from the end gives 10 - 3 = 7, and the next read returns
    // only the three bytes left.
    EXPECT_EQ(in->Seek(-3, kSeekEnd, &pos), S_OK);
    EXPECT_EQ(pos, 7u);
    char buffer[8] = {};
    UInt32 got = 0;
    EXPECT_EQ(in->Read(buffer, sizeof buffer, &got), S_OK);
    EXPECT_EQ(std::string(buffer, got), "789");
    // At the end a read still succeeds, and it reports 0 bytes rather than an error.
    EXPECT_EQ(in->Read(buffer, sizeof buffer, &got), S_OK);
    EXPECT_EQ(got, 0u);
    // 11 back from a 10-byte end would give -1, so the seek is refused.
    EXPECT_NE(in->Seek(-11, kSeekEnd, &pos), S_OK);   // before the start
    // 7 is not one of the seek origins, and this case has its own status, distinct from the
    // out-of-range failures around it.
    EXPECT_EQ(in->Seek(0, 7, &pos), STG_E_INVALIDFUNCTION);
    // Adding INT64_MAX to the file size would overflow the signed position, so the sum must be
    // checked before it is used.
    EXPECT_NE(in->Seek(INT64_MAX, kSeekEnd, &pos), S_OK);  // past what a position can hold
    // A read stream answers for its size but refuses the output interface, so handlers cannot
    // write through it.
    EXPECT_TRUE(in.query<IStreamGetSize>());
    EXPECT_FALSE(in.query<IOutStream>());

    EXPECT_FALSE(InFileStream::open(path + ".missing", err));
    EXPECT_EQ(err, ENOENT);
}

TEST(FileStreams, OutputSeeksBackAndResizes)
{
    const std::string path = brambole::test::makeScratchDir("streams") + "/out";
    // adopt takes a descriptor that is already open, and O_EXCL makes the open fail if the file
    // exists.
    auto out = OutFileStream::adopt(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    UInt32 done = 0;
    EXPECT_EQ(out->Write("abcdef", 6, &done), S_OK);
    EXPECT_EQ(out->Seek(0, kSeekSet, nullptr), S_OK);
    EXPECT_EQ(out->Write("XY", 2, &done), S_OK);
    // After the first write the file is abcdef. Seeking to 0 and writing XY gives XYcdef, and
    // cutting it to 4 bytes gives XYcd.
    EXPECT_EQ(out->SetSize(4), S_OK);
    EXPECT_TRUE(out->close());
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "XYcd");
}

TEST(Variant, BinaryAndTextBstrsKeepTheirLength)
{
    Bstr text(L"h\u00e9llo");
    EXPECT_EQ(text.view(), L"h\u00e9llo");
    // The length counts bytes, not characters: five wide characters give 5 * sizeof(wchar_t).
    EXPECT_EQ(bstrByteLength(text.get()), 5 * sizeof(wchar_t));
    PropVariant value;
    ASSERT_EQ(setVariantString(value.put(), L"abc"), S_OK);
    EXPECT_EQ(value.string(), L"abc");
    setVariantUInt32(value.put(), 7);
    EXPECT_EQ(value.unsignedValue(), 7u);
    EXPECT_FALSE(value.boolean());
}

}  // namespace

namespace {

// Builds a stand-in plug-in library whose GetModuleProp reports the given interface type (or that
// exports no GetModuleProp at all when type is negative).
std::string buildFakePlugin(const std::string& dir, int type)
{
    const std::string source = dir + "/fake.c";
    // The file name is built from type + 1, so type -1 gives fake0.so, type 1 gives fake2.so and
    // type 0 gives fake1.so. Each run therefore writes its own file.
    const std::string library = dir + "/fake" + std::to_string(type + 1) + ".so";
    std::ofstream(source) << "typedef struct { unsigned short vt, r1, r2, r3; unsigned long v; } PV;\n"
                          << (type < 0 ? "int Unrelated(void) { return 0; }\n"
                                       : "int GetModuleProp(unsigned id, PV* v) { if (id == 0) { v->vt = 19; v->v = " +
                                             std::to_string(type) + "; } return 0; }\n")
                          << "int CreateObject(const void* c, const void* i, void** o) { *o = 0; return 1; }\n";
    // An empty path tells the caller that no library could be built.
    if (brambole::test::runCommand("cc -shared -fPIC -o '" + library + "' '" + source + "'") != 0)
        return {};
    return library;
}

TEST(PluginLibrary, RefusesLibrariesThatDoNotReportTheLayoutWeDeclare)
{
    const std::string dir = brambole::test::makeScratchDir("fakeplugin");
    // Type 1 reports a different interface type, and -1 exports no GetModuleProp at all. Both must
    // be refused with a reason.
    for (int type : {1, -1}) {
        SCOPED_TRACE(type);
        const std::string library = buildFakePlugin(dir, type);
        if (library.empty())
            GTEST_SKIP() << "no C compiler to build the stand-in library";
        std::string error;
        EXPECT_EQ(loadPluginLibrary(library, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // fake1.so is the name the type-0 library gets below, yet the bare name is refused, because
    // only a full path is loaded.
    EXPECT_EQ(loadPluginLibrary("fake1.so", error), nullptr);  // never a relative path
    const std::string good = buildFakePlugin(dir, 0);
    // Type 0 is the report that is accepted; the stream operator prints the reason if loading
    // fails.
    EXPECT_NE(loadPluginLibrary(good, error), nullptr) << error;
}

}  // namespace

namespace {

// Builds, as <dir>/7z.so, a stand-in plug-in that describes its one format through the older
// export GetHandlerProperty (no format index), beside the given further C text.
bool buildOneFormatPlugin(const std::string& dir, const std::string& extra)
{
    const std::string source = dir + "/one.c";
    std::ofstream(source)
        << "#include <stdlib.h>\n#include <string.h>\n"
           "typedef struct { unsigned short vt, r1, r2, r3; unsigned long v; } PV;\n"
           "int GetModuleProp(unsigned id, PV* v) { if (id == 0) { v->vt = 19; v->v = 0; } return 0; }\n"
           "int CreateObject(const void* c, const void* i, void** o) { *o = 0; return 0x80004001; }\n"
           // A BSTR as the engine frees it: a 4-byte byte length before the data, 4 zero bytes after.
           "static unsigned long bstr(const void* p, unsigned n) {\n"
           "  char* b = malloc(n + 8); memcpy(b, &n, 4); memcpy(b + 4, p, n); memset(b + 4 + n, 0, 4);\n"
           "  return (unsigned long)(b + 4); }\n"
           "static unsigned long text(const char* s) {\n"
           "  int w[16]; unsigned n = 0; for (; s[n]; ++n) w[n] = s[n]; return bstr(w, n * 4); }\n"
           "int GetHandlerProperty(unsigned id, PV* v) {\n"
           "  switch (id) {\n"
           "  case 0: v->vt = 8; v->v = text(\"Fake\"); break;\n"
           "  case 1: v->vt = 8; v->v = bstr(\"0123456789abcdef\", 16); break;\n"
           "  case 2: v->vt = 8; v->v = text(\"fk fake\"); break;\n"
           "  case 4: v->vt = 11; v->v = 0xFFFF; break;\n"
           "  case 6: v->vt = 8; v->v = bstr(\"FAKE\", 4); break;\n"
           "  case 8: v->vt = 19; v->v = 2; break;\n"
           "  }\n"
           "  return 0; }\n"
        << extra;
    // The library is named 7z.so because that is the main library name load looks for in the
    // folder.
    return brambole::test::runCommand("cc -shared -fPIC -o '" + dir + "/7z.so' '" + source + "'") == 0;
}

// A library without GetHandlerProperty2 holds one format, described by GetHandlerProperty, whatever
// count GetNumberOfFormats would give.
TEST(PluginRegistry, OneFormatLibrariesAreDescribedWithoutAnIndex)
{
    const std::string dir = brambole::test::makeScratchDir("oneformat");
    // The count of 3 is deliberately wrong; the registry must still list only one format.
    if (!buildOneFormatPlugin(dir, "int GetNumberOfFormats(unsigned* n) { *n = 3; return 0; }\n"))
        GTEST_SKIP() << "no C compiler to build the stand-in library";
    PluginRegistry registry;
    ASSERT_EQ(registry.load(dir + "/"), S_OK);
    EXPECT_TRUE(registry.mainLibraryError().empty());
    ASSERT_EQ(registry.formats().size(), 1u);
    const FormatInfo& format = registry.formats()[0];
    EXPECT_EQ(format.name, "Fake");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&format.classId), sizeof format.classId), "0123456789abcdef");
    // The extension text is split at spaces into separate entries.
    EXPECT_EQ(format.extensions, (std::vector<std::string>{"fk", "fake"}));
    EXPECT_TRUE(format.canUpdate);
    EXPECT_EQ(format.signatures, std::vector<std::string>{"FAKE"});
    // The offset comes from property 8 in the C source above, and the flag checked before it comes
    // from property 4.
    EXPECT_EQ(format.signatureOffset, 2u);
    EXPECT_EQ(registry.findFormat("fake"), 0);
    // The handler is made through the library's CreateObject with the class id it reported.
    ComPtr<IInArchive> archive;
    // createInArchive passes back exactly the status that the library's CreateObject returns,
    // which shows the call reached it.
    EXPECT_EQ(registry.createInArchive(0, archive), static_cast<HRESULT>(0x80004001));
}

// With GetHandlerProperty2 present the older export is never asked: the one format the indexed
// export announces has no class id and is left out, so no format comes from the older export.
TEST(PluginRegistry, TheIndexedExportWinsOverTheOneFormatExport)
{
    const std::string dir = brambole::test::makeScratchDir("twoexports");
    // GetHandlerProperty2 returns success without filling in any value, so the single format it
    // announces gets no class id.
    if (!buildOneFormatPlugin(dir, "int GetNumberOfFormats(unsigned* n) { *n = 1; return 0; }\n"
                                   "int GetHandlerProperty2(unsigned i, unsigned id, PV* v) { return 0; }\n"))
        GTEST_SKIP() << "no C compiler to build the stand-in library";
    PluginRegistry registry;
    ASSERT_EQ(registry.load(dir + "/"), S_OK);
    // No format is listed at all, which shows that GetHandlerProperty's full description was not
    // used as a fallback.
    EXPECT_TRUE(registry.formats().empty());
    EXPECT_TRUE(registry.mainLibraryError().empty());
}

}  // namespace
