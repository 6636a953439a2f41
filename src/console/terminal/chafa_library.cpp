#include "console/terminal/chafa_library.h"

#include <dlfcn.h>

namespace tb {

namespace {

const ChafaLibrary* load() {
    static ChafaLibrary lib;
    void* h = ::dlopen("libchafa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    bool all = true;
    // GLib's functions are found through chafa's handle, among its dependencies.
#define TB_CHAFA_BIND(f)                                      \
    lib.f = reinterpret_cast<decltype(&::f)>(::dlsym(h, #f)); \
    all = all && lib.f;
    TB_CHAFA_CALLS(TB_CHAFA_BIND)
#undef TB_CHAFA_BIND
    return all ? &lib : nullptr;
}

}  // namespace

const ChafaLibrary* chafa_library() {
    static const ChafaLibrary* const lib = load();
    return lib;
}

}  // namespace tb
