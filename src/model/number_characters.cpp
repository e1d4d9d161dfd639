#include "model/number_characters.h"

#include <QTextBoundaryFinder>
#include <unicode/uchar.h>

#include <algorithm>

namespace {

// How many user-perceived characters the text has when every one of them is a number; -1 otherwise.
qsizetype countOfNumberCharacters(const QString& text)
{
    // Plain ASCII, the usual case: every character is one code unit and only 0-9 are numbers.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        return digits ? text.size() : -1;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) {
            if (!isNumberCharacter(QStringView(text).mid(start, end - start)))
                return -1;
            ++count;
        }
        start = end;
    }
    return count;
}

}  // namespace

bool isNumberCharacter(QStringView character)
{
    if (character.isEmpty())
        return false;
    const char32_t first = character.size() > 1 && character.at(0).isHighSurrogate() && character.at(1).isLowSurrogate()
                               ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                               : character.at(0).unicode();
    return u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool globalIsOnlyNumber(const QString& text)
{
    return countOfNumberCharacters(text) > 0;
}

bool isVolumeNumber(const QString& lastExtensionNoDot)
{
    return countOfNumberCharacters(lastExtensionNoDot) >= 3;
}
