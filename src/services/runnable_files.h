#pragma once

#include <QString>

// Files that must be shown rather than handed to another program: programs, scripts, desktop entries.
bool isRunnableFile(const QString& strPath);
