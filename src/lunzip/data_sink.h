#pragma once

#include <cstddef>
#include <cstdint>

// Where decoded or compressed bytes go. write() returns false with errno set on failure (EINTR when a
// signal cut a write short and the engine's cancel flag is set).
class DataSink
{
public:
    virtual ~DataSink() = default;
    virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
};

// Standard output, for "-c" and for data read from standard input. It is the process's own: it is
// written to and never closed.
class StandardOutput final : public DataSink
{
public:
    bool write(const std::uint8_t* data, std::size_t size) override;
};
