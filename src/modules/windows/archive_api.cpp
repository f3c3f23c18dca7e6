#include "modules/archive_api.h"

namespace tw::modules {

Result<ArchiveApi> load_archive() {
    ArchiveApi api;
#define TW_BIND(name) api.name = &archive_##name;
    TW_ARCHIVE_FUNCTIONS(TW_BIND)
#undef TW_BIND
    return api;
}

}  // namespace tw::modules
