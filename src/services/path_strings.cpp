#include "services/path_strings.h"

#include "services/file_queries.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace {

// The user-perceived characters of a text as code-unit offsets: character k spans
// [bounds[k], bounds[k + 1]). Every cut the name rules make falls on one of these offsets, so slicing the
// QString by them never splits a character.
class Graphemes
{
public:
    explicit Graphemes(const QString& text) : m_text(text)
    {
        m_bounds.reserve(size_t(text.size()) + 1);
        m_bounds.push_back(0);
        if (isPlainAscii(text)) {
            // No combining marks, joiners or regional indicators: one code unit, one character.
            for (qsizetype i = 1; i <= text.size(); ++i)
                m_bounds.push_back(i);
            return;
        }
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        while (finder.toNextBoundary() != -1)
            m_bounds.push_back(finder.position());
    }

    qsizetype count() const { return qsizetype(m_bounds.size()) - 1; }
    qsizetype offset(qsizetype k) const { return m_bounds[size_t(k)]; }

    bool isChar(qsizetype k, QChar c) const
    {
        return offset(k + 1) - offset(k) == 1 && m_text.at(offset(k)) == c;
    }

    // Index of the last character that is exactly `c` among the first `end` characters, or -1.
    qsizetype lastIndexOf(QChar c, qsizetype end) const
    {
        for (qsizetype k = end - 1; k >= 0; --k)
            if (isChar(k, c))
                return k;
        return -1;
    }

    // The characters [from, to) as text.
    QString mid(qsizetype from, qsizetype to) const { return m_text.sliced(offset(from), offset(to) - offset(from)); }

private:
    static bool isPlainAscii(const QString& text)
    {
        for (QChar c : text)
            if (c.unicode() >= 0x7F || c.unicode() < 0x20)
                return false;
        return true;
    }

    const QString& m_text;
    std::vector<qsizetype> m_bounds;
};

const QChar kDot(u'.');
const QChar kSlash(u'/');

// Last and second suffix of a text: the last suffix is the text after the last dot (empty when that dot
// ends the text); the second suffix is the text after the last dot before it (empty when there is none or
// it ends that part). Both empty without a dot.
struct Suffixes
{
    QString strLastSuffix;
    QString strSecondSuffix;
};

Suffixes getExtensionNoDot(const QString& strText)
{
    const Graphemes g(strText);
    Suffixes s;
    const qsizetype lastDot = g.lastIndexOf(kDot, g.count());
    if (lastDot < 0)
        return s;
    s.strLastSuffix = g.mid(lastDot + 1, g.count());
    const qsizetype secondDot = g.lastIndexOf(kDot, lastDot);
    if (secondDot >= 0)
        s.strSecondSuffix = g.mid(secondDot + 1, lastDot);
    return s;
}

bool isTar(const QString& suffix)
{
    return suffix.compare(QLatin1String("tar"), Qt::CaseInsensitive) == 0;
}

struct SplitName
{
    QString extension;  // without its dot
    QString name;
};

// The split rule: a "tar" second suffix joins the last one; a numeric last suffix behind another suffix is a
// volume number, dropped before the rule runs once more on the rest.
SplitName getFileInfo(const QString& strText)
{
    Suffixes s = getExtensionNoDot(strText);
    if (s.strLastSuffix.isEmpty())
        return {QString(), strText};

    QString head = strText;
    if (!s.strSecondSuffix.isEmpty() && globalIsOnlyNumber(s.strLastSuffix)) {
        head = getNameNoLastSuffix(strText);
        s = getExtensionNoDot(head);
    }
    SplitName r;
    r.extension = isTar(s.strSecondSuffix) ? s.strSecondSuffix + kDot + s.strLastSuffix : s.strLastSuffix;
    // The name is what stands before the dot that opens the extension.
    r.name = head.first(head.size() - r.extension.size() - 1);
    return r;
}

bool everyCharacterNumberOrDot(const QString& text)
{
    const Graphemes g(text);
    for (qsizetype k = 0; k < g.count(); ++k) {
        if (g.isChar(k, kDot))
            continue;
        if (!isNumberCharacter(QStringView(text).sliced(g.offset(k), g.offset(k + 1) - g.offset(k))))
            return false;
    }
    return true;
}

