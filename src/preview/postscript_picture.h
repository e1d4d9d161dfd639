#pragma once

// PostScript and EPS files as the pictures they describe, drawn by Ghostscript (`gs`, a run-time
// package) run as a separate process: the file is a program, so the interpreter runs with -dSAFER (no
// file access beyond its input and its output, no commands), from an argument list (no shell), for the
// first page only and within a time limit. Runs on a worker: starting the interpreter alone takes a
// good part of a second.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>

// Whether the file's type is PostScript or one written in it (EPS, with or without a binary header).
bool isPostScriptFile(const QString& strPath);

enum class PostScriptDrawing {
    drawn,
    noRenderer,  // Ghostscript is not installed
    failed,      // the interpreter stopped with an error, drew nothing, or ran past its time limit
    cancelled,   // the caller no longer wants the picture
};

struct PostScriptPage {
    PostScriptDrawing iDrawing = PostScriptDrawing::failed;
    QImage image;  // the first page (an EPS cropped to its bounding box), when drawn
};

// Draws the first page into a private scratch file of the application's temporary folder and reads it
// back. The resolution makes the drawing about 1000 pixels on its longer side (EPS, by its bounding
// box) or a page at 96 dots per inch (other PostScript). `cancel` stops the interpreter.
PostScriptPage drawPostScriptPage(const QString& strPath, const std::atomic_bool& cancel);

// The PostScript text of the file, for showing when no picture can be made: a DOS EPS file's PostScript
// section (without the binary header and the TIFF or metafile preview around it), else the file's own
// bytes; at most `limit` bytes, `cut` set when there was more. Empty when the file cannot be read or
// its binary header points outside it.
QByteArray readPostScriptText(const QString& strPath, qint64 limit, bool* cut);

// The interpreter (tests put a stand-in here, or a path where nothing is); empty: `gs` from the
// search path.
void setPostScriptRendererProgram(const QString& program);
