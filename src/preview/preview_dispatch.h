#pragma once

// Which viewer the preview pane shows for a row. The choice may stat the file and ask the file-type
// probe (a child process), so it is made on a worker, never on the GUI thread.

#include "model/file_info.h"

#include <QString>

enum class PreviewViewer {
    none,          // the information lines alone (folders, unknown rows, FIFOs, devices, sockets)
    archiveTable,  // a local archive: its listing
    text,
    doc,
    image,
    pdf,
    audiovisual,
    programIcon,   // programs and libraries: their icon at 96 by 96, never their contents
    fileIcon,      // no viewer knows the file, nor a thumbnail: its icon at its own size
    thumbnail,     // no viewer knows the file: its thumbnail from the desktop's cache or thumbnailers
    office,        // an OpenDocument or Office Open XML document: its thumbnail (if any) and its text
    message,       // the viewer could not show the file and says why (a damaged picture, a locked PDF)
};

// A regular file, or a link to one: the only kind of item whose contents the preview reads.
bool isPreviewableRegularFile(const QString& strPath);

// The viewer for a row's path and kind. Only a regular file (or a link to one) reaches a content viewer.
PreviewViewer choosePreviewViewer(const QString& strPath, OperateFileType iType);

// The kind rules alone, for a regular file: office documents first, then the extension's type (the
// contents deciding between types that share the extension), then the name; `fileIcon` when none
// places it, unless the file-type probe calls it text.
PreviewViewer chooseViewerForRegularFile(const QString& strPath);
