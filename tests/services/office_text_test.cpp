/*
 * Tests text extraction from office documents with no archive involved. officeFormatOfPath picks a
 * format from the extension. officeTextParts chooses which entry names carry text and in what
 * order. officeTextFromParts turns a map of entry names to XML bytes into plain text, under a
 * character limit, and reports through a flag whether it cut the text. Fixed heads and tails wrap
 * each test body in its root element and namespace declarations, and slideXml builds a slide
 * holding one paragraph. The cases cover, for each format, how paragraphs, tabs, spaces, breaks,
 * cells and slides become text, along with malformed XML and the limit.
 */
#include "services/office_text.h"

#include <gtest/gtest.h>

namespace {

// The head and tail are kept apart so each case can put its own office:text or office:spreadsheet
// body between them.
const QByteArray kOdfHead = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                            "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"><office:body>";
const QByteArray kOdfTail = "</office:body></office:document-content>";
const QByteArray kWordHead = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const QByteArray kWordTail = "</w:body></w:document>";


QByteArray slideXml(const char* text)
{
    return QByteArray("<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:p><a:r><a:t>")
           + text + "</a:t></a:r></a:p></p:sld>";
}

}  // namespace

TEST(OfficeText, FormatsByExtension)
{
    EXPECT_EQ(officeFormatOfPath(QStringLiteral("/d/Report.ODT")), OfficeFormat::openDocument);
    EXPECT_EQ(officeFormatOfPath(QStringLiteral("sheet.ods")), OfficeFormat::openDocument);
    EXPECT_EQ(officeFormatOfPath(QStringLiteral("letter.docx")), OfficeFormat::wordDocument);
    EXPECT_EQ(officeFormatOfPath(QStringLiteral("book.xlsx")), OfficeFormat::spreadsheet);
    EXPECT_EQ(officeFormatOfPath(QStringLiteral("talk.pptx")), OfficeFormat::presentation);
    // Only these four families are known, so the older .doc gives none. A bare "docx" with no dot
    // is a name, not an extension.
    EXPECT_EQ(officeFormatOfPath(QStringLiteral("old.doc")), OfficeFormat::none);
    EXPECT_EQ(officeFormatOfPath(QStringLiteral("docx")), OfficeFormat::none);
}

TEST(OfficeText, PartsInReadingOrder)
{
    // One mixed list holds entries for every format, so each call must pick out only its own
    // parts.
    const QStringList entries{QStringLiteral("ppt/slides/slide10.xml"), QStringLiteral("ppt/slides/slide2.xml"),
                              QStringLiteral("ppt/slides/_rels/slide2.xml.rels"), QStringLiteral("ppt/slides/slide1.xml"),
                              QStringLiteral("xl/worksheets/sheet2.xml"), QStringLiteral("xl/sharedStrings.xml"),
                              QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("content.xml")};
    // Slides sort by their number, not as text, so slide10 comes after slide2. The .rels entry
    // under slides is not a slide.
    EXPECT_EQ(officeTextParts(OfficeFormat::presentation, entries),
              (QStringList{QStringLiteral("ppt/slides/slide1.xml"), QStringLiteral("ppt/slides/slide2.xml"),
                           QStringLiteral("ppt/slides/slide10.xml")}));
    // sharedStrings.xml comes before the sheets, in front of sheet1 and sheet2.
    EXPECT_EQ(officeTextParts(OfficeFormat::spreadsheet, entries),
              (QStringList{QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/worksheets/sheet1.xml"),
                           QStringLiteral("xl/worksheets/sheet2.xml")}));
    EXPECT_EQ(officeTextParts(OfficeFormat::openDocument, entries), QStringList{QStringLiteral("content.xml")});
    // The list has no Word body entry, so the result for Word is empty.
    EXPECT_TRUE(officeTextParts(OfficeFormat::wordDocument, entries).isEmpty());
}

