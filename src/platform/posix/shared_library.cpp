#include "platform/shared_library.h"

#include <dlfcn.h>

namespace tw::platform {

Result<void*> load_symbol(const char* library, const char* symbol) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return fail(dlerror());
    void* address = dlsym(handle, symbol);
    if (address == nullptr) return fail("{} has no {}", library, symbol);
    return address;
}

}  // namespace tw::platform
