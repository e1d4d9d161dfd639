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

// The release callback a pixel buffer's owner hands to an image that borrows it: frees `info`, the
// pixel pointer, with libwebp's release function.
void globbalFreeWebPData(void* info);
