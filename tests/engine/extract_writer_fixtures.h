#pragma once

// Items and a sandbox for the extraction writer's tests: a destination beside a folder outside it
// that holds a file no item may reach.

#include "engine/extract_writer.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace brambole::test::writer {

using brambole::engine::ExtractItem;
using brambole::engine::ExtractWriter;

inline ExtractItem fileItem(std::string path)
{
    ExtractItem item;
    item.path = std::move(path);
    return item;
}

inline ExtractItem symlinkItem(std::string path, std::string target)
{
    ExtractItem item;
    item.path = std::move(path);
    item.isSymlink = true;
    item.symlinkTarget = std::move(target);
    return item;
}

inline ExtractItem hardLinkItem(std::string path, std::string target)
{
    ExtractItem item;
    item.path = std::move(path);
    item.hardLinkTarget = std::move(target);
    return item;
}

// Writes one item with `content` (links from the target property take no data).
inline ExtractWriter::Begin put(ExtractWriter& w, const ExtractItem& item, const std::string& content = "data")
{
    auto r = w.begin(item);
    if (r == ExtractWriter::Begin::Ok && w.inFlight()) {
        EXPECT_TRUE(w.write(content.data(), content.size()));
        w.end();
    }
    return r;
}

struct Sandbox {
    std::filesystem::path root = brambole::test::makeScratchDir("writer");
    std::filesystem::path dest = root / "dest";
    std::filesystem::path outside = root / "outside";
    Sandbox()
    {
        std::filesystem::create_directories(dest);
        std::filesystem::create_directories(outside);
        std::ofstream(outside / "victim") << "precious";
    }
};

}  // namespace brambole::test::writer
