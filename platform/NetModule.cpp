// Opens the transfers' library (netmodule/ThreadmoorNet.cpp) beside the
// program's own libraries on its first use.
#include "platform/NetModule.h"

#include <dlfcn.h>

namespace tme {

const NetCalls* NetModule() {
    static const NetCalls* const calls = []() -> const NetCalls* {
        void* const lib = dlopen("libThreadmoorNet.so", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        const auto get = reinterpret_cast<const NetCalls* (*)()>(dlsym(lib, "ThreadmoorNetCalls"));
        return get ? get() : nullptr;
    }();
    return calls;
}

} // namespace tme
