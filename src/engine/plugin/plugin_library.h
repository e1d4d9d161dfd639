#pragma once

// One loaded plug-in library and its exported functions. A library that loads stays open for the
// life of the process: unloading a library whose code ran worker threads risks a crash, and the
// registry of formats is rebuilt for every command anyway.

#include "engine/plugin/plugin_interfaces.h"

#include <string>

namespace brambole::plugin {

struct PluginLibrary {
    std::string path;
    void* handle = nullptr;
    CreateObjectFunc createObject = nullptr;
    GetNumberOfFormatsFunc getNumberOfFormats = nullptr;
    GetHandlerProperty2Func getHandlerProperty2 = nullptr;
    GetHandlerPropertyFunc getHandlerProperty = nullptr;
    GetIsArcFunc getIsArc = nullptr;
    GetNumberOfMethodsFunc getNumberOfMethods = nullptr;
    GetMethodPropertyFunc getMethodProperty = nullptr;
    CreateCoderFunc createDecoder = nullptr;
    CreateCoderFunc createEncoder = nullptr;
    GetHashersFunc getHashers = nullptr;
    GetModulePropFunc getModuleProp = nullptr;
    SetCodecsFunc setCodecs = nullptr;
    SetCaseSensitiveFunc setCaseSensitive = nullptr;
    UInt32 version = 0;  // major << 16 | minor, 0 when not reported
};

// Loads the library at an absolute path (once per process; later calls return the same record).
// Returns null and sets error to a reason when the loader refuses it or when the library does not
// report the interface layout this engine is declared for (module property 0 must be 0: IUnknown
// without a virtual destructor). Only the engine's fixed folder is ever passed here.
const PluginLibrary* loadPluginLibrary(const std::string& path, std::string& error);

}  // namespace brambole::plugin
