#include "platform/system.h"

namespace tw::platform {

Result<Path> sibling_program(std::string_view name) {
    TW_TRY(const auto executable, current_executable());
    return executable.parent_path() / to_path(program_file_name(name));
}

}  // namespace tw::platform
