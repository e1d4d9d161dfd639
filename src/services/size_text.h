#pragma once

#include <QString>

// A size as the window shows it everywhere (rows, the preview, the status bar, the progress sheet):
// decimal units with one decimal ("1.5 kB"), whole bytes below a kilobyte ("999 bytes", "1 byte").
QString globalConvertSize(qint64 dwSize);
