#pragma once

#include "services/text_encoding.h"

#include <QByteArray>
#include <QString>

// The bytes that a percent-encoded text stands for: each "%" with two hexadecimal digits (either case)
// is the byte they give; every other character is that character in the encoding, or "?" when the
// encoding has no form for it. Line terminators give nothing; a "%" without two digits after it is an
// ordinary character.
QByteArray bytesByRemovingPercentEncoding(const QString& text, StringEncoding encoding);
