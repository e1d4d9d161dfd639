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
    EXPECT_EQ(in->Seek(-3, kSeekEnd, &pos), S_OK);
    EXPECT_EQ(pos, 7u);
    char buffer[8] = {};
    UInt32 got = 0;
    EXPECT_EQ(in->Read(buffer, sizeof buffer, &got), S_OK);
    EXPECT_EQ(std::string(buffer, got), "789");
    EXPECT_EQ(in->Read(buffer, sizeof buffer, &got), S_OK);
    EXPECT_EQ(got, 0u);
    EXPECT_NE(in->Seek(-11, kSeekEnd, &pos), S_OK);   // before the start
    EXPECT_EQ(in->Seek(0, 7, &pos), STG_E_INVALIDFUNCTION);
    EXPECT_NE(in->Seek(INT64_MAX, kSeekEnd, &pos), S_OK);  // past what a position can hold
    EXPECT_TRUE(in.query<IStreamGetSize>());
    EXPECT_FALSE(in.query<IOutStream>());

    EXPECT_FALSE(InFileStream::open(path + ".missing", err));
    EXPECT_EQ(err, ENOENT);
}

TEST(FileStreams, OutputSeeksBackAndResizes)
{
    const std::string path = brambole::test::makeScratchDir("streams") + "/out";
    auto out = OutFileStream::adopt(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    UInt32 done = 0;
    EXPECT_EQ(out->Write("abcdef", 6, &done), S_OK);
    EXPECT_EQ(out->Seek(0, kSeekSet, nullptr), S_OK);
    EXPECT_EQ(out->Write("XY", 2, &done), S_OK);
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
    EXPECT_EQ(bstrByteLength(text.get()), 5 * sizeof(wchar_t));
    PropVariant value;
    ASSERT_EQ(setVariantString(value.put(), L"abc"), S_OK);
    EXPECT_EQ(value.string(), L"abc");
    setVariantUInt32(value.put(), 7);
    EXPECT_EQ(value.unsignedValue(), 7u);
    EXPECT_FALSE(value.boolean());
}

}  // namespace
