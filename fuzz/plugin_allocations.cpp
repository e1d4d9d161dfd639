// Allocations of the 7-Zip plug-in library under the sanitizers.
//
// The plug-in sizes some buffers from archive headers and relies on `new` throwing std::bad_alloc for a
// size that cannot be had (it then reports the archive as damaged or memory as short). The address
// sanitizer serves every `new` of the process, the plug-in's too, and stops the process instead of
// throwing, even with allocator_may_return_null=1 (which fuzz/run sets, so that the sanitizer's
// nothrow `new` and malloc answer with null as the C library would). These replacements restore
// the standard behaviour for callers inside the plug-in library only, picked out by its file name:
// an allocation the project's own code cannot get is still reported, with its stack, and stops the run.
//
// Linked into each engine harness as an object of its own: the sanitizer's operator new is a weak
// definition in its runtime, which these replace.

#include <sanitizer/common_interface_defs.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char* kPluginName = "/7z.so";

bool fromPlugin(void* returnAddress)
{
    Dl_info info{};
    if (::dladdr(returnAddress, &info) == 0 || !info.dli_fname)
        return false;
    const size_t length = std::strlen(info.dli_fname);
    const size_t suffix = std::strlen(kPluginName);
    return length >= suffix && std::strcmp(info.dli_fname + length - suffix, kPluginName) == 0;
}

[[noreturn]] void failed(std::size_t size, void* returnAddress)
{
    if (fromPlugin(returnAddress))
        throw std::bad_alloc();
    std::fprintf(stderr, "\nfuzz: the project's code could not allocate %zu bytes\n", size);
    __sanitizer_print_stack_trace();
    std::abort();
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = ::operator new(size, std::nothrow))
        return p;
    failed(size, __builtin_return_address(0));
}

void* operator new[](std::size_t size)
{
    if (void* p = ::operator new[](size, std::nothrow))
        return p;
    failed(size, __builtin_return_address(0));
}
