#include "services/size_text.h"

#include "model/strings.h"

#include <QLocale>

QString globalConvertSize(qint64 dwSize)
{
    // The locale's data sizes have no singular.
    if (dwSize == 1)
        return localizedString(QStringLiteral("msg.sizeOneByte"));
    return QLocale().formattedDataSize(dwSize, 1, QLocale::DataSizeSIFormat);
}
