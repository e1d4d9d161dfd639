// "b": compresses and decompresses a generated buffer with the plug-in's LZMA coder and prints the
// speeds, CPU usage and ratings in the table the reference command prints. An optional first name is
// the number of passes; "-md" sets the dictionary size as a power of two (or with a k/m suffix) and
// then one row per pass is made with it; without it each pass makes a row for every dictionary from
// 4 MiB to 32 MiB. "-mmt" sets the encoder threads. Stops on the cancel flag.

#include "engine/console.h"
#include "engine/engine_commands.h"
#include "engine/engine_error.h"
#include "engine/main_command.h"
#include "engine/memory_streams.h"
#include "engine/plugin/variant.h"
#include "engine/zip_engine.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace brambole::engine {

namespace {

// Coder property ids of the plug-in's coders.
constexpr PROPID kCoderPropDictionarySize = 1;
constexpr PROPID kCoderPropNumThreads = 13;
constexpr PROPID kCoderPropLevel = 15;

// Smallest dictionary the rating formula counts: a smaller size is raised to 2^18 before its class
// is taken, so its complexity is the base value of 870.
constexpr unsigned kMinDictionaryLog = 18;
// Without -md the rows start at 2^22 (4 MiB). 2^22 is also the smallest buffer any row compresses,
// whatever its dictionary.
constexpr unsigned kFirstDictionaryLog = 22;
// Default dictionary 2^25 (32 MiB), so with no -md each pass has four rows: 22, 23, 24 and 25.
constexpr unsigned kDefaultDictionaryLog = 25;

// Progress sink passed to both Code calls. It turns the coder's input count into the shared
// completed size, and turns the cancel flag into E_ABORT, which stops the coder.
class BreakCheck final : public ComObject<ICompressProgressInfo> {
public:
    // base is the byte count of all earlier work, so the completed size keeps rising across
    // directions, rows and passes.
    explicit BreakCheck(uint64_t base) : m_base(base) {}
    HRESULT SetRatioInfo(const UInt64* inSize, const UInt64*) override
    {
        if (inSize)
            g_sZipResult.dwCompletedSize.store(m_base + *inSize, std::memory_order_relaxed);
        // The encoder's Code then fails and throwIfFailed raises it; the decoder's status is
        // raised by benchmarkRow as SystemError.
        return ZipIsNeedCancelProcess() ? E_ABORT : S_OK;
    }

private:
    uint64_t m_base;
};

// Compressible text-like data: words from a small vocabulary, chosen by a fixed generator.
std::string makeData(size_t size)
{
    static const char* const kWords[] = {"archive ", "stream ",  "folder ", "volume\n", "the ",     "of ",
                                         "header ",  "block ",   "data ",   "1024 ",    "engine\n", "and "};
    std::string data;
    // The extra 16 bytes cover the last word plus the optional letter, at most 8 bytes past size,
    // before the trim.
    data.reserve(size + 16);
    uint32_t state = 0x12345678u;
    while (data.size() < size) {
        // A 32-bit linear congruential step, with the word taken from bits 16 and up. The seed is
        // fixed, so every call with the same size returns the same bytes.
        state = state * 1664525u + 1013904223u;
        data += kWords[(state >> 16) % (sizeof kWords / sizeof kWords[0])];
        // About one word in 256 is followed by a capital letter, so the text is not a pure
        // repetition of the vocabulary.
        if ((state & 0xFF) == 0)
            data += static_cast<char>('A' + (state >> 24) % 26);
    }
    // The last word can overshoot the target, so the string is cut back to exactly size bytes.
    data.resize(size);
    return data;
}

// std::stoul reads the leading digits and stops at a k or m suffix. On no digits or overflow it
// throws std::invalid_argument or std::out_of_range, which the caller reports. A bare number below
// 32 is a power of two: "24" gives 16 MiB, "64m" gives 64 MiB and "100000" gives 100000 bytes.
// Empty gives 0, which the range check rejects.
uint32_t parseDictionary(const std::string& value)
{
    if (value.empty())
        return 0;
    const char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(value.back())));
    const unsigned long number = std::stoul(value);
    if (unit == 'k')
        return static_cast<uint32_t>(number << 10);
    if (unit == 'm')
        return static_cast<uint32_t>(number << 20);
    return number < 32 ? (1u << number) : static_cast<uint32_t>(number);
}

