#pragma once

// What the preview pane reads for a file off the GUI thread, before a viewer shows it.

#include "preview/viewer_area.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class MultiFrameImage;
class QPdfDocument;

struct ViewerArea::Loaded {
    PreviewViewer viewer = PreviewViewer::none;
    bool cut = false;
    QStringList textChunks;
    QImage image;
    QImage thumbnail;
    // A line above the text saying why the file is shown as text (PostScript that could not be drawn).
    QString notice;
    // What the message viewer says, and whether it offers the password window again.
    QString message;
    bool offerUnlock = false;
    // Frames of a multi-image picture or the pages of a document of more than one page.
    std::shared_ptr<const MultiFrameImage> frames;
    std::shared_ptr<QPdfDocument> pdf;
};

// Reads the file for the viewer its kind chooses: text, a picture or its frames, a PDF document, a
// thumbnail, or what the message viewer says of a file that could not be read. `drawingStarts` is
// called when a PostScript file is about to be drawn, which takes a while.
ViewerArea::Loaded loadForViewer(const QString& strPath, OperateFileType iType, const std::atomic_bool& cancel,
                                 const std::function<void()>& drawingStarts);
