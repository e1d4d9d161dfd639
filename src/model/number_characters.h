#pragma once

#include <QString>
#include <QStringView>

// Numbers in names. Volume numbers ("x.7z.001") and the name rules built on them use this one test,
// so that a name that is a volume to one of them is a volume to all.

// Whether a user-perceived character is a number: its first code point has a Unicode numeric type
// (decimal digits of every script, and other numeric characters: fractions, Roman numerals, circled
// numbers, CJK numerals such as 三).
bool isNumberCharacter(QStringView character);

// False for "", true when every user-perceived character is a number character. "001" yes, ".001" no.
bool globalIsOnlyNumber(const QString& text);

// A volume's number: a last extension (without its dot) of at least three characters, all numbers
// ("001", "0002", "三四五"); "01" is none.
bool isVolumeNumber(const QString& lastExtensionNoDot);
