#pragma once

#include "lunzip/data_sink.h"
#include "lunzip/file_result.h"
#include "lunzip/input_stream.h"
#include "lunzip/reporter.h"

struct DecodeSettings
{
    bool trailingError = false;  // data after the last member fails the file
    bool looseTrailing = false;  // a damaged-looking header after a member counts as trailing data
};

enum class DecodedFormat { none, lzip, lzmaAlone };

// Decodes `input` from its start into `sink` (null in test mode). An lzip file may hold several members
// and trailing data; a file whose first bytes are no lzip header is tried as lzma-alone. Progress goes to
// the engine record's completed size (input bytes consumed), and the engine cancel flag is checked after
// every step of at most 64 KiB. `format` is set once the format is known.
int decompress(InputStream& input, const DecodeSettings& settings, DataSink* sink, const Reporter& reporter,
               DecodedFormat& format);
