#pragma once

// The digests that "-scrc" asks for: each item's data through every hasher chosen, and the sums over
// the items that the front end prints after a command (the data's digests added up, and the digests
// of each item's data digest with its name added up), so that two trees can be compared by one line.

#include "engine/console.h"
#include "engine/plugin_registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brambole::engine {

// A digest as the front end writes it: one of 8 bytes or less is a little-endian number, written in
// upper-case hex; a longer one is written byte by byte in lower-case hex.
std::string hashHexText(const Byte* data, size_t size);

class HashBundle {
public:
    // The hashers named (case ignored; "CRC32" when none is, "*" every one), each once, in the front
    // end's order. Throws CommandLineError for a name no hasher has, SystemError when one cannot be
    // made.
    HashBundle(const PluginRegistry& registry, const std::vector<std::string>& names);

    // A new item: every hasher starts again, and its data digest reads 0 until the item ends.
    void initForNewFile();
    void update(const void* data, size_t size);
    // The item ends. A file's data digest goes into the data sum; for every item, folders included,
    // the digest of a 16-byte lead (1 first for a folder), the data digest and the path in 16-bit
    // little-endian units goes into the names sum.
    void final(bool isDir, std::wstring_view path);

    // The item's data digests, each as hashHexText writes it, separated by one space.
    std::string currentText() const;
    // Each hasher's name and the width of its digests in hex, in the order of currentText.
    std::vector<std::pair<std::string, size_t>> columns() const;
    // "CRC32  for data:              <sum>" for every hasher, "for data and names:" too unless the
    // command saw exactly one file and no folder, each hasher's lines followed by an empty line. A sum
    // of more than one digest shows after "-" the carry beyond the digest's size.
    void printStat(ConsoleStream& out) const;

private:
    struct Sum {
        std::vector<Byte> digest;
        uint64_t carry = 0;
        uint64_t count = 0;
        void add(const std::vector<Byte>& value);
        std::string text() const;
    };
    struct Method {
        const HasherInfo* info = nullptr;
        ComPtr<IHasher> hasher;
        std::vector<Byte> current;
        Sum data;
        Sum names;
    };

    std::vector<Method> m_methods;
    uint64_t m_files = 0;
    uint64_t m_folders = 0;
};

}  // namespace brambole::engine