bool hasKindExtension(const QString& path, QLatin1String extension)
{
    const QString ext = fileExtension(path);
    return !ext.isEmpty() && globalIsLocalFilePath(path) && ext.compare(extension, Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c, bool lineFeed)
{
    if (lineFeed)
        return c.isSpace();
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

}  // namespace

QString fileExtension(const QString& text)
{
    const QString ext = getFileInfo(text).extension;
    return ext.isEmpty() ? QString() : kDot + ext;
}

QString fileExtensionNoDot(const QString& text)
{
    return getFileInfo(text).extension;
}

QString nameNoExtension(const QString& text)
{
    return getFileInfo(text).name;
}

QString lastExtension(const QString& text)
{
    const Graphemes g(text);
    const qsizetype dot = g.lastIndexOf(kDot, g.count());
    return dot < 0 ? QString() : g.mid(dot, g.count());
}

QString lastExtensionNoDot(const QString& text)
{
    const Graphemes g(text);
    const qsizetype dot = g.lastIndexOf(kDot, g.count());
    return dot < 0 ? QString() : g.mid(dot + 1, g.count());
}

QString getNameNoLastSuffix(const QString& strText)
{
    const Graphemes g(strText);
    const qsizetype dot = g.lastIndexOf(kDot, g.count());
    return dot < 0 ? QString() : g.mid(0, dot);
}

QString nameNoLastExtension(const QString& text)
{
    // Unlike the split rule's cut, a text without a dot is its own name here.
    return lastExtension(text).isEmpty() ? text : getNameNoLastSuffix(text);
}

bool isNumberExtension(const QString& text)
{
    return everyCharacterNumberOrDot(text);
}

bool isPDFFile(const QString& path) { return hasKindExtension(path, QLatin1String(".pdf")); }
bool isGIFFile(const QString& path) { return hasKindExtension(path, QLatin1String(".gif")); }
bool isWebPFile(const QString& path) { return hasKindExtension(path, QLatin1String(".webp")); }
bool isIcnsFile(const QString& path) { return hasKindExtension(path, QLatin1String(".icns")); }

QString removeHeadAndTailSpace(const QString& text, bool lineFeed)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from), lineFeed))
        ++from;
    while (to > from && isBlank(text.at(to - 1), lineFeed))
        --to;
    return text.sliced(from, to - from);
}

QString removeAllSpace(const QString& text, bool lineFeed)
{
    QString r = lineFeed ? removeHeadAndTailSpace(text, true) : text;
    r.remove(QChar(u' '));
    return r;
}

QString truncated(const QString& text, int limit, TruncationPosition position, const QString& leader)
{
    const Graphemes g(text);
    const qsizetype count = g.count();
    if (count <= limit)
        return text;
    const qsizetype keep = std::max(limit, 0);
    switch (position) {
    case TruncationPosition::head:
        return leader + g.mid(count - keep, count);
    case TruncationPosition::tail:
        return g.mid(0, keep) + leader;
    case TruncationPosition::middle:
        break;
    }
    const qsizetype room = std::max<qsizetype>(limit - Graphemes(leader).count(), 0);
    const qsizetype front = (room + 1) / 2;
    const qsizetype back = room / 2;
    return g.mid(0, front) + leader + g.mid(count - back, count);
}

bool globalIsNeedRestoreDefaultText(const QString& text)
{
    return text.isEmpty() || text == fileExtension(text);
}

void appendPathComponent(QString& text, const QString& component)
{
    if (component.isEmpty())
        return;
    if (text.isEmpty()) {
        text = component.startsWith(kSlash) ? component : kSlash + component;
        return;
    }
    if (!text.endsWith(kSlash))
        text += kSlash;
    text += component;
}

QString pathByAppendingComponent(QString text, const QString& component)
{
    appendPathComponent(text, component);
    return text;
}

void removeLastPathSeparator(QString& text)
{
    if (text.size() > 1 && text.endsWith(kSlash))
        text.chop(1);
}

QString globalGetParentDirectoryPath(const QString& path)
{
    QStringView rest(path);
    if (rest.endsWith(kSlash))
        rest.chop(1);
    const qsizetype slash = rest.lastIndexOf(kSlash);
    return slash < 0 ? QString() : rest.first(slash + 1).toString();
}

QString globalRemoveRootDirectory(const QString& path)
{
    if (path == QLatin1String("/"))
        return path;
    const qsizetype slash = path.indexOf(kSlash);
    return slash < 0 ? path : path.sliced(slash + 1);
}

QString globalGetNameOfFilePath(const QString& path)
{
    if (path == QLatin1String("/"))
        return path;
    QStringView rest(path);
    if (rest.endsWith(kSlash))
        rest.chop(1);
    return rest.sliced(rest.lastIndexOf(kSlash) + 1).toString();
}

void globalGetDirectoryLevel(const QString& path, QStringList& components)
{
    components.clear();
    if (path.isEmpty())
        return;
    if (path == QLatin1String("/")) {
        components.append(path);
        return;
    }
    QStringView rest(path);
    if (rest.endsWith(kSlash))
        rest.chop(1);
    while (true) {
        const qsizetype slash = rest.lastIndexOf(kSlash);
        if (slash < 0) {
            if (!rest.isEmpty())
                components.prepend(rest.toString());
            break;
        }
        components.prepend(rest.sliced(slash + 1).toString());
        if (slash == 0)
            break;
        rest = rest.first(slash);
    }
    if (!components.isEmpty() && components.first() == QLatin1String("."))
        components.removeFirst();
}
