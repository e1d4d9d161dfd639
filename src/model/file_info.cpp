#include "model/file_info.h"

#include "model/number_characters.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace {

// The user-perceived characters of a text. Names are searched and counted by these, never by
// code units, so a dot carrying a combining mark is not a dot.
std::vector<QStringView> graphemes(const QString& text)
{
    std::vector<QStringView> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            out.push_back(QStringView(text).mid(start, end - start));
        start = end;
    }
    return out;
}

}  // namespace

bool FileInfo::isDirectory() const
{
    return m_iType == OperateFileType::LocalDirectory || m_iType == OperateFileType::ArchiveSubDir;
}

bool FileInfo::isArchiveFile() const
{
    return m_iType == OperateFileType::LocalArchiveFile;
}

bool FileInfo::isArchiveVolumeFile() const
{
    if (!isArchiveFile())
        return false;
    // The last extension is everything after the last dot of the whole path, so a dot in a
    // folder name yields a text with a "/" in it, which is never numeric.
    const auto chars = graphemes(m_strFilePath);
    auto dot = chars.end();
    for (auto it = chars.begin(); it != chars.end(); ++it) {
        if (*it == u".")
            dot = it;
    }
    if (dot == chars.end())
        return false;
    const qsizetype from = dot->data() - m_strFilePath.constData() + 1;
    return isVolumeNumber(m_strFilePath.sliced(from));
}
