// "b": compresses and decompresses a generated buffer with the plug-in's LZMA coder and prints the
// speeds. An optional first name is the number of passes; "-md=" sets the dictionary size as a
// power of two (or with a k/m suffix), "-mmt=" the encoder threads. Stops on the cancel flag.

#include "engine/console.h"
#include "engine/engine_commands.h"
#include "engine/engine_error.h"
#include "engine/main_command.h"
#include "engine/memory_streams.h"
#include "engine/plugin/variant.h"
#include "engine/zip_engine.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace brambole::engine {

namespace {

constexpr PROPID kCoderPropDictionarySize = 1;
constexpr PROPID kCoderPropNumThreads = 0x10;
constexpr PROPID kCoderPropLevel = 8;

class BreakCheck final : public ComObject<ICompressProgressInfo> {
public:
    explicit BreakCheck(uint64_t base) : m_base(base) {}
    HRESULT SetRatioInfo(const UInt64* inSize, const UInt64*) override
    {
        if (inSize)
            g_sZipResult.dwCompletedSize.store(m_base + *inSize, std::memory_order_relaxed);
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
    data.reserve(size + 16);
    uint32_t state = 0x12345678u;
    while (data.size() < size) {
        state = state * 1664525u + 1013904223u;
        data += kWords[(state >> 16) % (sizeof kWords / sizeof kWords[0])];
        if ((state & 0xFF) == 0)
            data += static_cast<char>('A' + (state >> 24) % 26);
    }
    data.resize(size);
    return data;
}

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

double kibPerSecond(size_t bytes, std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return seconds > 0 ? bytes / 1024.0 / seconds : 0.0;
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
        if (passes == 0 || passes > 1000)
            throw CommandLineError{"Incorrect number of benchmark iterations"};
    }
    uint32_t dictionary = 1u << 22;
    uint32_t threads = 0;
    for (const MethodProperty& p : options.properties) {
        try {
            if (p.name == "d")
                dictionary = parseDictionary(p.value);
            else if (p.name == "mt")
                threads = static_cast<uint32_t>(std::stoul(p.value));
            else
                throw CommandLineError{"Unsupported benchmark property: " + p.name};
        } catch (const std::logic_error&) {
            throw CommandLineError{"Incorrect benchmark property: " + p.name};
        }
    }
    if (dictionary < (1u << 16) || dictionary > (1u << 30))
        throw CommandLineError{"Unsupported dictionary size"};
    const int codec = registry.findCodec("LZMA");
    if (codec < 0)
        throw ErrorText{"Can't find LZMA codec"};

    const std::string data = makeData(std::max<size_t>(dictionary, 1u << 22));
    g_sZipResult.dwTotalSize.store(uint64_t(passes) * data.size() * 2, std::memory_order_relaxed);
    g_StdStream << "\nDictionary: " << dictionary << " bytes, data: " << data.size() << " bytes\n";
    g_StdStream.flush();

    double packTotal = 0, unpackTotal = 0;
    for (unsigned pass = 0; pass < passes; ++pass) {
        const uint64_t base = uint64_t(pass) * data.size() * 2;
        ComPtr<ICompressCoder> encoder;
        throwIfFailed(registry.createEncoder(codec, encoder));
        if (auto setter = encoder.query<ICompressSetCoderProperties>()) {
            PropVariant values[3];
            setVariantUInt32(values[0].put(), dictionary);
            setVariantUInt32(values[1].put(), 5);
            setVariantUInt32(values[2].put(), threads ? threads : 1);
            const PROPID ids[3] = {kCoderPropDictionarySize, kCoderPropLevel, kCoderPropNumThreads};
            throwIfFailed(setter->SetCoderProperties(ids, values, threads ? 3 : 2));
        }
        auto props = makeComObject<MemoryOutStream>();
        if (auto writer = encoder.query<ICompressWriteCoderProperties>())
            throwIfFailed(writer->WriteCoderProperties(props.get()));
        auto packed = makeComObject<MemoryOutStream>();
        const auto start = std::chrono::steady_clock::now();
        throwIfFailed(encoder->Code(makeComObject<MemoryInStream>(data).get(), packed.get(), nullptr, nullptr,
                                    makeComObject<BreakCheck>(base).get()));
        const auto packTime = std::chrono::steady_clock::now() - start;

        ComPtr<ICompressCoder> decoder;
        throwIfFailed(registry.createDecoder(codec, decoder));
        auto setProps = decoder.query<ICompressSetDecoderProperties2>();
        if (!setProps)
            throw ErrorText{"LZMA decoder takes no properties"};
        throwIfFailed(setProps->SetDecoderProperties2(reinterpret_cast<const Byte*>(props->data().data()),
                                                      static_cast<UInt32>(props->data().size())));
        auto unpacked = makeComObject<MemoryOutStream>();
        const UInt64 outSize = data.size();
        const auto start2 = std::chrono::steady_clock::now();
        const HRESULT status = decoder->Code(makeComObject<MemoryInStream>(packed->data()).get(), unpacked.get(),
                                             nullptr, &outSize, makeComObject<BreakCheck>(base + data.size()).get());
        const auto unpackTime = std::chrono::steady_clock::now() - start2;
        if (status == E_ABORT)
            throw SystemError{E_ABORT};
        if (status != S_OK || unpacked->data() != data) {
            g_ErrStream << "\nDecoding ERROR\n";
            g_ErrStream.flush();
            return kExitError;
        }
        const double pack = kibPerSecond(data.size(), packTime);
        const double unpack = kibPerSecond(data.size(), unpackTime);
        packTotal += pack;
        unpackTotal += unpack;
        char line[128];
        std::snprintf(line, sizeof line, "Pass %u: compressing %.0f KiB/s, decompressing %.0f KiB/s, ratio %.1f%%\n",
                      pass + 1, pack, unpack, 100.0 * packed->data().size() / data.size());
        g_StdStream << line;
        g_StdStream.flush();
    }
    char line[128];
    std::snprintf(line, sizeof line, "Average: compressing %.0f KiB/s, decompressing %.0f KiB/s\n", packTotal / passes,
                  unpackTotal / passes);
    g_StdStream << line;
    g_StdStream.flush();
    return kExitSuccess;
}

}  // namespace brambole::engine
