#pragma once

// Streams over the further volumes of a set (name.7z.002 on, a split zip's .z01 on, a RAR set's later
// parts). The plug-in asks for a stream of every volume as it opens the set and holds them all while
// the archive is open, and a set may have thousands of volumes where a process may hold 1,024
// descriptors (fewer in the window, which has its own files open). So a volume's descriptor stays
// open only while it is read or among the volumes read last; one closed is opened again by its path
// when it is read next. What is opened again must be the very file first opened (device, inode,
// size and times), or the read fails and says why: a part replaced or rewritten meanwhile is never
// read as if it were the part the archive was opened with.

#include "engine/plugin/com_object.h"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>

namespace brambole::plugin {

// The reasons of this module's own, as errno values beside the system's: the path names no regular
// file, and the file found at the path is no longer the one first opened there.
inline constexpr int kVolumeNotRegular = EINVAL;
inline constexpr int kVolumeChanged = ESTALE;
// The words for a reason, as the command tells them ("Permission denied").
std::string volumeErrorText(int err);

class VolumeInStream final : public ComObject<IInStream, IStreamGetSize> {
public:
    // Opens the volume at path, a regular file, and notes which file it is. On failure returns an empty
    // pointer and sets err (ENOENT: nothing is there; EISDIR: a folder is; kVolumeNotRegular; the
    // system's reason).
    static ComPtr<VolumeInStream> open(const std::string& path, int& err);

    HRESULT Read(void* data, UInt32 size, UInt32* processed) override;
    HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) override;
    // The size the volume had when it was opened, which a read checks it still has.
    HRESULT GetSize(UInt64* size) override;

    ~VolumeInStream() override;

    struct File;

private:
    explicit VolumeInStream(std::unique_ptr<File> file);
    template <class T, class... Args>
    friend ComPtr<T> makeComObject(Args&&...);

    std::unique_ptr<File> m_file;
    UInt64 m_position = 0;
};

// How many volume descriptors stay open when no read needs them; 0 restores the default (tests).
void setVolumeDescriptorBound(size_t bound);
// How many volume descriptors are open now (tests).
size_t openVolumeDescriptors();

// The first volume of the running command that is there but could not be opened or read, with the
// reason in words; empty path when none. A command forgets it when it begins.
struct VolumeFailure {
    std::string path;
    std::string reason;
};
void noteVolumeFailure(const std::string& path, int err);
VolumeFailure volumeFailure();
void forgetVolumeFailure();

}  // namespace brambole::plugin