TEST(OfficeText, TextOfEachFormat)
{
    struct Case {
        const char* name;
        OfficeFormat format;
        QMap<QString, QByteArray> parts;
        QString text;
    };
    // ODF: text:s with c="3" becomes three spaces, text:tab a tab and text:line-break a newline.
    // The heading and each paragraph end a line, and &amp; becomes &. In a spreadsheet, cells join
    // with tabs and rows with newlines; the empty cell repeated 1000 times adds nothing, so the
    // second row is just y. Word: runs join within a paragraph, the preserved leading space stays,
    // and text inside w:delText is dropped.
    const Case cases[] = {
        {"odt paragraphs, tab, spaces, break", OfficeFormat::openDocument,
         {{QStringLiteral("content.xml"),
           kOdfHead + "<office:text><text:h>Title</text:h><text:p>a<text:tab/>b<text:s text:c=\"3\"/>c<text:line-break/>"
                      "d <text:span>&amp; e</text:span></text:p></office:text>" + kOdfTail}},
         QStringLiteral("Title\na\tb   c\nd & e")},
        {"ods cells and rows", OfficeFormat::openDocument,
         {{QStringLiteral("content.xml"),
           kOdfHead + "<office:spreadsheet><table:table><table:table-row><table:table-cell><text:p>x</text:p>"
                      "</table:table-cell><table:table-cell><text:p>1</text:p></table:table-cell></table:table-row>"
                      "<table:table-row><table:table-cell><text:p>y</text:p></table:table-cell>"
                      "<table:table-cell table:number-columns-repeated=\"1000\"/></table:table-row></table:table>"
                      "</office:spreadsheet>" + kOdfTail}},
         QStringLiteral("x\t1\ny")},
        {"docx runs, tabs, breaks", OfficeFormat::wordDocument,
         {{QStringLiteral("word/document.xml"),
           kWordHead + "<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:t xml:space=\"preserve\"> world</w:t></w:r></w:p>"
                       "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p>"
                       "<w:p><w:r><w:delText>gone</w:delText></w:r></w:p>" + kWordTail}},
         QStringLiteral("Hello world\na\tb\nc")},
        {"xlsx shared and inline values", OfficeFormat::spreadsheet,
         {{QStringLiteral("xl/sharedStrings.xml"),
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>Name</t></si>"
           "<si><r><t>Bo</t></r><r><t>b</t></r><rPh><t>ボブ</t></rPh></si></sst>"},
          {QStringLiteral("xl/worksheets/sheet1.xml"),
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           "<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>Age</t></is></c></row>"
           "<row><c t=\"s\"><v>1</v></c><c><v>42</v></c><c t=\"b\"><v>1</v></c><c t=\"s\"><v>99</v></c></row>"
           "</sheetData></worksheet>"}},
         QStringLiteral("Name\tAge\nBob\t42\tTRUE")},
        {"pptx slides in order", OfficeFormat::presentation,
         {{QStringLiteral("ppt/slides/slide10.xml"), slideXml("ten")},
          {QStringLiteral("ppt/slides/slide2.xml"), slideXml("two")},
          {QStringLiteral("ppt/slides/slide1.xml"), slideXml("one")}},
         QStringLiteral("one\n\ntwo\n\nten")},
        {"malformed XML keeps what came before the fault", OfficeFormat::wordDocument,
         {{QStringLiteral("word/document.xml"), kWordHead + "<w:p><w:r><w:t>kept</w:t></w:r></w:p><w:p><w:r><w:t>x</w:r>"}},
         QStringLiteral("kept\nx")},
    };
    // xlsx: t="s" values index the shared strings. 0 is Name, and 1 is the runs Bo and b joined as
    // Bob, with the rPh text left out. The inline string gives Age, a plain 42 stays, and boolean
    // 1 prints TRUE. Index 99 lies past the two strings and adds neither text nor tab. pptx:
    // slides are read by number and separated by a blank line. In the malformed case, text read
    // before the fault is kept, x included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // cut starts true, so the check below proves the call clears it when all the text fits
        // within 1 << 20 characters.
        bool cut = true;
        EXPECT_EQ(officeTextFromParts(c.format, c.parts, 1 << 20, &cut), c.text);
        EXPECT_FALSE(cut);
    }
}

TEST(OfficeText, TextStopsAtTheLimit)
{
    QByteArray body;
    // 1000 paragraphs of 10 digits, each with its newline, come to about 11000 characters, far
    // beyond the limit of 100.
    for (int i = 0; i < 1000; ++i)
        body += "<w:p><w:r><w:t>0123456789</w:t></w:r></w:p>";
    bool cut = false;
    const QString text = officeTextFromParts(OfficeFormat::wordDocument,
                                             {{QStringLiteral("word/document.xml"), kWordHead + body + kWordTail}}, 100, &cut);
    EXPECT_TRUE(cut);
    // The text may stop short of 100 but must not pass it, and the first two paragraphs (21
    // characters) come through whole.
    EXPECT_LE(text.size(), 100);
    EXPECT_TRUE(text.startsWith(QStringLiteral("0123456789\n0123456789")));
}
