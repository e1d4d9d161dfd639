#pragma once

#include "browser/archive_backend.h"

// The archive pane's backend on the operations manager: archive kinds and volume sets from its rules,
// listings as its list jobs (under the "msg.loading" sheet, with the password prompt), the tree filled
// by its list handler on the engine worker.
class OperationsArchiveBackend final : public BrowserArchiveBackend {
public:
    bool isArchiveFilePackage(const QString& strFilePath) const override;
    bool isTarCompressFilePackage(const QString& strFilePath) const override;
    QString initialVolumeFile(const QString& strFilePath) const override;
    bool listArchive(const QString& strArchivePath, const QString& strSheetTitle,
                     std::function<void(ArchiveListing)> done) override;
    bool extractEntries(const UncompressFileInfo& request,
                        std::function<void(const EntryExtraction& outcome)> done) override;
    void archiveLeft() override;
};