// Index of the highest set bit, capped at 31. Both 0 and 1 give 0, and 3 MiB gives 21.
unsigned floorLog2(uint32_t value)
{
    unsigned log = 0;
    while (log < 31 && (1u << (log + 1)) <= value)
        ++log;
    return log;
}

// The size class of a dictionary in 1/256 steps of a power of two, as the rating counts it.
uint64_t dictionaryClass(uint32_t size)
{
    constexpr unsigned kSubBits = 8;
    // Finds the first i and j with size <= 2^i + j*2^(i-8). An exact power 2^i gives i*256 with j
    // 0; for example 2^22 gives 5632. A size between two powers lands on the next 1/256 step above
    // it.
    for (unsigned i = kSubBits; i < 32; ++i)
        for (uint32_t j = 0; j < (1u << kSubBits); ++j)
            if (size <= (1u << i) + (j << (i - kSubBits)))
                return (uint64_t(i) << kSubBits) + j;
    return uint64_t(32) << kSubBits;
}

double processSeconds()
{
    // CPU time of the whole process over all its threads, so the encoder's worker threads count
    // too and usage can exceed 100%.
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// One direction of one row: the bytes it handled, its wall time, its CPU time and its rating.
struct Measure {
    double speed = 0;   // KiB/s
    double usage = 0;   // CPU time per wall time, %
    double rating = 0;  // million instructions per second as the reference counts them
    // Rating scaled to 100% usage: a rating of 3000 at 150% usage gives 2000. Zero usage gives 0
    // instead of a division by zero.
    double ratingPerUsage() const { return usage > 0 ? rating * 100 / usage : 0; }
};

Measure measure(double bytes, double seconds, double cpuSeconds, double instructions)
{
    Measure m;
    // A zero wall time leaves every field 0. Such a row still counts in the averages.
    if (seconds <= 0)
        return m;
    m.speed = bytes / 1024 / seconds;
    m.usage = cpuSeconds / seconds * 100;
    m.rating = instructions / seconds / 1e6;
    return m;
}

std::string columns(const Measure& m)
{
    char text[64];
    // Each field is 6 characters wide, to sit under the Usage, R/U and Rating headers.
    std::snprintf(text, sizeof text, "%6.0f %6.0f %6.0f", m.usage, m.ratingPerUsage(), m.rating);
    return text;
}

std::string row(const char* label, const Measure& pack, const Measure& unpack)
{
    char speed[32];
    // The label and the speed together fill 14 characters, so the columns line up under the
    // header: "22:" gets an 11-wide speed and "Avr:" a 10-wide one.
    std::snprintf(speed, sizeof speed, "%*.0f", 14 - static_cast<int>(std::strlen(label)), pack.speed);
    char unpackSpeed[32];
    std::snprintf(unpackSpeed, sizeof unpackSpeed, "%11.0f", unpack.speed);
    return std::string(label) + speed + columns(pack) + "  |" + unpackSpeed + columns(unpack) + '\n';
}

struct Row {
    Measure pack;
    Measure unpack;
};

// Compresses and decompresses `data` once with the dictionary; false when the round trip failed.
bool benchmarkRow(const PluginRegistry& registry, int codec, uint32_t dictionary, uint32_t threads,
                  const std::string& data, uint64_t base, Row& result)
{
    ComPtr<ICompressCoder> encoder;
    throwIfFailed(registry.createEncoder(codec, encoder));
    if (auto setter = encoder.query<ICompressSetCoderProperties>()) {
        PropVariant values[3];
        setVariantUInt32(values[0].put(), dictionary);
        // Level 5 is set along with the dictionary and thread count. An encoder without
        // ICompressSetCoderProperties runs with its own defaults.
        setVariantUInt32(values[1].put(), 5);
        setVariantUInt32(values[2].put(), threads);
        const PROPID ids[3] = {kCoderPropDictionarySize, kCoderPropLevel, kCoderPropNumThreads};
        throwIfFailed(setter->SetCoderProperties(ids, values, 3));
    }
    auto props = makeComObject<MemoryOutStream>();
    // The property bytes are what the decoder needs to read the packed stream. Without this
    // interface props stays empty, and the decoder is given zero bytes.
    if (auto writer = encoder.query<ICompressWriteCoderProperties>())
        throwIfFailed(writer->WriteCoderProperties(props.get()));
    auto packed = makeComObject<MemoryOutStream>();
    auto start = std::chrono::steady_clock::now();
    double cpuStart = processSeconds();
    throwIfFailed(encoder->Code(makeComObject<MemoryInStream>(data).get(), packed.get(), nullptr, nullptr,
                                makeComObject<BreakCheck>(base).get()));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Instructions counted per input byte grow with the dictionary class. For 2^22, t is 1024 and
    // complexity is 870 + 80 = 950. For 2^25, t is 1792 and complexity is 870 + 245 = 1115.
    const uint64_t complexity = [dictionary] {
        const uint64_t t = dictionaryClass(std::max(dictionary, 1u << kMinDictionaryLog)) - (kMinDictionaryLog << 8);
        return 870 + ((t * t * 5) >> 16);
    }();
    result.pack = measure(data.size(), seconds, processSeconds() - cpuStart, double(data.size()) * complexity);

    ComPtr<ICompressCoder> decoder;
    throwIfFailed(registry.createDecoder(codec, decoder));
    auto setProps = decoder.query<ICompressSetDecoderProperties2>();
    if (!setProps)
        throw ErrorText{"LZMA decoder takes no properties"};
    throwIfFailed(setProps->SetDecoderProperties2(reinterpret_cast<const Byte*>(props->data().data()),
                                                  static_cast<UInt32>(props->data().size())));
    auto unpacked = makeComObject<MemoryOutStream>();
    // The known output size lets the decoder stop at exactly the original length.
    const UInt64 outSize = data.size();
    start = std::chrono::steady_clock::now();
    cpuStart = processSeconds();
    const HRESULT status = decoder->Code(makeComObject<MemoryInStream>(packed->data()).get(), unpacked.get(), nullptr,
                                         &outSize, makeComObject<BreakCheck>(base + data.size()).get());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Cancellation is thrown, so the command stops instead of printing Decoding ERROR.
    if (status == E_ABORT)
        throw SystemError{E_ABORT};
    // Any other failing status, or a round trip that differs in any byte, counts as a decoding
    // error.
    if (status != S_OK || unpacked->data() != data)
        return false;
    // The decompression rating counts 200 per packed byte plus 4 per output byte.
    result.unpack = measure(data.size(), seconds, processSeconds() - cpuStart,
                            double(packed->data().size()) * 200 + double(data.size()) * 4);
    return true;
}

}  // namespace

