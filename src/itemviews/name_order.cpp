#include "itemviews/name_order.h"

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

}  // namespace

QString nameOrderKey(const QString& name)
{
    QString key;
    key.reserve(name.size() + 4);
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = name.at(i);
        if (!isAsciiDigit(c)) {
            // Case folding per code unit keeps surrogate pairs intact: folding never touches them.
            key.append(c.toCaseFolded());
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isAsciiDigit(name.at(j)))
            ++j;
        qsizetype start = i;
        while (start + 1 < j && name.at(start) == u'0')
            ++start;
        // A run becomes '0', its length (without leading zeros) as one code unit, then its digits:
        // a shorter number orders first, numbers of one length order by their digits, and a run
        // meets a letter of the other name at the '0', so digits come before letters.
        const qsizetype length = std::min<qsizetype>(j - start, 0xFFFF);
        key.append(u'0');
        key.append(QChar(char16_t(length)));
        key.append(QStringView(name).mid(start, j - start));
        i = j;
    }
    return key;
}

int compareNamesForOrder(const QString& a, const QString& b)
{
    const int c = QString::compare(nameOrderKey(a), nameOrderKey(b), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
