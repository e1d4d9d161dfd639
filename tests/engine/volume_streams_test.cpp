// The streams over a set's further volumes keep few descriptors open: a volume whose descriptor was
// closed is opened again by its path when it is read, and only while the path still names the very
// file first opened; a process out of descriptors gets the idle ones of volumes back.

#include "engine/plugin/volume_streams.h"
#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace brambole::plugin;

namespace {

struct Volumes {
    std::vector<fs::path> paths;
    std::vector<ComPtr<VolumeInStream>> streams;
};

// `count` volumes in `dir`, each holding "volume N", each opened.
Volumes openVolumes(const fs::path& dir, int count)
{
    Volumes volumes;
    for (int i = 0; i < count; ++i) {
        const fs::path path = dir / ("v." + std::to_string(i));
        brambole::test::writeFile(path, "volume " + std::to_string(i));
        int err = 0;
        volumes.paths.push_back(path);
        volumes.streams.push_back(VolumeInStream::open(path.string(), err));
        EXPECT_TRUE(volumes.streams.back()) << path << ": " << err;
    }
    return volumes;
}

// The whole volume read from its start; "" with `status` set when a read fails.
std::string readVolume(VolumeInStream& stream, HRESULT& status)
{
    std::string text;
    status = stream.Seek(0, kSeekSet, nullptr);
    char buffer[64];
    for (UInt32 got = 1; status == S_OK && got > 0;) {
        status = stream.Read(buffer, sizeof buffer, &got);
        text.append(buffer, status == S_OK ? got : 0);
    }
    return status == S_OK ? text : std::string();
}

struct BoundScope {
    explicit BoundScope(size_t bound) { setVolumeDescriptorBound(bound); }
    ~BoundScope() { setVolumeDescriptorBound(0); }
};

}  // namespace

// Twelve volumes, three descriptors at most: each is read whole, again and again, in turn. Then one is
// replaced by another file (renamed over it), one rewritten in place with its times put back, one made
// longer, one replaced by a FIFO, one removed: each fails its next read, named with the reason; the
// others read on.
TEST(VolumeStreams, AClosedVolumeIsOpenedAgainOnlyWhileItIsTheSameFile)
{
    const fs::path dir = brambole::test::makeScratchDir("volume-streams");
    const BoundScope bound(3);
    Volumes volumes = openVolumes(dir, 12);
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < volumes.streams.size(); ++i) {
            HRESULT status = S_OK;
            EXPECT_EQ(readVolume(*volumes.streams[i], status), "volume " + std::to_string(i));
            EXPECT_LE(openVolumeDescriptors(), 3u);
        }
    UInt64 size = 0;
    ASSERT_EQ(volumes.streams[0]->GetSize(&size), S_OK);
    EXPECT_EQ(size, 8u);

    const auto quoted = [](const fs::path& path) { return brambole::test::shellQuote(path.string()); };
    const std::string changed = "The file was changed after the archive was opened";
    const struct {
        size_t volume;
        std::string change;
        std::string reason;
    } changes[] = {
        {0, "printf 'volume X' > " + quoted(dir / "new") + " && mv " + quoted(dir / "new") + " " + quoted(dir / "v.0"),
         changed},
        {1, "touch -r " + quoted(dir / "v.1") + " " + quoted(dir / "t") + " && printf 'volume Y' > " + quoted(dir / "v.1") +
                " && touch -r " + quoted(dir / "t") + " " + quoted(dir / "v.1"),
         changed},
        {2, "printf more >> " + quoted(dir / "v.2"), changed},
        // Never opened, so never waited on.
        {3, "rm " + quoted(dir / "v.3") + " && mkfifo " + quoted(dir / "v.3"), changed},
        {8, "rm " + quoted(dir / "v.8"), "No such file or directory"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        // Read others first, so that this one's descriptor is among those closed.
        for (size_t i = 4; i < 8; ++i) {
            HRESULT status = S_OK;
            readVolume(*volumes.streams[i], status);
        }
        ASSERT_EQ(brambole::test::runCommand(c.change), 0);
        forgetVolumeFailure();
        HRESULT status = S_OK;
        EXPECT_EQ(readVolume(*volumes.streams[c.volume], status), "");
        EXPECT_NE(status, S_OK);
        const VolumeFailure failure = volumeFailure();
        EXPECT_EQ(failure.path, volumes.paths[c.volume].string());
        EXPECT_EQ(failure.reason, c.reason);
    }
    HRESULT status = S_OK;
    EXPECT_EQ(readVolume(*volumes.streams[11], status), "volume 11");
    volumes.streams.clear();
    EXPECT_EQ(openVolumeDescriptors(), 0u);
}

// With every descriptor of the process taken, a new volume still opens, and an old one is still read:
// the idle descriptors of other volumes are given back for them.
TEST(VolumeStreams, AProcessOutOfDescriptorsGetsTheIdleOnesOfVolumesBack)
{
    const fs::path dir = brambole::test::makeScratchDir("volume-descriptors");
    const BoundScope bound(1000);
    Volumes volumes = openVolumes(dir, 10);
    EXPECT_EQ(openVolumeDescriptors(), 10u);
    brambole::test::writeFile(dir / "late", "the late volume");

    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit tight = before;
    tight.rlim_cur = std::min<rlim_t>(before.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    const int why = errno;

    int err = 0;
    ComPtr<VolumeInStream> late = VolumeInStream::open((dir / "late").string(), err);
    HRESULT lateStatus = E_FAIL;
    const std::string lateText = late ? readVolume(*late, lateStatus) : std::string();
    // The volume whose descriptor went first, read again while no descriptor is free.
    HRESULT firstStatus = E_FAIL;
    const std::string firstText = readVolume(*volumes.streams[0], firstStatus);

    for (int fd : taken)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(why, EMFILE);
    ASSERT_TRUE(late) << err;
    EXPECT_EQ(lateText, "the late volume");
    EXPECT_EQ(firstText, "volume 0");
}
