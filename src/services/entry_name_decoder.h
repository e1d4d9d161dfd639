#pragma once

// Decoding of archive entry names that were stored as raw 8-bit bytes in an undeclared local encoding
// (a zip written on a Chinese, Japanese, Korean, Cyrillic or Western Windows system).
//
// The engine calls the decoder from its worker thread for every such name, during listing and
// extraction alike, so the names shown and the names written agree. The application and the
// brambole-7z command install the same decoder.

#include <cstddef>
#include <cstdint>

// Size of the engine's output area, in 32-bit units: at most this many scalars minus one fit, the
// last unit being the terminating 0.
inline constexpr std::size_t kEntryNameOutputUnits = 512;

// Decodes `iContentLen` bytes (up to a NUL among them) and writes the name's Unicode scalar values,
// one per unit, followed by a 0 unit, into `pOutput`, which holds `iOutputCapacity` units. The
// signature is the engine's `ZipAutoConvertStringCallback`: install it as it is.
// Bytes that are valid UTF-8 are taken as UTF-8; otherwise uchardet guesses the encoding, and its
// reading is taken when it looks like a name, else the most plausible reading in the legacy code
// pages archivers write (see name_plausibility.h). The result is composed (NFC).
// False, with the output untouched, for missing input, an undecidable or undecodable name, or a name
// that does not fit with its 0 unit; the engine then keeps its own reading of the bytes.
bool globalDecodeEntryName(const char* pContent, std::int32_t iContentLen, char32_t* pOutput,
                           std::int32_t iOutputCapacity);
