/*
 * Turns the XML parts of OpenDocument and Office Open XML files into plain text.
 * officeFormatOfPath picks a format from the name's extension, and officeTextParts picks and
 * orders the parts worth reading. officeTextFromParts then runs the reader for that format over
 * each part in turn, all feeding one TextOut, which stops taking text at the limit and tidies line
 * ends at the close. Each reader is a streaming loop that counts how deep it is inside the
 * elements whose text counts, and it stops once TextOut is full. For a workbook the shared strings
 * part comes first, and the worksheets after it look up their cells in the list it yields.
 */
#include "services/office_text.h"

#include "services/path_strings.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The readers match these URIs through is(), not prefixes, so any prefix a file binds to a
// namespace works.
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kDrawing = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kWord = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kDrawingML = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kSheet = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

// The number in a part's name ("slide12.xml" gives 12), so that slide 10 follows slide 9.
int partNumber(const QString& path)
{
    // Compiled once; the digits must sit right before ".xml" at the end. A path without them, or
    // with a number too long for int, gives 0 and sorts first.
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.xml$"));
    const QRegularExpressionMatch match = number.match(path);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QStringList numberedParts(const QStringList& entryPaths, const QString& pattern)
{
    // Anchored, so the whole path must match: "xl/worksheets/sheet1.xml" does, and
    // "xl/worksheets/_rels/sheet1.xml.rels" does not.
    const QRegularExpression wanted(QRegularExpression::anchoredPattern(pattern));
    QStringList parts;
    for (const QString& path : entryPaths)
        if (wanted.match(path).hasMatch())
            parts << path;
    // Plain string order would put slide10 before slide2, and numeric order puts slide2 first.
    // std::sort is not stable, so two parts with the same number come in no set order.
    std::sort(parts.begin(), parts.end(),
              [](const QString& a, const QString& b) { return partNumber(a) < partNumber(b); });
    return parts;
}

// Collects text up to the limit.
class TextOut {
public:
    // The limit counts UTF-16 code units, since it is compared with QString sizes.
    explicit TextOut(qsizetype limit) : m_limit(limit) {}
    void add(QStringView text)
    {
        if (m_full)
            return;
        // With limit 10 and 8 held, adding "abcd" appends "ab" and marks the text full, after
        // which every add is ignored. The held size never passes the limit, so the count passed to
        // left() is never negative.
        if (m_text.size() + text.size() > m_limit) {
            m_text += text.left(m_limit - m_text.size());
            m_full = true;
            return;
        }
        m_text += text;
    }
    void add(QChar c) { add(QStringView(&c, 1)); }
    // Ends a table cell: the space after its last paragraph goes, a tab separates it from the next.
    void endCell()
    {
        // A paragraph inside a cell ends in a space (see the readers), so that space goes before
        // the tab.
        if (!m_full && m_text.endsWith(QLatin1Char(' ')))
            m_text.chop(1);
        add(QLatin1Char('\t'));
    }
    bool full() const { return m_full; }
    // Spaces and tabs at line ends dropped, and never more than one blank line in a row.
    QString finished() const
    {
        // For "a \n\n\n\nb" the lines become "a", "", "", "", "b". The blank count reaches 2 on
        // the third line and 3 on the fourth, which drops them, so the result is "a\n\nb".
        // Trailing tabs left by cells and rows go the same way.
        QStringList lines = m_text.split(QLatin1Char('\n'));
        QStringList kept;
        int blanks = 0;
        for (QString& line : lines) {
            while (!line.isEmpty() && line.back().isSpace())
                line.chop(1);
            blanks = line.isEmpty() ? blanks + 1 : 0;
            if (blanks < 2)
                kept << line;
        }
        return kept.join(QLatin1Char('\n')).trimmed();
    }

private:
    QString m_text;
    qsizetype m_limit;
    bool m_full = false;
};

bool is(const QXmlStreamReader& xml, const QString& ns, const char* name)
{
    return xml.namespaceUri() == ns && xml.name() == QLatin1String(name);
}

// An OpenDocument "content.xml": paragraphs and headings, tabs, runs of spaces, line breaks, table
// cells and rows, and drawing pages (slides).
void readOpenDocument(const QByteArray& xmlBytes, TextOut& out)
{
    // The counters are depths rather than flags, so nested paragraphs or cells keep the right
    // state when the inner one closes.
    QXmlStreamReader xml(xmlBytes);
    int inBody = 0;
    int inParagraph = 0;
    int inCell = 0;
    // atEnd() is also true after a parse error, so malformed XML ends the loop with the text read
    // so far.
    while (!xml.atEnd() && !out.full()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (is(xml, kOffice, "body"))
                ++inBody;
            else if (is(xml, kText, "p") || is(xml, kText, "h"))
                ++inParagraph;
            else if (is(xml, kTable, "table-cell") || is(xml, kTable, "covered-table-cell"))
                ++inCell;
            else if (is(xml, kText, "tab"))
                out.add(QLatin1Char('\t'));
            else if (is(xml, kText, "line-break"))
                out.add(QLatin1Char('\n'));
            else if (is(xml, kText, "s"))
                out.add(QString(std::clamp(xml.attributes().value(kText, QLatin1String("c")).toInt(), 1, 100), u' '));
            break;
        case QXmlStreamReader::EndElement:
            if (is(xml, kOffice, "body"))
                --inBody;
            else if (is(xml, kText, "p") || is(xml, kText, "h")) {
                --inParagraph;
                // Inside a cell a paragraph ends in a space, so the cell stays on its row's line.
                out.add(inCell > 0 ? QLatin1Char(' ') : QLatin1Char('\n'));
            } else if (is(xml, kTable, "table-cell") || is(xml, kTable, "covered-table-cell")) {
                --inCell;
                out.endCell();
            } else if (is(xml, kTable, "table-row") || is(xml, kTable, "table") || is(xml, kDrawing, "page"))
                out.add(QLatin1Char('\n'));
            break;
        case QXmlStreamReader::Characters:
            // Only text inside office:body and inside a paragraph or heading counts. Spans and
            // other elements nested in a paragraph still count, because the depth is above zero.
            if (inBody > 0 && inParagraph > 0)
                out.add(xml.text());
            break;
        default:
            break;
        }
    }
}

