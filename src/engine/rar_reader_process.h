#pragma once

// The child process in which libarchive reads RAR items (rar_items.h), and the pipe between it and
// the engine.
//
// libarchive's RAR reader takes what a damaged or hostile stream asks for: a 125-byte archive can
// have it allocate and fill a gigabyte for a 4-byte item. So it reads in a child process whose
// address space and processor time are bounded by what the archive can hold; the child sends what
// it reads through a pipe, and the engine checks and writes it as before. A reader that goes past
// its bounds fails its items (with libarchive's words when an allocation was refused); it can take
// neither the engine's memory nor its time.

#include "engine/plugin/plugin_types.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brambole::engine {

// What the child sends: a fixed head, then `length` bytes.
enum class ReaderMessage : uint8_t {
    Start,   // a wanted item: `number` its index, `offset` 1 for a link; the bytes are its name key
    Data,    // the item's data at `offset`
    End,     // the item's end: `number` its result; the bytes are libarchive's reason
    Passed,  // a header of an item that is not wanted
    Finish,  // no more headers: `number` the result of what was not reached, the bytes its reason
};

struct ReaderMessageHead {
    ReaderMessage type = ReaderMessage::Passed;
    uint32_t number = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// The child's side of the pipe: a message that cannot be sent ends the child (the parent is gone).
void sendReaderMessage(int fd, ReaderMessage type, uint32_t number, uint64_t offset, const void* data, size_t size);
void sendReaderMessage(int fd, ReaderMessage type, uint32_t number = 0, std::string_view text = {});

// The reader process, seen from the engine: killed and reaped when the run ends early (cancel, a
// write error).
class ReaderProcess {
public:
    ReaderProcess() = default;
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Starts the child for an archive whose files and the sizes its items claim add up to `held`
    // bytes: it bounds its address space and processor time by that, runs `read` with the pipe's
    // write end, and ends. The child inherits the calling thread's locale. False when it could not
    // be started.
    bool start(uint64_t held, const std::function<void(int out)>& read);
    // Waits for the child's next message, calling `idle` about five times a second meanwhile (a
    // cancel check); a failure status of `idle` is returned.
    HRESULT waitReadable(const std::function<HRESULT()>& idle);
    // The next message; false at the pipe's end (the child ended).
    bool receive(ReaderMessageHead& head, std::string& bytes);
    // Why a child that ended without its last message stopped, once it ended.
    std::string stoppedReason();

private:
    // Its exit status, once it ended.
    int reap();

    pid_t m_pid = -1;
    int m_in = -1;
};

}  // namespace brambole::engine
