/*
 * Keeps a file's comment in its "user.xdg.comment" extended attribute as UTF-8, reached through
 * commentStore(), which gives the extended-attribute store until setCommentStore installs another.
 * A read sizes the value first and then fetches it. A write sets, removes or refuses the comment
 * and reports the errno text.
 */
#include "platform/comment_store.h"

#include "platform/replaceable.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace platform {
namespace {

constexpr char kCommentAttribute[] = "user.xdg.comment";
// Comments are short notes; a larger attribute is not one of ours and is not read.
constexpr ssize_t kMaxCommentBytes = 64 * 1024;

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

class XattrCommentStore final : public CommentStore {
public:
    std::optional<QString> readComment(const QString& path) override
    {
        if (path.isEmpty())
            return std::nullopt;
        const QByteArray native = QFile::encodeName(path);
        // The first getxattr asks only for the size and the second fills a buffer of that size;
        // after three such rounds the read gives up.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const ssize_t size = ::getxattr(native.constData(), kCommentAttribute, nullptr, 0);
            // A missing attribute, or one over 64 KiB, reads as no comment before any buffer is
            // made.
            if (size < 0 || size > kMaxCommentBytes)
                return std::nullopt;
            QByteArray value(size, Qt::Uninitialized);
            const ssize_t got = ::getxattr(native.constData(), kCommentAttribute, value.data(), value.size());
            if (got >= 0) {
                value.truncate(got);
                return QString::fromUtf8(value);
            }
            if (errno != ERANGE)  // ERANGE: the comment grew between the two calls; ask again
                return std::nullopt;
        }
        return std::nullopt;
    }

    bool writeComment(const QString& path, const QString& comment, QString* errorText) override
    {
        const QByteArray native = QFile::encodeName(path);
        // An empty path sets ENOENT only so that the shared error text below has a reason to name.
        if (path.isEmpty()) {
            errno = ENOENT;
        } else if (comment.isEmpty()) {
            // An attribute that is already absent (ENODATA) counts as removed.
            if (::removexattr(native.constData(), kCommentAttribute) == 0 || errno == ENODATA)
                return true;
        } else {
            const QByteArray value = comment.toUtf8();
            if (value.size() <= kMaxCommentBytes
                && ::setxattr(native.constData(), kCommentAttribute, value.constData(), value.size(), 0) == 0)
                return true;
            // setxattr was never called for an oversized value, so errno is set here for the
            // message.
            if (value.size() > kMaxCommentBytes)
                errno = E2BIG;
        }
        if (errorText)
            *errorText = QStringLiteral("Cannot set the comment of %1: %2").arg(path, errnoText());
        return false;
    }
};

XattrCommentStore g_xattrStore;
Replaceable<CommentStore> g_store{g_xattrStore};

}  // namespace

CommentStore& commentStore()
{
    return g_store.get();
}

void setCommentStore(CommentStore* replacement)
{
    g_store.replace(replacement);
}

}  // namespace platform
