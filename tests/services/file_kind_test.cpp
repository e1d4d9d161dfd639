/*
 * Tests how the application names and classifies files. By name alone it gives a UTI identifier, a
 * kind text and a FileType from the last extension, and for local items it looks inside the file.
 * UTI values come from static accessors and from constructors taking an identifier, a tag class
 * with a tag, or an extension limited to a conforming type. Conformance follows the parents their
 * declarations name. The text-file check returns MIME type, text flag and encoding for a URL.
 * Tests that need files write them into a scratch folder from makeScratchDir.
 */
#include "services/file_kind.h"
#include "services/text_file_attributes.h"
#include "services/uti.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes bytes to dir/name and returns the path; a failed open is only an EXPECT, so the test goes
// on with a missing file.
QString makeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Wraps makeScratchDir for QString callers, passing the hint through.
QString scratch(const char* hint)
{
    return QString::fromStdString(brambole::test::makeScratchDir(hint));
}

TEST(FileKinds, ByExtensionWithTheirFallbacks)
{
    struct Case {
        const char* name;
        const char* identifier;
        bool genericKind;  // the kind is the generic file text
    };
    // These are names only, with no files. Upper-case extensions match, backup.tar.gz gets the
    // compressed-tar type and archive.7z.001 the 7z type. No extension, a trailing dot, an unknown
    // extension, or a dot only in a folder name gives an empty identifier and the generic kind.
    const Case cases[] = {
        {"notes.txt", "text/plain", false},
        {"docs/readme.TXT", "text/plain", false},
        {"photo.JPG", "image/jpeg", false},
        {"backup.tar.gz", "application/x-compressed-tar", false},
        {"archive.7z.001", "application/x-7z-compressed", false},
        {"book.zip", "application/zip", false},
        {"README", "", true},
        {"name.", "", true},
        {"data.zzqqx", "", true},
        {"folder.d/readme", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(globalGetUTIIdentifierByFileType(name), QString::fromLatin1(c.identifier));
        const QString kind = globalGetTypeDescriptionByFileType(name);
        // Generic cases must give exactly the File text; any other case passes with any non-empty
        // text that differs from it.
        if (c.genericKind) {
            EXPECT_EQ(kind, g_strFileLocalizedString());
        } else {
            EXPECT_FALSE(kind.isEmpty());
            EXPECT_NE(kind, g_strFileLocalizedString());
        }
    }
    // The generic kind texts are fixed English words.
    EXPECT_EQ(g_strFileLocalizedString(), QStringLiteral("File"));
    EXPECT_EQ(g_strFolderLocalizedString(), QStringLiteral("Folder"));
    // An empty name gives an empty identifier and an empty kind, not the generic File text that
    // README gets.
    EXPECT_EQ(globalGetUTIIdentifierByFileType(QString()), QString());
    EXPECT_EQ(globalGetTypeDescriptionByFileType(QString()), QString());
}

// Unlike the by-name lookups, these take a path to an existing item, so content can decide.
TEST(FileKinds, LocalItemsAreAskedByContentAndName)
{
    const QString dir = scratch("kinds");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir + QStringLiteral("/picture.png");
    // QImage writes a real PNG, so content and extension agree.
    ASSERT_TRUE(image.save(png));
    struct Case {
        QString path;
        const char* identifier;
    };
    const Case cases[] = {
        {makeFile(dir, QStringLiteral("notes.txt"), "plain words\n"), "text/plain"},
        {png, "image/png"},
        // No extension: the content decides.
        {makeFile(dir, QStringLiteral("run"), "#!/bin/sh\necho hello\n"), "application/x-shellscript"},
        {dir, "inode/directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(globalGetUTIIdentifier(c.path), QString::fromLatin1(c.identifier));
        const QString kind = globalGetTypeDescription(c.path);
        ASSERT_FALSE(kind.isEmpty());
        // Written like the application's own kinds, "Folder" and "File".
        EXPECT_TRUE(kind.at(0).isUpper()) << kind.toStdString();
    }
    // A folder's kind is exactly the application's Folder text.
    EXPECT_EQ(globalGetTypeDescription(dir), g_strFolderLocalizedString());
    EXPECT_TRUE(globalGetTypeDescriptionByFileType(QStringLiteral("a.txt")).at(0).isUpper());
    // A missing file and an empty path both give an empty identifier and kind, with no fallback.
    for (const QString& path : {QString(), dir + QStringLiteral("/missing.txt")}) {
        EXPECT_EQ(globalGetUTIIdentifier(path), QString());
        EXPECT_EQ(globalGetTypeDescription(path), QString());
    }
    // An identifier's description falls back to Unknown for empty or unregistered input; for
    // application/zip it matches the kind text of a .zip name.
    EXPECT_EQ(globalGetUTIIdentifierDescription(QString()), QStringLiteral("Unknown"));
    EXPECT_EQ(globalGetUTIIdentifierDescription(QStringLiteral("no/such-type")), QStringLiteral("Unknown"));
    EXPECT_EQ(globalGetUTIIdentifierDescription(QStringLiteral("application/zip")),
              globalGetTypeDescriptionByFileType(QStringLiteral("a.zip")));
}

TEST(FileKinds, PathTypesFromTheLastExtension)
{
    struct Case {
        const char* path;
        FileType type;
    };
    // Only the last extension counts, without regard to case. So .docx is not .doc, .tar.gz is
    // unknown, and an extension on a folder part is ignored. A name that is only .doc, with
    // nothing before the dot, is unknown.
    const Case cases[] = {
        {"/data/photo.JPG", FileType::image},
        {"scan.pdf", FileType::pdf},
        {"/data/report.doc", FileType::doc},
        {"LETTER.DOC", FileType::doc},
        {"letter.docx", FileType::unknow},
        {"notes.txt", FileType::text},
        {"page.html", FileType::text},
        {"run.sh", FileType::text},
        {"song.mp3", FileType::audiovisual},
        {"live.M3U8", FileType::audiovisual},
        {"clip.m3u8", FileType::audiovisual},
        {"backup.tar.gz", FileType::unknow},
        {"report.doc/inside", FileType::unknow},
        {"README", FileType::unknow},
        {".doc", FileType::unknow},
        {"", FileType::unknow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(globalGetPathType(QString::fromUtf8(c.path)), c.type);
    }
}

TEST(TypeIdentifiers, ConformanceFollowsInheritance)
{
    struct Case {
        UTI type;
        UTI other;
        bool conforms;
    };
    // Conformance runs one way, from a type to itself, its parents and theirs, never to its
    // children or siblings. Types can come from an extension or a MIME type. An unregistered
    // extension does not even conform to data, and a folder conforms to item but not to data.
    const Case cases[] = {
        {UTI::json(), UTI::text(), true},
        {UTI::text(), UTI::json(), false},
        {UTI::shellScript(), UTI::plainText(), true},
        {UTI::withExtension(QStringLiteral("c")), UTI::text(), true},
        {UTI::png(), UTI::data(), true},
        {UTI::png(), UTI::text(), false},
        {UTI::withMimeType(QStringLiteral("application/x-gzip")), UTI::gnuZipArchive(), true},
        {UTI::zipArchive(), UTI::zipArchive(), true},
        {UTI::withExtension(QStringLiteral("zzqqx")), UTI::data(), false},
        // The abstract types take in the MIME types of their kind, and conform to their own parents.
        {UTI::png(), UTI::image(), true},
        {UTI::png(), UTI::audio(), false},
        {UTI::image(), UTI::png(), false},
        {UTI::png(), UTI::content(), true},
        {UTI::png(), UTI::item(), true},
        {UTI::mp3(), UTI::audio(), true},
        {UTI::mp3(), UTI::image(), false},
        {UTI::mp3(), UTI::movie(), false},
        {UTI::mp3(), UTI::audiovisualContent(), true},
        {UTI::mpeg4(), UTI::video(), true},
        {UTI::mpeg4(), UTI::movie(), true},
        {UTI::mpeg4(), UTI::audio(), false},
        {UTI::mpeg4Audio(), UTI::audio(), true},
        {UTI::audio(), UTI::movie(), false},
        {UTI::image(), UTI::data(), true},
        {UTI::image(), UTI::content(), true},
        {UTI::zipArchive(), UTI::archive(), true},
        {UTI::gnuZipArchive(), UTI::archive(), true},
        {UTI::bzip2Archive(), UTI::archive(), true},
        {UTI::withExtension(QStringLiteral("7z")), UTI::archive(), true},
        {UTI::plainText(), UTI::archive(), false},
        {UTI::withExtension(QStringLiteral("iso")), UTI::diskImage(), true},
        {UTI::diskImage(), UTI::archive(), true},
        {UTI::docx(), UTI::zipArchive(), true},
        {UTI::docx(), UTI::compositeContent(), true},
        {UTI::doc(), UTI::data(), true},
        {UTI::doc(), UTI::image(), false},
        {UTI::cSource(), UTI::sourceCode(), true},
        {UTI::pythonScript(), UTI::script(), true},
        {UTI::script(), UTI::plainText(), true},
        {UTI::plainText(), UTI::script(), false},
        {UTI::utf8PlainText(), UTI::plainText(), true},
        {UTI::plainText(), UTI::utf8PlainText(), false},
        {UTI::commaSeparatedText(), UTI::delimitedText(), true},
        {UTI::folder(), UTI::item(), true},
        {UTI::folder(), UTI::data(), false},
        {UTI::volume(), UTI::folder(), true},
        {UTI::applicationBundle(), UTI::folder(), true},
        {UTI::withExtension(QStringLiteral("ttf")), UTI::font(), true},
        {UTI::withExtension(QStringLiteral("ods")), UTI::spreadsheet(), true},
        {UTI::withExtension(QStringLiteral("odp")), UTI::presentation(), true},
        {UTI::withExtension(QStringLiteral("ods")), UTI::presentation(), false},
        {UTI::m3UPlaylist(), UTI::playlist(), true},
        {UTI::emailMessage(), UTI::message(), true},
        {UTI::vCard(), UTI::contact(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.rawValue().toStdString() + " -> " + c.other.rawValue().toStdString());
        EXPECT_EQ(c.type.conforms(c.other), c.conforms);
    }
    // Aliases name one type, and so do the table's other names of MIME types; identifiers are otherwise
    // kept as given.
    EXPECT_TRUE(UTI::doc() == UTI(QStringLiteral("application/msword")));
    EXPECT_FALSE(UTI::doc() == UTI::docx());
    EXPECT_TRUE(UTI(QStringLiteral("application/x-gzip")) == UTI::gnuZipArchive());
    // Identifier comparison is case-sensitive: Public.Item is kept as given and is not item.
    EXPECT_FALSE(UTI(QStringLiteral("Public.Item")) == UTI::item());
    EXPECT_EQ(UTI(QStringLiteral("Public.Item")).rawValue(), QStringLiteral("Public.Item"));
    // An empty identifier keeps an empty raw value.
    EXPECT_EQ(UTI(QString()).rawValue(), QString());
}

TEST(TypeIdentifiers, TagsAndConstructorsAgree)
{
    // Tag class names must match exactly; a change of case, a missing suffix or a trailing space
    // gives no value.
    EXPECT_EQ(UTI::tagClassFromRawValue(QStringLiteral("public.mime-type")), UTI::TagClass::mimeType);
    for (const char* raw : {"Public.mime-type", "", "public.mime", "com.apple.ostype "})
        EXPECT_FALSE(UTI::tagClassFromRawValue(QString::fromLatin1(raw)).has_value()) << raw;

    // A registered extension gives the same UTI whether built by withExtension or by tag class and
    // tag.
    const UTI zip = UTI::withExtension(QStringLiteral("zip"));
    EXPECT_EQ(zip.rawValue(), QStringLiteral("application/zip"));
    EXPECT_TRUE(zip == UTI(UTI::TagClass::fileExtension, QStringLiteral("zip")));
    EXPECT_EQ(zip.fileExtension(), QStringLiteral("zip"));
    EXPECT_EQ(zip.mimeType(), zip.tag(UTI::TagClass::mimeType));
    // zip has no OS type tag, so both the optional and the tag list are empty.
    EXPECT_FALSE(zip.osType().has_value());
    EXPECT_TRUE(zip.tags(UTI::TagClass::osType).isEmpty());
    EXPECT_TRUE(zip.description().has_value());
    ASSERT_TRUE(zip.declaration().has_value());
    // The declaration is a map whose UTTypeIdentifier entry repeats the raw value.
    EXPECT_EQ(zip.declaration()->value(QStringLiteral("UTTypeIdentifier")).toString(), zip.rawValue());

    // A tag that no type carries still gives an identifier, marked dynamic, that keeps its tag.
    const UTI unknown = UTI::withExtension(QStringLiteral("zzqqx"));
    EXPECT_TRUE(unknown.isDynamic());
    EXPECT_EQ(unknown.fileExtension(), QStringLiteral("zzqqx"));
    EXPECT_FALSE(unknown.mimeType().has_value());
    EXPECT_FALSE(unknown.description().has_value());
    EXPECT_FALSE(zip.isDynamic());

    // Limited to a conforming type: a .txt is no image, a .png is.
    EXPECT_TRUE(UTI::withExtension(QStringLiteral("txt"), &UTI::image()).isDynamic());
    struct Limited {
        const char* extension;
        const UTI& to;
        const char* identifier;  // empty: dynamic
    };
    // Each extension is limited to a type. Where its registered type conforms, that type comes
    // back; otherwise the result is dynamic, as for png limited to audio.
    const Limited limited[] = {
        {"png", UTI::image(), "image/png"},
        {"mp3", UTI::audio(), "audio/mpeg"},
        {"zip", UTI::archive(), "application/zip"},
        {"docx", UTI::zipArchive(), "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"png", UTI::audio(), ""},
        {"mp3", UTI::image(), ""},
    };
    for (const Limited& l : limited) {
        SCOPED_TRACE(std::string(l.extension) + " limited to " + l.to.rawValue().toStdString());
        const UTI type = UTI::withExtension(QString::fromLatin1(l.extension), &l.to);
        // An empty identifier string marks the cases expected to be dynamic.
        if (*l.identifier) {
            EXPECT_EQ(type.rawValue(), QString::fromLatin1(l.identifier));
        } else {
            EXPECT_TRUE(type.isDynamic()) << type.rawValue().toStdString();
        }
        // utis must agree with withExtension: every candidate is static when a conforming type
        // exists, and every one is dynamic when none does.
        for (const UTI& each : UTI::utis(UTI::TagClass::fileExtension, QString::fromLatin1(l.extension), &l.to))
            EXPECT_EQ(each.isDynamic(), !*l.identifier) << each.rawValue().toStdString();
    }
    // With no limit, the first candidate for txt is text/plain.
    EXPECT_EQ(UTI::utis(UTI::TagClass::fileExtension, QStringLiteral("txt")).front().rawValue(),
              QStringLiteral("text/plain"));

    // The docx constant's raw value is checked only by its length. doc keeps its own identifier,
    // not the application/msword MIME type it also compares equal to.
    EXPECT_EQ(UTI::docx().rawValue().size(), 44);
    EXPECT_EQ(UTI::doc().rawValue(), QStringLiteral("com.microsoft.word.doc"));
    // Constants are references to one shared object, so two calls give the same address.
    EXPECT_EQ(&UTI::archive(), &UTI::archive());
    // An OS type code survives a round trip through its numeric form.
    EXPECT_EQ(osTypeString(osTypeFromString(QStringLiteral("TEXT"))), QStringLiteral("TEXT"));
}

TEST(TextFileDetection, MimeTypesThatCountAsText)
{
    struct Case {
        const char* mime;
        bool textual;
    };
    // A MIME type counts as text when it has type/subtype form and is text, richtext or a listed
    // textual application type. A bare word, a third segment or an unlisted application type does
    // not count.
    const Case cases[] = {
        {"text/plain", true},      {"richtext/x-unknown", true},       {"application/json", true},
        {"application/xml", true}, {"application/x-shellscript", true}, {"image/png", false},
        {"application/zip", false}, {"plain", false},                   {"text/plain/extra", false},
        {"", false},               {"application/x-no-such-thing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        EXPECT_EQ(QLSFileAttributes::mimeTypeIsTextual(QString::fromLatin1(c.mime)), c.textual);
    }
}

TEST(TextFileDetection, AsksTheFileToolAboutTheFile)
{
    const QString dir = scratch("textfiles");
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir + QStringLiteral("/p.png")));

    // A name that looks like an option and one with shell syntax are only names to the tool.
    const QString dashed = makeFile(dir, QStringLiteral("-z"), "hello world\n");
    // If this name reached a shell, the $(touch pwned) part would create a file named pwned; the
    // checks below look for one in the scratch folder and in the working directory.
    const QString shelly = makeFile(dir, QStringLiteral("$(touch pwned); x.txt"), "hello world\n");
    for (const QString& path : {dashed, shelly}) {
        SCOPED_TRACE(path.toStdString());
        // Each answer carries the MIME type, the text flag, the encoding and the very URL it was
        // asked about.
        const auto attributes = QLSFileAttributes::attributesForItemAtURL(QUrl::fromLocalFile(path));
        ASSERT_TRUE(attributes.has_value());
        EXPECT_EQ(attributes->mimeType, QStringLiteral("text/plain"));
        EXPECT_TRUE(attributes->isTextFile);
        EXPECT_EQ(attributes->fileEncoding, StringEncodings::ascii);
        EXPECT_EQ(attributes->url, QUrl::fromLocalFile(path));
    }
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));

    // A picture is not text, and its encoding maps to invalid.
    const auto picture = QLSFileAttributes::attributesForItemAtURL(QUrl::fromLocalFile(dir + QStringLiteral("/p.png")));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->mimeType, QStringLiteral("image/png"));
    EXPECT_FALSE(picture->isTextFile);
    EXPECT_EQ(picture->fileEncoding, StringEncodings::invalid);  // "binary"

    // .DS_Store is refused although its content is plain text.
    const QString store = makeFile(dir, QStringLiteral(".DS_Store"), "plain text\n");
    EXPECT_FALSE(QLSFileAttributes::attributesForItemAtURL(QUrl::fromLocalFile(store)).has_value());
    // The tool cannot open it: its answer names no charset.
    EXPECT_FALSE(
        QLSFileAttributes::attributesForItemAtURL(QUrl::fromLocalFile(dir + QStringLiteral("/absent"))).has_value());
    // An empty URL gives no magic string.
    EXPECT_FALSE(QLSFileAttributes::magicStringForItemAtURL(QUrl(), QStringLiteral("C")).has_value());
}

}  // namespace

