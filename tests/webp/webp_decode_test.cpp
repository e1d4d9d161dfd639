#include "services/webp_decode.h"

#include "support/test_env.h"

#include <webp/encode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace {

// A lossless WebP made by libwebp's own encoder at test time, so that every pixel can be compared.
std::vector<std::uint8_t> encodeLossless(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// 3 × 2 pixels: opaque red, fully transparent green, half-transparent blue; then three greys.
const std::vector<std::uint8_t> kPixels = {
    255, 0, 0, 255,  0, 255, 0, 0,  0, 0, 255, 128,
    10, 10, 10, 255, 128, 128, 128, 255, 250, 250, 250, 255,
};

std::string writeFile(const std::string& dir, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(WebPDecode, GoodFileKeepsEveryPixelUnpremultiplied)
{
    const std::vector<std::uint8_t> file = encodeLossless(kPixels, 3, 2);
    ASSERT_FALSE(file.empty());
    const auto decoded = decodeWebP(file.data(), file.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    ASSERT_EQ(decoded->byteCount, kPixels.size());
    // Lossless keeps the colour under a transparent pixel only with "exact"; compare what must hold:
    // alpha everywhere, and the colour of every pixel that is not fully transparent.
    for (std::size_t i = 0; i < kPixels.size(); i += 4) {
        SCOPED_TRACE(i / 4);
        EXPECT_EQ(decoded->pixels.get()[i + 3], kPixels[i + 3]);
        if (kPixels[i + 3] != 0) {
            EXPECT_EQ(std::memcmp(decoded->pixels.get() + i, kPixels.data() + i, 3), 0);
        }
    }
}

TEST(WebPDecode, LargeImageSize)
{
    std::vector<std::uint8_t> rgba(640 * 480 * 4, 200);
    const std::vector<std::uint8_t> file = encodeLossless(rgba, 640, 480);
    const std::string path = writeFile(brambole::test::makeScratchDir("webp"), "big.webp", file);
    const auto decoded = decodeWebPFile(path);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 640);
    EXPECT_EQ(decoded->height, 480);
    EXPECT_EQ(decoded->byteCount, 640u * 480u * 4u);
}

TEST(WebPDecode, DamagedInputGivesNoImageAndLeaksNothing)
{
    const std::vector<std::uint8_t> good = encodeLossless(kPixels, 3, 2);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
        {"truncated data", std::vector<std::uint8_t>(good.begin(), good.end() - good.size() / 3)},
        {"not WebP", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}},
    };
    std::vector<std::uint8_t> badSize = good;
    badSize[4] = 0xFF;  // RIFF chunk size far beyond the data
    badSize[5] = 0xFF;
    cases.push_back({"chunk size beyond the data", badSize});
    std::vector<std::uint8_t> wrongFourCC = good;
    wrongFourCC[8] = 'X';
    cases.push_back({"not a WEBP chunk", wrongFourCC});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(decodeWebP(c.bytes.data(), c.bytes.size()).has_value());
    }
    EXPECT_FALSE(decodeWebP(nullptr, 10).has_value());

    // Bytes flipped inside the image data: whatever the decoder makes of them, it stays in bounds
    // (the sanitizer build checks) and any image it returns has the declared size.
    for (std::size_t at = 20; at < good.size(); ++at) {
        std::vector<std::uint8_t> flipped = good;
        flipped[at] ^= 0x5A;
        const auto decoded = decodeWebP(flipped.data(), flipped.size());
        if (decoded) {
            EXPECT_EQ(decoded->byteCount, static_cast<std::size_t>(decoded->width) * decoded->height * 4);
        }
    }
}

TEST(WebPDecode, FilesThatAreNotRegularGiveNoImageAtOnce)
{
    const std::string dir = brambole::test::makeScratchDir("webpfiles");
    const std::string fifo = dir + "/pipe.webp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir, fifo, dir + "/absent.webp", std::string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(decodeWebPFile(path).has_value());
    }
}

}  // namespace