// A Word body or a slide: text runs (w:t, a:t), tabs and breaks, paragraphs, table cells and rows.
void readRuns(const QByteArray& xmlBytes, const QString& ns, TextOut& out)
{
    // Word's w: and DrawingML's a: elements share these local names, so one reader serves both,
    // given the namespace. Only characters inside a t element reach the text.
    QXmlStreamReader xml(xmlBytes);
    int inText = 0;
    int inCell = 0;
    while (!xml.atEnd() && !out.full()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (is(xml, ns, "t"))
                ++inText;
            else if (is(xml, ns, "tab"))
                out.add(QLatin1Char('\t'));
            else if (is(xml, ns, "br") || is(xml, ns, "cr"))
                out.add(QLatin1Char('\n'));
            else if (is(xml, ns, "tc"))
                ++inCell;
            break;
        case QXmlStreamReader::EndElement:
            if (is(xml, ns, "t"))
                --inText;
            else if (is(xml, ns, "p"))
                out.add(inCell > 0 ? QLatin1Char(' ') : QLatin1Char('\n'));
            else if (is(xml, ns, "tc")) {
                --inCell;
                out.endCell();
            } else if (is(xml, ns, "tr"))
                out.add(QLatin1Char('\n'));
            break;
        case QXmlStreamReader::Characters:
            if (inText > 0)
                out.add(xml.text());
            break;
        default:
            break;
        }
    }
}

// The shared strings of a workbook, each item's text runs joined (phonetic hints left out).
QStringList readSharedStrings(const QByteArray& xmlBytes, qsizetype limit)
{
    // The loop stops once the finished items hold `limit` characters in all. With limit 100 and
    // items of 60 and 50, the list ends after the second item. A worksheet index past the end then
    // gives an empty cell (see readWorksheet).
    QStringList strings;
    QXmlStreamReader xml(xmlBytes);
    QString current;
    qsizetype total = 0;
    int inText = 0;
    int inPhonetic = 0;
    while (!xml.atEnd() && total < limit) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // A new si starts a new item. Its rich-text runs each hold a t element, and their
            // texts join into one string.
            if (is(xml, kSheet, "si"))
                current.clear();
            else if (is(xml, kSheet, "t"))
                ++inText;
            else if (is(xml, kSheet, "rPh"))
                ++inPhonetic;
            break;
        case QXmlStreamReader::EndElement:
            if (is(xml, kSheet, "si")) {
                // Items are kept in document order, which is the order worksheet "s" cells index
                // into.
                total += current.size();
                strings << current;
            } else if (is(xml, kSheet, "t"))
                --inText;
            else if (is(xml, kSheet, "rPh"))
                --inPhonetic;
            break;
        case QXmlStreamReader::Characters:
            // Phonetic runs (rPh) hold t elements of their own; they are skipped.
            if (inText > 0 && inPhonetic == 0)
                current += xml.text();
            break;
        default:
            break;
        }
    }
    return strings;
}

