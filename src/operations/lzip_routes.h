#pragma once

#include "model/app_result_code.h"
#include "model/operation_requests.h"

#include <QString>

// Files in the lzip format and lzma files go to the in-process lzip tool, not to the engine. Such a
// file holds one compressed file and no directory, so listing reads nothing: it reports one entry
// named as the tool's extraction names its output, with the size of the compressed file.

// The name of the one entry of an lzip or lzma file: the name its extraction writes.
QString lzipListEntryName(const QString& archivePath);

// Hands the installed list handler the one entry. E_FAILED (and nothing called) without a handler.
AppResultCode zipViewLZipArchiveFile(const UncompressFileInfo& info);
// Tests the file with the lzip tool.
AppResultCode zipTestLZipArchiveFile(const UncompressFileInfo& info);
