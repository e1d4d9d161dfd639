#pragma once

#include "lunzip/data_sink.h"

#include <string>
#include <sys/stat.h>

// The output file under construction (decoded or compressed): a temporary file in the output's folder
// that becomes the output only through commit(). Until then nothing of the output's name exists or is
// touched; the destructor removes the temporary file of an output that was not committed (failure,
// cancel).
class OutputFile final : public DataSink
{
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override { discard(); }

    // Creates the temporary file (mode 0600) in `dir`. False with errno set.
    bool create(const std::string& dir);
    bool write(const std::uint8_t* data, std::size_t size) override;

    enum class Commit { done, exists, closeFailed, renameFailed };
    // Copies the input's owner, group, mode and times onto the file (without set-user-ID, set-group-ID and
    // sticky bits when the owner cannot be set; `attributesCopied` false when any of it failed), closes it
    // and renames it to `path`. Without `replace` an existing `path` is left alone (exists). On
    // `closeFailed` and `renameFailed`, errno is set. The temporary file is gone afterwards either way.
    Commit commit(const std::string& path, const struct stat& input, bool replace, bool& attributesCopied);

    // Removes the temporary file; false when it is still there.
    bool discard();

private:
    std::string m_tempPath;
    int m_fd = -1;
};
