/*
 * Calls Read repeatedly until the whole buffer is filled.
 */
#include "engine/stream_reads.h"

namespace brambole::engine {

bool readExactly(IInStream* stream, unsigned char* data, size_t size)
{
    size_t filled = 0;
    while (filled < size) {
        UInt32 got = 0;
        // Zero bytes read means the stream has ended; without this check the loop would never
        // finish.
        if (stream->Read(data + filled, static_cast<UInt32>(size - filled), &got) != S_OK || got == 0)
            return false;
        filled += got;
    }
    return true;
}

}  // namespace brambole::engine
