#pragma once

#include "model/operation_requests.h"

#include <QString>
#include <QStringList>

// Small helpers of the operations tests: scratch folders and files made at test time.
namespace opstest {

// A new empty folder under the test's private root.
QString scratchDir(const char* hint = "ops");
// Creates a file (and its missing folders) with the given content; returns its path.
QString writeFile(const QString& path, const QByteArray& content = "x");
// The names in a folder, sorted; hidden ones included.
QStringList namesIn(const QString& folder);
// A file's bytes, or "<missing>" when it cannot be read.
QByteArray contentOf(const QString& path);
// Runs the reference 7z command with the arguments; its exit status.
int reference7z(const QStringList& args);
// The entry paths of an archive as the reference 7z command lists them (-slt), sorted; `password`
// is passed when not empty.
QStringList referenceEntries(const QString& archive, const QString& password = QString());

// An extract request of the archive into the destination, without notices.
UncompressFileInfo extractRequest(const QString& archive, const QString& destination);

}  // namespace opstest
