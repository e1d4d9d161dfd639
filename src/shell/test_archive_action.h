#pragma once

// The Test action: checks the integrity of one archive with the engine's test command under the
// progress sheet and reports in a sheet on the window. After a good test it compares the format the
// engine found with the file's extension; where the name has no extension or one of another format,
// the report offers a second button that gives the file its format's extension. That rename never
// replaces an existing item (the user is told when the name is taken, or why else it failed).
//
// The tested path is fixed at the click; the format and the split flag are read by the worker right
// after the test. Refused, with the user told, while another job runs.

#include <QString>

class QMessageBox;
class QWidget;

// The offered rename is made on disk, and then every pane follows it (globalTellRenamed).
void globalTestArchiveFile(QWidget* sWindow, const QString& strFilePath);

// The report sheet of a good test (shown by the action; public for tests): "msg.itIsOK" with one
// button, or "msg.itIsOKNoExtension" with the offer of the extension as a second button. A part of a
// volume set (bIsVolumeSet: the engine opened a set) is never offered another name.
QMessageBox* showTestReport(QWidget* sWindow, const QString& strFilePath, const QString& strArchiveType,
                            bool bIsVolumeSet);

