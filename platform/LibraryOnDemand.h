#pragma once
// A shared library the program opens on its first use rather than at its
// start: the first of its names that opens, opened once; its functions are
// looked up by name and are null when the library is missing, so that every
// caller answers its own failure.
#include <dlfcn.h>

#include <mutex>
#include <utility>
#include <vector>

namespace tme {

class LibraryOnDemand {
public:
    explicit LibraryOnDemand(std::vector<const char*> names) : names_(std::move(names)) {}
    LibraryOnDemand(const LibraryOnDemand&) = delete;
    LibraryOnDemand& operator=(const LibraryOnDemand&) = delete;

    // The library's handle, opened on the first call (null when none of the
    // names opens).
    void* Handle() {
        std::call_once(once_, [this] {
            for (const char* name : names_)
                if ((handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
        });
        return handle_;
    }

    // The library's own function of that name (null without the library).
    template <typename F>
    F Function(const char* name) {
        void* const lib = Handle();
        return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    }

private:
    std::vector<const char*> names_;
    std::once_flag once_;
    void* handle_ = nullptr;
};

} // namespace tme
