/*
 * Loads libzip at run time with dlopen and fills a ZipLibrary table with every function
 * NORVELLA_ZIP_FUNCTIONS lists. Get runs the load once, keeps the result for the program's life
 * and hands out the reason when the load failed.
 */
#include "files/ziplibrary.h"

#include <dlfcn.h>

namespace {

struct Loaded {
    ZipLibrary library;
    bool ok = false;
    QString why;
};

Loaded Load()
{
    Loaded loaded;
    // RTLD_NOW binds every symbol at open, so a broken library fails here rather than at a later
    // call.
    void* handle = dlopen(NORVELLA_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        // When dlerror gives nothing, the library's name serves as the reason.
        loaded.why = QString::fromLocal8Bit(error ? error : NORVELLA_LIBZIP_SONAME);
        return loaded;
    }
    // Never closed: archives and their callbacks may be in use until the program ends.
#define NORVELLA_ZIP_RESOLVE(name)                                                                   \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                 \
    if (!loaded.library.name) {                                                                      \
        loaded.why = QStringLiteral(NORVELLA_LIBZIP_SONAME ": %1 missing").arg(QLatin1String(#name)); \
        return loaded;                                                                               \
    }
    // The first missing function ends the load with its name in why, and ok stays false.
    NORVELLA_ZIP_FUNCTIONS(NORVELLA_ZIP_RESOLVE)
#undef NORVELLA_ZIP_RESOLVE
    loaded.ok = true;
    return loaded;
}

} // namespace

const ZipLibrary* ZipLibrary::Get(QString* why)
{
    // A function-local static is initialised once and thread-safely, so a failed load is never
    // retried.
    static const Loaded loaded = Load();
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.library : nullptr;
}
