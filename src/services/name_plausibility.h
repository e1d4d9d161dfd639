#pragma once

// Choosing how to read a file name stored as bytes in an undeclared legacy encoding.
//
// A statistical detector needs more text than a name gives it: on "测试" or "Отчёт.txt" it answers
// with an Arabic or a Greek code page as readily as with the right one. A wrong reading, though,
// rarely looks like a name: it mixes scripts inside a word, puts a capital after a small letter,
// strings box-drawing signs and rare ideographs together. So the bytes are read in the detector's
// encoding and in each legacy code page archivers write, every reading is rated by how much it looks
// like a name in that code page's script, and the best one wins; the detector's answer wins whenever
// it reads about as well as the best.

#include "services/text_encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// How much `name` looks like a file name written in the script of `encoding` (Chinese, Japanese,
// Korean, Cyrillic, Western; any other encoding's script counts as "some alphabet"). Good evidence
// adds up to about one point per byte it took to store (one of the most used ideographs or Hangul
// syllables two points, a frequent Russian letter or an accented letter among plain ones about one),
// implausible characters and patterns take points away (box drawing, rare ideographs, kana in a
// Chinese reading, a capital after a small letter, alphabets mixed in a word, a Russian word without
// vowels). ASCII counts neither way. No value when the name holds a character no name holds (a
// control character, a private-use or unassigned code point, a replacement character).
std::optional<double> globalNamePlausibility(const QString& name, StringEncoding encoding);

// The most plausible reading of `bytes`, a name with at least one byte of 128 or above: `detected`
// (a detector's answer, 0 when it had none) when its reading is plausible and about as good as the
// best, otherwise the best reading among GB 18030, Big5, Shift_JIS, EUC-KR, EUC-JP, Windows-1251,
// KOI8-R, DOS Cyrillic, DOS Latin (437, 850) and Windows-1252. Each reading is strict: bytes that are
// invalid in an encoding rule it out; of equal readings the more common code page wins (GBK before
// Big5, Korean and EUC-JP; EUC-JP and encodings outside that list must read clearly better). No
// value when no reading is plausible or the bytes are too few to tell one reading from another (a
// single letter-like byte).
std::optional<QString> globalMostPlausibleNameReading(QByteArrayView bytes, StringEncoding detected);

// The encoding in which `names` (the raw names of one archive, each with at least one byte of 128
// or above) read most plausibly taken together, chosen as for one name: the ratings of all names in
// an encoding are summed, and a name that does not read in it at all counts against it. 0 when no
// encoding reads plausibly.
StringEncoding globalMostPlausibleNamesEncoding(const QList<QByteArray>& names, StringEncoding detected);
