#pragma once

// WebP decoding through libwebp, without Qt, so that the sanitizer build exercises it on good and
// damaged files.
//
// The decoded pixels stay in the decoder's own buffer: width × height × 4 bytes, rows top to bottom
// without gaps, each pixel red, green, blue, alpha, not premultiplied. The buffer is released with
// libwebp's own release function by its owner.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WebPPixelsDeleter {
    void operator()(std::uint8_t* pixels) const;
};
using WebPPixels = std::unique_ptr<std::uint8_t, WebPPixelsDeleter>;

struct DecodedWebP {
    WebPPixels pixels;
    int width = 0;
    int height = 0;
    std::size_t byteCount = 0;  // width × height × 4, overflow-checked
};

// No value for bytes that are not WebP, damaged, too large to address, or when memory runs out.
std::optional<DecodedWebP> decodeWebP(const std::uint8_t* data, std::size_t size);

// Reads the whole file (the loop ends at the end or at the first read error: a folder or FIFO never
// hangs it) and decodes it. No value when the file cannot be read or decoded.
std::optional<DecodedWebP> decodeWebPFile(const std::string& path);

// The picture size from the file's header (the first 64 KiB), without decoding the picture. No value
// when the file cannot be read or its header is not WebP.
struct WebPSize {
    int width = 0;
    int height = 0;
    bool animated = false;  // an animation, which the still-picture decoders here do not decode
};
std::optional<WebPSize> readWebPFileSize(const std::string& path);

// Like `decodeWebPFile`, but the decoder scales the picture down to the given size while it decodes,
// so that a huge picture never needs its full size in memory.
std::optional<DecodedWebP> decodeWebPFileScaled(const std::string& path, int width, int height);

// The release callback a pixel buffer's owner hands to an image that borrows it: frees `info`, the
// pixel pointer, with libwebp's release function.
void globbalFreeWebPData(void* info);
