#pragma once

#include <QString>

#include <optional>

namespace platform {

// Where a file's comment lives. The default keeps it in the extended attribute
// "user.xdg.comment" (UTF-8), which file managers on this desktop read too.
class CommentStore {
public:
    virtual ~CommentStore() = default;

    // The comment of the item at the path; nothing when it has none or it cannot be read
    // (a missing item, a file system without user attributes).
    virtual std::optional<QString> readComment(const QString& path) = 0;

    // Sets the comment at once; an empty comment removes it. False with errorText (when given)
    // when the file system refuses.
    virtual bool writeComment(const QString& path, const QString& comment, QString* errorText) = 0;
};

CommentStore& commentStore();

// Installs a replacement (tests); nullptr restores the extended-attribute store. The caller keeps ownership.
void setCommentStore(CommentStore* replacement);

}  // namespace platform
