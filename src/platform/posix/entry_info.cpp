#include "platform/entry_info.h"

#include <sys/stat.h>

#include "platform/posix/descriptor.h"

namespace tw::platform {

Result<EntryInfo> entry_info(const Path& path) {
    struct stat status{};
    if (lstat(path.c_str(), &status) != 0) return fail_errno();
    return EntryInfo{S_ISDIR(status.st_mode), static_cast<std::uint64_t>(status.st_size), S_ISLNK(status.st_mode)};
}

}  // namespace tw::platform
