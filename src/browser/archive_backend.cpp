/*
 * Keeps the process-wide archive backend in a replaceable slot. Its default, NoArchives, treats
 * nothing as an archive and refuses every listing and extraction; setting a backend replaces it,
 * and the getter returns whichever is current.
 */
#include "browser/archive_backend.h"

#include "platform/replaceable.h"

namespace {

class NoArchives final : public BrowserArchiveBackend {
public:
    bool isArchiveFilePackage(const QString&) const override { return false; }
    bool isTarCompressFilePackage(const QString&) const override { return false; }
    QString initialVolumeFile(const QString&) const override { return {}; }
    // Refusing returns false without ever calling `done`, as the interface requires.
    bool listArchive(const QString&, const QString&, std::function<void(ArchiveListing)>) override { return false; }
    bool extractEntries(const UncompressFileInfo&, std::function<void(const EntryExtraction&)>) override
    {
        return false;
    }
};

platform::Replaceable<BrowserArchiveBackend>& slot()
{
    static NoArchives none;
    static platform::Replaceable<BrowserArchiveBackend> backend(none);
    return backend;
}

}  // namespace

BrowserArchiveBackend& browserArchiveBackend()
{
    return slot().get();
}

void setBrowserArchiveBackend(BrowserArchiveBackend* backend)
{
    slot().replace(backend);
}
