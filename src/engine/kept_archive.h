#pragma once

// The archive the last command opened, kept open for the next command on the same archive.
//
// Opening a large archive means reading its whole directory through the plug-in (a zip of 200,000
// entries takes about half a second), and a browser that previews one entry after another would pay
// that for every entry. So a command that read an archive may leave it open, with its whole chain (inner
// levels, further volumes, the password its headers needed), and the next command that opens the same
// file the same way takes it as it is. One archive at most is kept: opening another releases it first.
//
// A kept archive is taken only while every one of its files is the file it was (device, inode, size,
// modification and change time) and the command opens it with the same types, excluded formats,
// handler properties and entry-name hooks; an archive whose headers asked for a password is taken only
// by a command that gives the same password. A file changed within the last moments before it was
// opened is not kept: a second change in the same tick of the file system's clock would leave every
// one of those stamps as it was.
//
// Keeping is off unless the process turns it on (a command-line run opens one archive and ends). The
// archive kept is released by ZipReleaseKeptArchive, when keeping is turned off, before any command
// that writes archives, and after it has rested unused for a while. Whoever lets it go, it is closed on
// the engine's release thread, and no command opens an archive before it is closed.

#include "engine/open_chain.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace brambole::engine {

struct KeptRecord;

// A command's opening of one archive file: the kept archive where it may be taken, else a fresh open.
class ArchiveOpening {
public:
    ArchiveOpening();
    ~ArchiveOpening();
    ArchiveOpening(const ArchiveOpening&) = delete;
    ArchiveOpening& operator=(const ArchiveOpening&) = delete;

    // As ArchiveLink::open. `passwordDefined` and `password` are the command's own (-p), against which
    // a kept archive whose headers needed a password is matched.
    HRESULT open(const std::string& path, const OpenOptions& options, OpenCallback& callback, bool passwordDefined,
                 const std::wstring& password);
    // "-si": never kept.
    HRESULT openStandardInput(const OpenOptions& options);

    ArchiveLink& link();
    const ArchiveLink& link() const;
    // Whether the chain came from the command before.
    bool reused() const { return m_reused; }

    // Whether the command read the archive the way a sound archive is read (a break by the user or by
    // a listing hook included), so that it may be kept for the next command. Until said, it is not.
    void mayKeep(bool may) { m_mayKeep = may; }

private:
    std::unique_ptr<KeptRecord> m_record;
    bool m_reused = false;
    bool m_mayKeep = false;
    uint64_t m_generation = 0;
};

// The process's rule (ZipSetKeepArchivesOpen): whether archives are kept at all.
bool keepingArchives();
// Lets the kept archive go: it is closed on the release thread (ZipReleaseInBackground), and the caller
// goes on at once. A command using it meanwhile does not keep it.
void releaseKeptArchive();
// Waits until every archive let go of is closed; with `jobsToo`, until the application's releases
// handed over before are done as well. Never from the release thread itself.
void awaitReleases(bool jobsToo);
// Whether an archive is kept now, and how many times one was taken again (tests).
bool hasKeptArchive();
uint64_t keptArchiveReuses();

// Tests: how long a file must have stood unchanged before it is opened for it to be kept, and how long
// an unused archive stays kept. A negative value restores the default.
void setKeptArchiveTimes(std::chrono::milliseconds settled, std::chrono::milliseconds idle);

}  // namespace brambole::engine