// A worksheet: one line per row, its cells' shown values separated by tabs.
void readWorksheet(const QByteArray& xmlBytes, const QStringList& shared, TextOut& out)
{
    QXmlStreamReader xml(xmlBytes);
    QString type;
    QString value;
    int inValue = 0;
    while (!xml.atEnd() && !out.full()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (is(xml, kSheet, "c")) {
                // The attribute has no prefix, so it is looked up without a namespace; number
                // cells have no t, so type comes back empty.
                type = xml.attributes().value(QLatin1String("t")).toString();
                // value is reset at each cell, so a cell without v or t adds an empty value.
                value.clear();
            } else if (is(xml, kSheet, "v") || is(xml, kSheet, "t"))
                ++inValue;
            break;
        case QXmlStreamReader::EndElement:
            if (is(xml, kSheet, "c")) {
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    // A value that is not a number, or an index outside the shared list, gives an
                    // empty cell.
                    const int index = value.trimmed().toInt(&ok);
                    out.add(ok && index >= 0 && index < shared.size() ? shared.at(index) : QString());
                } else if (type == QLatin1String("b")) {
                    out.add(value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                } else {
                    // Other values go in as stored, numbers without any display format applied.
                    out.add(value);
                }
                // Every cell is followed by a tab; the one after a row's last cell is dropped
                // later by finished().
                out.add(QLatin1Char('\t'));
            } else if (is(xml, kSheet, "v") || is(xml, kSheet, "t"))
                --inValue;
            else if (is(xml, kSheet, "row"))
                out.add(QLatin1Char('\n'));
            break;
        case QXmlStreamReader::Characters:
            if (inValue > 0)
                value += xml.text();
            break;
        default:
            break;
        }
    }
}

}  // namespace

OfficeFormat officeFormatOfPath(const QString& strPath)
{
    // Lower-cased, so "Report.DOCX" gives wordDocument.
    const QString extension = fileExtensionNoDot(strPath).toLower();
    static const QStringList openDocument{QStringLiteral("odt"), QStringLiteral("ods"), QStringLiteral("odp"),
                                          QStringLiteral("ott"), QStringLiteral("ots"), QStringLiteral("otp")};
    if (openDocument.contains(extension))
        return OfficeFormat::openDocument;
    if (extension == QLatin1String("docx") || extension == QLatin1String("docm") || extension == QLatin1String("dotx")
        || extension == QLatin1String("dotm"))
        return OfficeFormat::wordDocument;
    if (extension == QLatin1String("xlsx") || extension == QLatin1String("xlsm") || extension == QLatin1String("xltx")
        || extension == QLatin1String("xltm"))
        return OfficeFormat::spreadsheet;
    if (extension == QLatin1String("pptx") || extension == QLatin1String("pptm") || extension == QLatin1String("ppsx")
        || extension == QLatin1String("potx"))
        return OfficeFormat::presentation;
    return OfficeFormat::none;
}

QStringList officeTextParts(OfficeFormat format, const QStringList& entryPaths)
{
    const auto present = [&entryPaths](const char* path) {
        // A part goes in only when that exact entry path exists, so a container without it yields
        // no parts and an empty text.
        return entryPaths.contains(QLatin1String(path)) ? QStringList{QLatin1String(path)} : QStringList{};
    };
    switch (format) {
    case OfficeFormat::none:
        return {};
    case OfficeFormat::openDocument:
        return present("content.xml");
    case OfficeFormat::wordDocument:
        return present("word/document.xml");
    case OfficeFormat::spreadsheet:
        // The shared strings come first so that they are read before any worksheet that refers to
        // them.
        return present("xl/sharedStrings.xml") + numberedParts(entryPaths, QStringLiteral("xl/worksheets/sheet\\d+\\.xml"));
    case OfficeFormat::presentation:
        return numberedParts(entryPaths, QStringLiteral("ppt/slides/slide\\d+\\.xml"));
    }
    // Reached only for a value outside the enum's named ones.
    return {};
}

QString officeTextFromParts(OfficeFormat format, const QMap<QString, QByteArray>& parts, qsizetype limit, bool* cut)
{
    TextOut out(limit);
    // The order comes from officeTextParts, not from the map: QMap keys sort as strings and would
    // put sheet10 before sheet2.
    const QStringList order = officeTextParts(format, parts.keys());
    QStringList shared;
    for (const QString& part : order) {
        // Every name in order came from the map's keys, so the lookup finds it.
        const QByteArray& xml = parts[part];
        switch (format) {
        case OfficeFormat::none:
            break;
        case OfficeFormat::openDocument:
            readOpenDocument(xml, out);
            break;
        case OfficeFormat::wordDocument:
            readRuns(xml, kWord, out);
            break;
        case OfficeFormat::presentation:
            readRuns(xml, kDrawingML, out);
            // Slides and sheets are parted by a blank line; finished() keeps at most one and trims
            // the last.
            out.add(QStringLiteral("\n\n"));
            break;
        case OfficeFormat::spreadsheet:
            if (part == QLatin1String("xl/sharedStrings.xml")) {
                // Reading the shared strings stops at the same limit as the output.
                shared = readSharedStrings(xml, limit);
            } else {
                readWorksheet(xml, shared, out);
                out.add(QStringLiteral("\n\n"));
            }
            break;
        }
    }
    if (cut)
        *cut = out.full();
    return out.finished();
}
