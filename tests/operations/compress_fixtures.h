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
// A 16 MB file of random bytes under dir/big: at the ultra level, work enough to act on a job midway.
QString bigIncompressibleFile(const QString& dir);
// Starts the job, runs `midway` at the engine's first cancel check after it has compressed something (on
// the engine's thread, while the job cannot go on), and waits for the job's end; null when the job was
// refused.
std::shared_ptr<CompressResult> compressActingMidway(const CompressFileInfo& info, const std::function<void()>& midway);

}  // namespace opstest
