#include "modules/archive_api.h"

#include "platform/shared_library.h"

namespace tw::modules {

Result<ArchiveApi> load_archive() {
    ArchiveApi api;
#define TW_BIND(name) TW_CHECK(TW_BIND_FUNCTION(api, "libarchive.so.13", archive_, name));
    TW_ARCHIVE_FUNCTIONS(TW_BIND)
#undef TW_BIND
    return api;
}

}  // namespace tw::modules
