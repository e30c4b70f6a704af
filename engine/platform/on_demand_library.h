// Shared libraries that only some paths of the program use (HTTP, SVG rendering), bound
// by their names the first time one of those paths runs instead of when the program is loaded: the
// loader then maps neither them nor the dozens of libraries they pull in before main, and a program
// that never draws an SVG or goes online never loads them. Callers in the engine hold one
// OnDemandLibrary per library and bind the functions they call into a table of their own.
#pragma once

#include <mutex>
#include <string>

namespace orvan_platform {

// One library loaded on first use and kept for the life of the process (libraries that register types,
// as glib's do, cannot be unloaded). Made once, as a function-local static of its user; Load and Bind
// may be called from any thread.
class OnDemandLibrary {
public:
    // soname: the library's file name as the loader finds it ("libcurl.so.4").
    explicit OnDemandLibrary(const char* soname) : soname_(soname) {}
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // Loads the library the first time (later calls answer what the first found); false with the
    // loader's reason in Error() when it cannot be loaded.
    bool Load();
    // Why the library or a symbol could not be had; empty while nothing failed.
    std::string Error() const;
    const char* Name() const { return soname_; }

    // Binds the function named so, of the library or of one it depends on, into f; false (f null,
    // the missing name in Error()) when the library is not loaded or has no such symbol.
    template <class F> bool Bind(F& f, const char* name) {
        f = reinterpret_cast<F>(Symbol(name));
        return f != nullptr;
    }

private:
    void* Symbol(const char* name);

    const char* soname_;
    std::once_flag once_;
    void* handle_ = nullptr;
    mutable std::mutex lock_; // guards error_
    std::string error_;
};

// Whether a library of that name (its file name, or its start: "librsvg") is mapped in this process now.
bool LibraryMapped(const char* name);

} // namespace orvan_platform
