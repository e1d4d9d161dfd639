/*
 * Compresses the input into an lzip file by driving lzlib's streaming encoder in a loop. Each
 * round feeds at most 64 KiB of input, never more than the encoder has room for, then drains the
 * compressed output into the sink, then publishes progress and checks the cancel flag. At the end
 * of the input it calls finish. A member that ends without the stream ending is followed by a new
 * member. encoderFailed turns every lzlib failure into a message and the environment result.
 */
#include "lunzip/encoder.h"

#include "engine/zip_engine.h"
#include "lunzip/file_result.h"

#include <lzlib.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBufferSize = 65536;
// The largest member lzlib writes (2 PiB); a larger input continues in a further member.
constexpr unsigned long long kMemberSizeLimit = 0x0008000000000000ULL;

struct EncoderDeleter { void operator()(LZ_Encoder* e) const { LZ_compress_close(e); } };

int encoderFailed(LZ_Encoder* encoder, const Reporter& reporter)
{
    // A null encoder means the open could not even allocate one, so it is reported as lack of
    // memory.
    const LZ_Errno e = encoder ? LZ_compress_errno(encoder) : LZ_mem_error;
    if (e == LZ_mem_error)
        reporter.Pp_show_msg("Not enough memory.");
    else if (e == LZ_bad_argument)  // a "-m" or "-s" that could not be read counts as 0
        reporter.tool("internal error: invalid argument to encoder.");
    else
        reporter.tool(std::string("internal error: ") + LZ_strerror(e) + ".");
    return kFileEnvironment;
}

}  // namespace

int compress(InputStream& input, const EncodeSettings& settings, DataSink& sink, const Reporter& reporter,
             EncodeSizes& sizes)
{
    sizes = {};
    std::unique_ptr<LZ_Encoder, EncoderDeleter> encoder(
        LZ_compress_open(settings.dictionarySize, settings.matchLength, kMemberSizeLimit));
    // The open can return an encoder that already holds an error, so its errno is checked as well
    // as the pointer.
    if (!encoder || LZ_compress_errno(encoder.get()) != LZ_ok)
        return encoderFailed(encoder.get(), reporter);
    LZ_Encoder* const lz = encoder.get();
    const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[kBufferSize]);
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[kBufferSize]);
    bool inputEnded = false;
    while (true) {
        const int room = LZ_compress_write_size(lz);
        // After finish, no more input is written; the later rounds only drain output until the
        // stream is finished.
        if (room > 0 && !inputEnded) {
            const std::size_t want = std::min<std::size_t>(std::size_t(room), kBufferSize);
            // The offset is the count of bytes consumed so far. readSomeAt takes what one read
            // brings, so that a pipe's writer waiting for output is not held up.
            const ssize_t n = input.readSomeAt(in.get(), want, sizes.in);
            if (n < 0)
                return ioFailed(reporter, "Read error");
            if (n == 0) {
                LZ_compress_finish(lz);
                inputEnded = true;
            } else {
                // lzlib takes what write_size allowed whole.
                if (LZ_compress_write(lz, in.get(), int(n)) != int(n))
                    return encoderFailed(lz, reporter);
                sizes.in += std::uint64_t(n);
                // The encoder holds these bytes now and compress never reads back, so the kept
                // copy may go.
                input.release(sizes.in);
            }
        }
        // Output is drained every round, whether or not input was fed this round.
        const int rd = LZ_compress_read(lz, out.get(), int(kBufferSize));
        if (rd < 0)
            return encoderFailed(lz, reporter);
        if (rd > 0) {
            if (!sink.write(out.get(), std::size_t(rd)))
                return ioFailed(reporter, "Can't write output file");
            sizes.out += std::uint64_t(rd);
        }
        g_sZipResult.dwCompletedSize.store(sizes.in, std::memory_order_relaxed);
        if (ZipIsNeedCancelProcess())
            return userCancel();
        // A member ends either with the whole stream or at kMemberSizeLimit; only the second case
        // needs a restarted member.
        if (LZ_compress_member_finished(lz) == 1) {
            if (LZ_compress_finished(lz) == 1)
                return kFileOk;
            if (LZ_compress_restart_member(lz, kMemberSizeLimit) < 0)
                return encoderFailed(lz, reporter);
        }
    }
}
