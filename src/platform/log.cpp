#include "platform/log.h"

#include <cstdio>

#include "base/time.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace tw::platform {
namespace {

bool write_to(std::FILE* stream, std::string_view bytes) {
    return bytes.empty() ||
           (std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0);
}

}  // namespace

std::optional<Path> log_file_path() {
    if (!roaming_root()) return std::nullopt;
    return gateway_state_dir() / "tidewell.log";
}

void write_log_line(std::string_view message) {
    // Opened anew for each line, so that the user can remove the file at any time.
    if (const auto file = log_file_path()) {
        std::ignore = append_file(*file, fmt::format("[{}] {}\n", unix_seconds(), message), Access::OwnerOnly);
    }
}

bool write_stdout(std::string_view bytes) {
    return write_to(stdout, bytes);
}

bool write_stderr(std::string_view bytes) {
    return write_to(stderr, bytes);
}

}  // namespace tw::platform
