#include "engine/plugin/plugin_library.h"

#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <vector>

namespace brambole::plugin {

namespace {

std::mutex g_librariesMutex;
std::vector<std::unique_ptr<PluginLibrary>> g_libraries;  // never unloaded, see the header

template <class F>
F symbol(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

}  // namespace

const PluginLibrary* loadPluginLibrary(const std::string& path, std::string& error)
{
    std::lock_guard lock(g_librariesMutex);
    for (const auto& lib : g_libraries)
        if (lib->path == path)
            return lib.get();
    if (path.empty() || path.front() != '/') {
        error = "not an absolute path";
        return nullptr;
    }

    // RTLD_LOCAL: the library exports thousands of generic names and calls them through its PLT;
    // nothing of ours or of it may interpose on the other.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot be loaded";
        return nullptr;
    }

    auto lib = std::make_unique<PluginLibrary>();
    lib->path = path;
    lib->handle = handle;
    lib->getModuleProp = symbol<GetModulePropFunc>(handle, "GetModuleProp");

    // The interface declarations assume IUnknown without a virtual destructor. A library built the
    // other way would run our destructors through its slots or answer with wrong values, so it is
    // refused before any other call. It stays mapped: its constructors have run.
    PROPVARIANT value{};
    const bool layoutOk = lib->getModuleProp && lib->getModuleProp(kModuleInterfaceType, &value) == S_OK &&
                          value.vt == VT_UI4 && value.ulVal == 0;
    if (!layoutOk) {
        error = "the library does not report the expected interface layout";
        return nullptr;
    }
    value = PROPVARIANT{};
    if (lib->getModuleProp(kModuleVersion, &value) == S_OK && value.vt == VT_UI4)
        lib->version = value.ulVal;

    lib->createObject = symbol<CreateObjectFunc>(handle, "CreateObject");
    lib->getNumberOfFormats = symbol<GetNumberOfFormatsFunc>(handle, "GetNumberOfFormats");
    lib->getHandlerProperty2 = symbol<GetHandlerProperty2Func>(handle, "GetHandlerProperty2");
    lib->getHandlerProperty = symbol<GetHandlerPropertyFunc>(handle, "GetHandlerProperty");
    lib->getIsArc = symbol<GetIsArcFunc>(handle, "GetIsArc");
    lib->getNumberOfMethods = symbol<GetNumberOfMethodsFunc>(handle, "GetNumberOfMethods");
    lib->getMethodProperty = symbol<GetMethodPropertyFunc>(handle, "GetMethodProperty");
    lib->createDecoder = symbol<CreateCoderFunc>(handle, "CreateDecoder");
    lib->createEncoder = symbol<CreateCoderFunc>(handle, "CreateEncoder");
    lib->getHashers = symbol<GetHashersFunc>(handle, "GetHashers");
    lib->setCodecs = symbol<SetCodecsFunc>(handle, "SetCodecs");
    lib->setCaseSensitive = symbol<SetCaseSensitiveFunc>(handle, "SetCaseSensitive");

    BstrFunctions bstr;
    bstr.allocLen = symbol<SysAllocStringLenFunc>(handle, "SysAllocStringLen");
    bstr.allocByteLen = symbol<SysAllocStringByteLenFunc>(handle, "SysAllocStringByteLen");
    bstr.free = symbol<SysFreeStringFunc>(handle, "SysFreeString");
    bstr.byteLen = symbol<SysStringByteLenFunc>(handle, "SysStringByteLen");
    bstr.variantClear = symbol<VariantClearFunc>(handle, "VariantClear");
    if (bstr.allocLen && bstr.allocByteLen && bstr.free && bstr.byteLen && bstr.variantClear)
        useLibraryBstrFunctions(bstr);

    g_libraries.push_back(std::move(lib));
    return g_libraries.back().get();
}

}  // namespace brambole::plugin