int runBenchmarkCommand(CommandContext& context)
{
    const CommandOptions& options = context.options;
    const PluginRegistry& registry = context.registry;
    unsigned passes = 1;
    if (!options.names.empty()) {
        try {
            passes = static_cast<unsigned>(std::stoul(options.names.front().name));
        } catch (...) {
            throw CommandLineError{"Incorrect number of benchmark iterations"};
        }
        // The count must be 1 to 1000. A non-number, or one stoul cannot hold, gives the same
        // error.
        if (passes == 0 || passes > 1000)
            throw CommandLineError{"Incorrect number of benchmark iterations"};
    }
    uint32_t dictionary = 1u << kDefaultDictionaryLog;
    bool dictionaryGiven = false;
    // hardware_concurrency can report 0 when the count is unknown, so at least 1 is used.
    const unsigned hardwareThreads = std::max(1u, std::thread::hardware_concurrency());
    uint32_t threads = hardwareThreads;
    std::string given;
    for (const MethodProperty& p : options.properties) {
        try {
            if (p.name == "d") {
                dictionary = parseDictionary(p.value);
                dictionaryGiven = true;
            } else if (p.name == "mt") {
                const uint32_t value = static_cast<uint32_t>(std::stoul(p.value));
                // -mmt0 means all hardware threads.
                threads = value ? value : hardwareThreads;
            } else {
                throw CommandLineError{"Unsupported benchmark property: " + p.name};
            }
        } catch (const std::logic_error&) {
            throw CommandLineError{"Incorrect benchmark property: " + p.name};
        }
        // Echo of the switches: -md24 -mmt4 give " d24 mt4".
        given += ' ' + p.name + p.value;
    }
    // The dictionary must lie between 64 KiB and 1 GiB.
    if (dictionary < (1u << 16) || dictionary > (1u << 30))
        throw CommandLineError{"Unsupported dictionary size"};
    const int codec = registry.findCodec("LZMA");
    if (codec < 0)
        throw ErrorText{"Can't find LZMA codec"};

    // A dictionary given is one row per pass; otherwise every size up to the default one.
    std::vector<uint32_t> dictionaries;
    if (dictionaryGiven)
        dictionaries.push_back(dictionary);
    else
        for (unsigned log = kFirstDictionaryLog; log <= floorLog2(dictionary); ++log)
            dictionaries.push_back(1u << log);
    uint64_t total = 0;
    for (uint32_t size : dictionaries)
        total += uint64_t(std::max<size_t>(size, 1u << 22)) * 2;
    g_sZipResult.dwTotalSize.store(total * passes, std::memory_order_relaxed);

    // The table is what the command is for: with the output silenced it still goes to standard output.
    ConsoleStream out(g_StdStream.silenced() ? stdout : g_StdStream.target());
    if (!given.empty())
        out << '\n' << given << '\n';
    // Physical page count times page size, in MiB.
    const uint64_t ramMb = uint64_t(::sysconf(_SC_PHYS_PAGES)) * uint64_t(::sysconf(_SC_PAGESIZE)) >> 20;
    // The encoder's match finder and the two buffers of the largest row.
    const uint64_t usageMb = (uint64_t(dictionaries.back()) * 23 / 2 + uint64_t(std::max<size_t>(dictionaries.back(), 1u << 22)) * 3) >> 20;
    char line[160];
    std::snprintf(line, sizeof line, "\nRAM size:   %5llu MB,  # CPU hardware threads: %3u\n",
                  static_cast<unsigned long long>(ramMb), hardwareThreads);
    out << line;
    std::snprintf(line, sizeof line, "RAM usage:  %5llu MB,  # Benchmark threads:    %3u\n\n",
                  static_cast<unsigned long long>(usageMb), threads);
    out << line;
    out << "                       Compressing  |                  Decompressing\n"
           "Dict     Speed Usage    R/U Rating  |      Speed Usage    R/U Rating\n"
           "         KiB/s     %   MIPS   MIPS  |      KiB/s     %   MIPS   MIPS\n\n";
    out.flush();

    Row sum;
    unsigned rows = 0;
    uint64_t base = 0;
    std::string data;
    for (unsigned pass = 0; pass < passes; ++pass) {
        for (uint32_t size : dictionaries) {
            const size_t dataSize = std::max<size_t>(size, 1u << 22);
            // makeData is deterministic, so rebuilding only when the size changes still gives
            // every row the same input. With the default list the buffer is rebuilt for each row;
            // with one -md it is built once.
            if (data.size() != dataSize)
                data = makeData(dataSize);
            Row result;
            // Each call creates fresh coders, so no state carries from one row to the next.
            if (!benchmarkRow(registry, codec, size, threads, data, base, result)) {
                g_ErrStream << "\nDecoding ERROR\n";
                g_ErrStream.flush();
                return kExitError;
            }
            // Advances by the same two data sizes that the row's two progress sinks counted.
            base += uint64_t(dataSize) * 2;
            // The label is the dictionary's log2, for example "25:". A -md size that is not a
            // power of two shows its floor.
            const std::string label = std::to_string(floorLog2(size)) + ":";
            out << row(label.c_str(), result.pack, result.unpack);
            out.flush();
            for (auto [into, from] : {std::pair{&sum.pack, &result.pack}, std::pair{&sum.unpack, &result.unpack}}) {
                into->speed += from->speed;
                into->usage += from->usage;
                into->rating += from->rating;
            }
            ++rows;
        }
    }
    // rows is at least 1: passes is at least 1, and the dictionary list always holds at least one
    // size.
    for (Measure* m : {&sum.pack, &sum.unpack}) {
        m->speed /= rows;
        m->usage /= rows;
        m->rating /= rows;
    }
    out << "----------------------------------  | ------------------------------\n"
        << row("Avr:", sum.pack, sum.unpack);
    Measure both;
    // Tot averages usage and rating over the two directions. Its speed stays 0 and is not printed.
    both.usage = (sum.pack.usage + sum.unpack.usage) / 2;
    both.rating = (sum.pack.rating + sum.unpack.rating) / 2;
    std::snprintf(line, sizeof line, "Tot:%16.0f %6.0f %6.0f\n", both.usage, both.ratingPerUsage(), both.rating);
    out << line;
    out.flush();
    return kExitSuccess;
}

}  // namespace brambole::engine
