#pragma once

// The text of OpenDocument (.odt, .ods, .odp) and Office Open XML (.docx, .xlsx, .pptx) files, taken
// from the XML parts inside their zip container. This side only chooses the parts and turns their XML
// into plain text; reading the parts out of the container is the engine's work (operations layer).

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

enum class OfficeFormat { none, openDocument, wordDocument, spreadsheet, presentation };

// By the name's extension alone (the templates and macro-enabled variants included).
OfficeFormat officeFormatOfPath(const QString& strPath);

// The parts that hold the text, in reading order, among the container's entry paths: "content.xml";
// "word/document.xml"; "xl/sharedStrings.xml" and the worksheets; the slides by their number.
QStringList officeTextParts(OfficeFormat format, const QStringList& entryPaths);

// The text of the parts (as read, by entry path), paragraphs on lines of their own, a spreadsheet's
// cells separated by tabs, slides and sheets by a blank line. At most `limit` characters; `cut` is set
// when there was more. Malformed XML gives the text read up to the fault.
QString officeTextFromParts(OfficeFormat format, const QMap<QString, QByteArray>& parts, qsizetype limit,
                            bool* cut = nullptr);
