/*
 * Computes the digests that "-scrc" selects and keeps running sums of them for a closing report.
 * The constructor turns the requested names into an ordered list of Method entries, each owning
 * one plug-in hasher, a per-item digest buffer and two Sums. Callers must go through
 * initForNewFile, then update any number of times, then final for each item. final adds the item's
 * digest to the data sum, then reuses the same hasher to add a name digest to the names sum.
 * currentText, columns and printStat only read this state.
 */
#include "engine/hash_bundle.h"

#include "engine/engine_error.h"

#include <cstdio>

namespace brambole::engine {

std::string hashHexText(const Byte* data, size_t size)
{
    std::string out;
    char hex[3];
    for (size_t i = 0; i < size; ++i) {
        // A digest of 8 bytes or fewer is read from its last byte down; for example, the bytes 78
        // 56 34 12 print as "12345678".
        if (size <= 8)
            std::snprintf(hex, sizeof hex, "%02X", data[size - 1 - i]);
        else
            std::snprintf(hex, sizeof hex, "%02x", data[i]);
        out += hex;
    }
    return out;
}

HashBundle::HashBundle(const PluginRegistry& registry, const std::vector<std::string>& names)
{
    const std::vector<HasherInfo>& hashers = registry.hashers();
    std::vector<bool> chosen(hashers.size(), false);
    std::vector<std::string> wanted = names;
    // With no names given, only CRC32 is chosen.
    if (wanted.empty())
        wanted.push_back("CRC32");
    for (const std::string& name : wanted) {
        // "*" selects everything, but the loop goes on, so an unknown name later in the list still
        // throws.
        if (name == "*") {
            chosen.assign(hashers.size(), true);
            continue;
        }
        const int index = registry.findHasher(name);
        if (index < 0)
            throw CommandLineError{"Unsupported hash method: " + name};
        // Naming the same hasher twice only sets the same flag again.
        chosen[static_cast<size_t>(index)] = true;
    }
    // Each hasher once, in the front end's order whatever the order of the switches: the common ones
    // first, then the rest as the plug-in lists them.
    static const char* const kFirst[] = {"CRC32", "CRC64", "SHA256", "SHA1",   "BLAKE2sp",
                                         "MD5",   "XXH64", "SHA384", "SHA512", "SHA3-256"};
    std::vector<size_t> order;
    for (const char* first : kFirst) {
        const int index = registry.findHasher(first);
        if (index >= 0 && chosen[static_cast<size_t>(index)]) {
            // Clearing the flag keeps the pass below from adding this hasher a second time.
            chosen[static_cast<size_t>(index)] = false;
            order.push_back(static_cast<size_t>(index));
        }
    }
    for (size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i])
            order.push_back(i);
    for (const size_t index : order) {
        Method method;
        method.info = &hashers[index];
        throwIfFailed(registry.createHasher(static_cast<int>(index), method.hasher));
        const size_t size = method.info->digestSize;
        // All three buffers get the digest's size, because Sum::add reads value[i] across the
        // whole of its own digest.
        method.current.assign(size, 0);
        method.data.digest.assign(size, 0);
        method.names.digest.assign(size, 0);
        m_methods.push_back(std::move(method));
    }
}

void HashBundle::initForNewFile()
{
    for (Method& method : m_methods) {
        method.hasher->Init();
        // The digest is zeroed so that a folder, which never calls Final, gives zeros to its name
        // digest.
        std::fill(method.current.begin(), method.current.end(), Byte{0});
    }
}

void HashBundle::update(const void* data, size_t size)
{
    const Byte* bytes = static_cast<const Byte*>(data);
    while (size > 0) {
        // Update takes a UInt32, so large blocks go in pieces; for example, 5 GiB goes in as 2
        // GiB, 2 GiB and then 1 GiB.
        const UInt32 chunk = size > 0x80000000u ? 0x80000000u : static_cast<UInt32>(size);
        for (Method& method : m_methods)
            method.hasher->Update(bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
}

void HashBundle::final(bool isDir, std::wstring_view path)
{
    if (isDir)
        ++m_folders;
    else
        ++m_files;
    Byte lead[16] = {};
    if (isDir)
        lead[0] = 1;
    std::vector<Byte> nameDigest;
    for (Method& method : m_methods) {
        // A folder's data digest is not added to the data sum and is not finalized.
        if (!isDir) {
            method.hasher->Final(method.current.data());
            method.data.add(method.current);
        }
        // The hasher is restarted here for the name digest, so initForNewFile must come before the
        // next item's update.
        method.hasher->Init();
        method.hasher->Update(lead, sizeof lead);
        method.hasher->Update(method.current.data(), static_cast<UInt32>(method.current.size()));
        for (const wchar_t c : path) {
            // Each character is hashed low byte first; any bits above 16 are dropped.
            const Byte unit[2] = {static_cast<Byte>(c & 0xFF), static_cast<Byte>((c >> 8) & 0xFF)};
            method.hasher->Update(unit, sizeof unit);
        }
        nameDigest.assign(method.current.size(), 0);
        method.hasher->Final(nameDigest.data());
        method.names.add(nameDigest);
    }
}

std::string HashBundle::currentText() const
{
    std::string text;
    for (const Method& method : m_methods) {
        if (!text.empty())
            text += ' ';
        text += hashHexText(method.current.data(), method.current.size());
    }
    return text;
}

std::vector<std::pair<std::string, size_t>> HashBundle::columns() const
{
    std::vector<std::pair<std::string, size_t>> columns;
    for (const Method& method : m_methods)
        columns.emplace_back(method.info->name, size_t(method.info->digestSize) * 2);
    return columns;
}

void HashBundle::Sum::add(const std::vector<Byte>& value)
{
    // Little-endian addition, so that the sums of numeric digests stay numbers; what runs over the
    // digest's size is kept apart.
    unsigned next = 0;
    // Example: adding 0x02 to 0xFF stores 0x01 and carries 1 into the next byte.
    for (size_t i = 0; i < digest.size(); ++i) {
        next += static_cast<unsigned>(digest[i]) + value[i];
        digest[i] = static_cast<Byte>(next);
        next >>= 8;
    }
    // Whatever overflows the last byte builds up in carry instead of wrapping.
    carry += next;
    ++count;
}

std::string HashBundle::Sum::text() const
{
    std::string out = hashHexText(digest.data(), digest.size());
    // A sum of exactly one digest is shown as the digest alone, with no carry.
    if (count != 1) {
        char extra[24];
        // The carry is written in 8 hex digits while it fits in 32 bits, and in 16 digits beyond
        // that.
        if (carry > 0xFFFFFFFFu)
            std::snprintf(extra, sizeof extra, "-%016llX", static_cast<unsigned long long>(carry));
        else
            std::snprintf(extra, sizeof extra, "-%08llX", static_cast<unsigned long long>(carry));
        out += extra;
    }
    return out;
}

void HashBundle::printStat(ConsoleStream& out) const
{
    for (const Method& method : m_methods) {
        std::string name = method.info->name;
        // Names are padded to 6 characters so the labels line up.
        if (name.size() < 6)
            name.resize(6, ' ');
        out << name << " for data:              " << method.data.text() << '\n';
        // With exactly one file and no folders, the names line is left out.
        if (m_files != 1 || m_folders != 0)
            out << name << " for data and names:    " << method.names.text() << '\n';
        out << '\n';
    }
}

}  // namespace brambole::engine
