#pragma once

// The plain text of an old Word document (.doc), through the `antiword` command. Runs on a worker: the
// command may take a while on a large document, and it is stopped after a time limit.

#include <QString>

// What the text viewer shows when the converter gives nothing.
inline constexpr const char* kDocConversionError = "Data conversion error.";

// The document's text with blank space trimmed from both ends, at most `kPreviewTextLimit` bytes of the
// converter's output; "Data conversion error." when the converter fails, is missing or runs too long.
// A file that cannot be read prints "Word Document File Not Found" on standard output and gives
// "Data conversion error." as well, so that the viewer tells the failure.
QString convertWordDocumentToText(const QString& strPath);

// The converter command (tests put a stand-in here); empty: `antiword` from the search path.
void setWordConverterProgram(const QString& program);
