#pragma once

#include "model/compress_format.h"
#include "model/operation_results.h"
#include "model/operation_requests.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Requests and sources of the compress job tests.
namespace opstest {

// A request for one archive of the sources in a custom folder; the name defaults to "Archive" and the
// format's extension.
CompressFileInfo compressRequest(const QStringList& sources, CompressFormat format, const QString& storePath,
                                 const QString& name = QString());
// A 16 MB file of random bytes under dir/big: slow enough at the ultra level to act on a job midway.
QString bigIncompressibleFile(const QString& dir);
// Starts the job, runs `midway` on the GUI thread once the engine has written something, and waits for
// the job's end; null when the job was refused.
std::shared_ptr<CompressResult> compressActingMidway(const CompressFileInfo& info, const std::function<void()>& midway);

}  // namespace opstest
