#pragma once

#include "lunzip/data_sink.h"
#include "lunzip/input_stream.h"
#include "lunzip/reporter.h"

#include <cstdint>

struct EncodeSettings
{
    int dictionarySize;  // bytes, 4 KiB to 512 MiB
    int matchLength;     // 5 to 273
};

struct EncodeSizes
{
    std::uint64_t in = 0;
    std::uint64_t out = 0;
};

// Compresses `input` to its end into `sink` as an lzip file. Progress goes to the engine record's
// completed size (input bytes read), and the engine cancel flag is checked after every step of at most
// 64 KiB of input or output. Returns 0, or 1 for a problem of the environment (read or write error,
// memory, cancel), with `sizes` holding what went in and out.
int compress(InputStream& input, const EncodeSettings& settings, DataSink& sink, const Reporter& reporter,
             EncodeSizes& sizes);
