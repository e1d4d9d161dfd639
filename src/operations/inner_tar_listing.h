#pragma once

#include "model/file_info.h"
#include "model/operation_requests.h"
#include "model/app_result_code.h"

#include <QString>

#include <functional>

// How an archive lists in a pane, the same in the archive browser and in the preview: a compressed
// single file (".gz", ".xz", ".tar.lz", ...) lists first as itself, one row, as the reference command
// lists it; when that row names a tar, the stream is unpacked and the tar inside lists in its place,
// as long as it lists. So "notes.tar.xz" of a text, or a "gzip -n" stream named "x.tar.gz", keeps
// its one row instead of failing to open.

// Whether a compressed single file holds a tar, judged by names only (unpacking to find out is what
// this rule avoids): a tar-only extension (".tgz", ".txz", ...) or ".tar.<compression>", or an
// inner name that ends in ".tar".
bool compressedFileHoldsTar(const QString& strArchivePath, const QString& strInnerName);

struct InnerTarListing {
    // One listing of a request into the tree of the listing scope in progress (ListingTreeScope),
    // which each listing starts afresh.
    std::function<AppResultCode(UncompressFileInfo& sFileInfo)> list;
    // Unpacks the compressed file whose one entry is `entry`: the path of the one regular file it
    // wrote, or the code of the failure. What it wrote is the caller's to remove.
    std::function<AppResultCode(const FileInfo& entry, QString& strInnerPath)> unpack;
};

// Lists `sFileInfo`'s archive by the rule above, on the engine worker inside a listing scope.
// `strInnerTar` is the unpacked tar that was listed in the compressed file's place, or empty; the
// code is that of the listing shown, or of the unpacking that failed.
AppResultCode listArchiveOrInnerTar(UncompressFileInfo& sFileInfo, const InnerTarListing& how, QString& strInnerTar);
