// Loading of the libraries that only some paths use (see on_demand_library.h), through dlopen.
#include "platform/on_demand_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace orvan_platform {

bool OnDemandLibrary::Load() {
    std::call_once(once_, [this] {
        // RTLD_LOCAL: the library's symbols reach only those who bind them here, never the symbol lookup
        // of libraries loaded later.
        handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            std::lock_guard<std::mutex> g(lock_);
            error_ = why ? why : soname_;
        }
    });
    return handle_ != nullptr;
}

void* OnDemandLibrary::Symbol(const char* name) {
    if (!Load()) return nullptr;
    void* f = dlsym(handle_, name);
    if (!f) {
        std::lock_guard<std::mutex> g(lock_);
        error_ = std::string(soname_) + ": no symbol " + name;
    }
    return f;
}

std::string OnDemandLibrary::Error() const {
    std::lock_guard<std::mutex> g(lock_);
    return error_;
}

bool LibraryMapped(const char* name) {
    struct Busqueda {
        const char* name;
        bool found;
    } b{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& b = *static_cast<Busqueda*>(data);
            const char* path = info->dlpi_name ? info->dlpi_name : "";
            const char* file = std::strrchr(path, '/');
            file = file ? file + 1 : path;
            if (std::strncmp(file, b.name, std::strlen(b.name)) == 0) b.found = true;
            return b.found ? 1 : 0;
        },
        &b);
    return b.found;
}

} // namespace orvan_platform
