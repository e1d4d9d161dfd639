#pragma once

#include "lunzip/reporter.h"

#include <cstddef>
#include <cstdint>

// Where decoded bytes go; null in test mode. write() returns false with errno set on failure.
class DecodeSink
{
public:
    virtual ~DecodeSink() = default;
    virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
};

struct DecodeSettings
{
    bool trailingError = false;  // data after the last member fails the file
    bool looseTrailing = false;  // a damaged-looking header after a member counts as trailing data
};

enum class DecodedFormat { none, lzip, lzmaAlone };

// Results of a file, as lzip reports them: 0 good, 1 a problem of the environment (read or write error,
// memory, cancel), 2 corrupt or invalid input.
enum DecodeResult : int { kDecodeOk = 0, kDecodeEnvironment = 1, kDecodeCorrupt = 2 };

// Decodes the regular file open on `fd` from its start. An lzip file may hold several
// members and trailing data; a file whose first bytes are no lzip header is tried as lzma-alone. Progress
// goes to the engine record's completed size (input bytes consumed), and the engine cancel flag is checked
// after every step of at most 64 KiB. `format` is set once the format is known.
int decodeFile(int fd, const DecodeSettings& settings, DecodeSink* sink, const Reporter& reporter,
               DecodedFormat& format);
