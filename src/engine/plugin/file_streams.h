#pragma once

// File streams handed to the plug-in. Each owns its file descriptor. The plug-in calls a stream from
// one thread at a time (never concurrently), but not always from the thread that made it.

#include "engine/plugin/com_object.h"

#include <string>

namespace brambole::plugin {

// A regular file read at its own position (pread), seekable, with its size.
class InFileStream final : public ComObject<IInStream, IStreamGetSize> {
public:
    // Opens path read-only. On failure returns an empty pointer and sets err to the errno value.
    static ComPtr<InFileStream> open(const std::string& path, int& err);
    // Opens path read-only when it is a regular file, the one kind an archive or a volume can be:
    // a FIFO, a socket or a device is refused at once (EINVAL), before an open or a read of it
    // could wait for ever.
    static ComPtr<InFileStream> openRegular(const std::string& path, int& err);
    // Takes ownership of an open descriptor.
    static ComPtr<InFileStream> adopt(int fd);

    HRESULT Read(void* data, UInt32 size, UInt32* processed) override;
    HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) override;
    HRESULT GetSize(UInt64* size) override;

    int fd() const { return m_fd; }
    ~InFileStream() override;

private:
    explicit InFileStream(int fd) : m_fd(fd) {}
    template <class T, class... Args>
    friend ComPtr<T> makeComObject(Args&&...);

    int m_fd;
    UInt64 m_position = 0;
};

// A file written at its own position, seekable and resizable: the 7z writer seeks back to offset 0
// at the end to write its start header.
class OutFileStream final : public ComObject<IOutStream> {
public:
    // Takes ownership of a descriptor opened for writing.
    static ComPtr<OutFileStream> adopt(int fd);

    HRESULT Write(const void* data, UInt32 size, UInt32* processed) override;
    HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) override;
    HRESULT SetSize(UInt64 newSize) override;

    int fd() const { return m_fd; }
    // Bytes written so far, whatever the position.
    UInt64 written() const { return m_written; }
    // Closes the descriptor now; false (with errno) when close reports a failure.
    bool close();
    ~OutFileStream() override;

private:
    explicit OutFileStream(int fd) : m_fd(fd) {}
    template <class T, class... Args>
    friend ComPtr<T> makeComObject(Args&&...);

    int m_fd;
    UInt64 m_position = 0;
    UInt64 m_written = 0;
};

// New position for a seek from a base, rejecting negative and overflowing results.
HRESULT seekPosition(UInt64 current, UInt64 end, Int64 offset, UInt32 origin, UInt64& result);

}  // namespace brambole::plugin
