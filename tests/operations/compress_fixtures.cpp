#include "compress_fixtures.h"

#include "engine/zip_engine.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "services/path_strings.h"
#include "support/act_at_check.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace opstest {

CompressFileInfo compressRequest(const QStringList& sources, CompressFormat format, const QString& storePath,
                                 const QString& name)
{
    CompressFileInfo info;
    info.sSourcePaths = sources;
    info.iFormat = format;
    info.iStoreWay = SaveWay::custom;
    info.strStorePath = storePath;
    info.strStoreName = name.isEmpty() ? QStringLiteral("Archive") + fileExtension(format) : name;
    return info;
}

QString bigIncompressibleFile(const QString& dir)
{
    QByteArray bytes(16 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return writeFile(dir + "/big/random.bin", bytes);
}

std::shared_ptr<CompressResult> compressActingMidway(const CompressFileInfo& info, const std::function<void()>& midway)
{
    // At the engine's own check, on its thread, once it has compressed something (the total is known
    // then, so it is no longer scanning the sources): the job cannot end before `midway` has run.
    brambole::test::ActAtCheck acting(
        [] { return g_sZipResult.dwTotalSize.load() > 0 && g_sZipResult.dwCompletedSize.load() > 0; }, midway);
    auto result = std::make_shared<std::shared_ptr<CompressResult>>();
    if (!ZipManager::share().executeCompressOperate(info, [result](auto r) { *result = r; }))
        return nullptr;
    EXPECT_TRUE(waitUntil([&] { return *result && !ZipManager::share().isWork(); }, 120000));
    EXPECT_TRUE(acting.fired());
    return *result;
}

}  // namespace opstest
