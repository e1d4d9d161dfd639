#pragma once

// Running the engine and the lzip tool as the application does, from inside a harness.

#include <cstdint>
#include <string>
#include <vector>

namespace brambole::fuzz {

// Once per process, before the first run (the harnesses' LLVMFuzzerInitialize calls it): local times in UTC (no zone file read per item), the
// commands' standard output thrown away, as many descriptors as the system allows (an extraction
// of a deep tree holds one per level while it is checked), files written capped at 64 MiB.
void prepareProcess();

// One engine command with a fresh writable vector, "7z" put first; the result code.
int32_t runEngine(std::vector<std::string> args);

// One lzip tool command, "lunzip" put first; the result code.
int32_t runLunzip(std::vector<std::string> args);

// Aborts with `why` when `ok` is false: libFuzzer then keeps the input that did it.
void require(bool ok, const std::string& why);

}  // namespace brambole::fuzz
