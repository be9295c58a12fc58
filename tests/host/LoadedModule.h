// A plug-in module opened as a host opens it on each system: dlopen on Linux, LoadLibrary on
// Windows (under Wine when the tests run on Linux).
#pragma once

#if defined(_WIN32)
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
#else
    #include <dlfcn.h>
#endif

#include <string>

namespace VorlaHostTest
{
/** `path` as this system's file functions take it. Under Wine, the build's absolute Linux paths
    are on drive Z:, which maps the Linux root. */
inline std::string nativePath (std::string path)
{
#if defined(_WIN32)
    if (! path.empty() && path.front() == '/')
        path = "Z:" + path;

    for (auto& c : path)
        if (c == '/')
            c = '\\';
#endif
    return path;
}

/** An open module, closed when this goes. */
class LoadedModule
{
public:
    explicit LoadedModule (const std::string& path)
    {
#if defined(_WIN32)
        handle = LoadLibraryA (nativePath (path).c_str());

        if (handle == nullptr)
            error = "LoadLibrary failed with error " + std::to_string (GetLastError());
#else
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            error = dlerror();
#endif
    }

    ~LoadedModule()
    {
        if (handle == nullptr)
            return;
#if defined(_WIN32)
        FreeLibrary (handle);
#else
        dlclose (handle);
#endif
    }

    LoadedModule (const LoadedModule&) = delete;
    LoadedModule& operator= (const LoadedModule&) = delete;

    bool isOpen() const noexcept { return handle != nullptr; }

    /** What the system's loader returned, as hosts pass it to the module's entry point. */
    void* nativeHandle() const noexcept { return reinterpret_cast<void*> (handle); }

    /** The exported function `name`, or nullptr. */
    template <class Function>
    Function* function (const char* name) const noexcept
    {
        if (handle == nullptr)
            return nullptr;
#if defined(_WIN32)
        return reinterpret_cast<Function*> (reinterpret_cast<void*> (GetProcAddress (handle, name)));
#else
        return reinterpret_cast<Function*> (dlsym (handle, name));
#endif
    }

    /** Why the module did not open. */
    std::string error;

private:
#if defined(_WIN32)
    HMODULE handle = nullptr;
#else
    void* handle = nullptr;
#endif
};
} // namespace VorlaHostTest
