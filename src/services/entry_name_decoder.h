#pragma once

// Decoding of archive entry names that were stored as raw 8-bit bytes in an undeclared local encoding
// (a zip written on a Chinese, Japanese, Korean, Cyrillic or Western Windows system).
//
// The engine hands the decoder all raw names of an archive at once, from its worker thread, before it
// lists or extracts any of them, so one encoding is chosen for the whole archive: a folder decodes
// like the entries inside it, and the names shown and the names written agree. The application and
// the brambole-7z command install the same decoders.

#include "services/text_encoding.h"

#include <QByteArrayView>
#include <QList>

#include <cstddef>
#include <cstdint>

// Size of the engine's output area, in 32-bit units: at most this many scalars minus one fit, the
// last unit being the terminating 0.
inline constexpr std::size_t kEntryNameOutputUnits = 512;

// Decodes `iContentLen` bytes (up to a NUL among them) and writes the name's Unicode scalar values,
// one per unit, followed by a 0 unit, into `pOutput`, which holds `iOutputCapacity` units. The
// signature is the engine's `ZipAutoConvertStringCallback`: install it as it is.
// Bytes that are valid UTF-8 are taken as UTF-8 (C1 controls included: in UTF-8 they are text a writer
// stored, not a code page read wrongly); otherwise uchardet guesses the encoding, and its reading is
// taken when it looks like a name, else the most plausible reading in the legacy code pages archivers
// write (see name_plausibility.h). The result is composed (NFC).
// False, with the output untouched, for missing input, an undecidable or undecodable name, or a name
// that does not fit with its 0 unit; the engine then keeps its own reading of the bytes.
bool globalDecodeEntryName(const char* pContent, std::int32_t iContentLen, char32_t* pOutput,
                           std::int32_t iOutputCapacity);

// The encoding of one archive's raw names, chosen once for all of them: UTF-8 when every name is
// strict UTF-8 without C0 controls, whatever C1 controls one holds; otherwise the code page in which the names that are not,
// taken together, read most plausibly (the detector's answer over them as the first opinion). 0 when
// no encoding reads them plausibly.
StringEncoding globalChooseEntryNamesEncoding(const QList<QByteArrayView>& names);

// The signature of the engine's `ZipAutoConvertArchiveCallback`: `iCount` raw names, each followed
// by a zero byte, in `pNames` (`iNamesLen` bytes); writes each name decoded in the archive's one
// encoding, followed by a 0 unit, into `pOutput` (`iOutputCapacity` units), in order: once the names
// decide a code page, every name that reads cleanly in it uses it, except a name that is UTF-8 text
// and looks more like a name so. A name that is not valid in that encoding, or whose reading holds a
// control character (a C1 control only where the name is UTF-8 text that holds it), gets an empty
// name (the engine keeps its bytes). Names in which a handler turned the second byte 0x5C of CP932 characters
// into "/" (lha, cab) are read with those bytes restored when the archive, so restored, reads as
// CP932. False, with nothing decoded, when no encoding reads the names.
bool globalDecodeArchiveEntryNames(const char* pNames, std::int32_t iNamesLen, std::int32_t iCount,
                                   char32_t* pOutput, std::int32_t iOutputCapacity);