// The FileType from the name and the one from looking inside can differ, and only for extensions
// that several formats share.
TEST(FileKinds, SharedExtensionsAreDecidedByContent)
{
    const std::string dir = brambole::test::makeScratchDir("kinds-by-content");
    // Writes bytes into the scratch folder and returns the path; open and write failures are not
    // checked here.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = QString::fromStdString(dir) + u'/' + QLatin1String(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    };
    // Three MPEG transport stream packets: the sync byte every 188 bytes.
    QByteArray stream;
    // Builds eight 188-byte packets, 1504 bytes in all, each opening with the same four header
    // bytes and padded with 0xff.
    for (int packet = 0; packet < 8; ++packet) {
        QByteArray bytes(188, '\xff');
        bytes[0] = '\x47';
        bytes[1] = '\x40';
        bytes[2] = '\x00';
        bytes[3] = '\x10';
        stream += bytes;
    }
    // The compound-file header that Word templates start with.
    QByteArray ole = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
    // ole is eight signature bytes plus 504 zeros, 512 bytes in all. byName is what
    // globalGetPathType gives from the extension; byContent is what globalGetFileKind gives after
    // reading the file.
    struct Case {
        QString path;
        FileType byName;
        FileType byContent;
    };
    // A .ts transport stream turns audiovisual while translation XML and script stay text. A .dot
    // file is text or doc by content. Content never overrides an image or .txt name, even when it
    // does not match.
    const Case cases[] = {
        {write("clip.ts", stream), FileType::text, FileType::audiovisual},
        {write("app_de.ts", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" "
                            "language=\"de\">\n<context><name>Main</name></context>\n</TS>\n"),
         FileType::text, FileType::text},
        {write("main.ts", "export function add(a: number, b: number): number {\n  return a + b;\n}\n"), FileType::text,
         FileType::text},
        {write("graph.dot", "digraph G {\n  a -> b;\n  b -> c;\n}\n"), globalGetPathType(QStringLiteral("x.dot")),
         FileType::text},
        {write("letter.dot", ole), globalGetPathType(QStringLiteral("x.dot")), FileType::doc},
        {write("drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"),
         FileType::image, FileType::image},
        {write("photo.jpg", "not a jpeg at all"), FileType::image, FileType::image},
        {write("notes.txt", QByteArray("\x00\x01\x02", 3)), FileType::text, FileType::text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(globalGetPathType(c.path), c.byName);
        EXPECT_EQ(globalGetFileKind(c.path), c.byContent);
    }
    // A missing file keeps the kind of its name.
    EXPECT_EQ(globalGetFileKind(QString::fromStdString(dir) + QStringLiteral("/gone.ts")),
              globalGetPathType(QStringLiteral("gone.ts")));
}

TEST(TypeIdentifiers, EveryConstantIsATypeTheTableKnows)
{
    // The include expands each entry of uti_constants.inc into a name and accessor pair, so this
    // table follows that file.
    const std::pair<const char*, const UTI& (*)()> constants[] = {
#define BRAMBOLE_UTI_CONSTANT(name, identifier) {#name, &UTI::name},
#include "services/uti_constants.inc"
#undef BRAMBOLE_UTI_CONSTANT
    };
    // The fixed count of 130 makes adding or removing a constant fail here until the number is
    // updated.
    ASSERT_EQ(std::size(constants), 130u);
    for (const auto& [name, constant] : constants) {
        SCOPED_TRACE(name);
        const UTI& type = constant();
        // Each constant must be a registered type with both a description and a declaration.
        EXPECT_FALSE(type.isDynamic());
        EXPECT_TRUE(type.description().has_value()) << type.rawValue().toStdString();
        ASSERT_TRUE(type.declaration().has_value()) << type.rawValue().toStdString();
        // Every type is an item, and what it names as its parents are types the table knows too.
        EXPECT_TRUE(type.conforms(UTI::item()));
        // Every parent named in UTTypeConformsTo must itself be described and reachable by
        // conforms(), so the declarations and conformance agree.
        for (const QString& parent : type.declaration()->value(QStringLiteral("UTTypeConformsTo")).toStringList()) {
            EXPECT_TRUE(UTI(parent).description().has_value()) << parent.toStdString();
            EXPECT_TRUE(type.conforms(UTI(parent))) << parent.toStdString();
        }
    }
}
