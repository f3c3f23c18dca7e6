/*
 * Reads, copies and links files and sets their mode and time, turning the standard library's error
 * codes into results. Paths pass through `system_form` before the standard library gets them.
 * `copy_tree` calls itself for folders and `copy_regular_file` for files; the first error ends the
 * whole copy, and what was already made stays.
 */
#include "platform/file_copy.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>

#include "platform/entry_info.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/system_path.h"

namespace tw::platform {

namespace fs = std::filesystem;

Result<void> read_in_pieces(const Path& file, FunctionRef<void(std::string_view)> take) {
    // A stream would wait on a pipe, and cannot say why it failed to open.
    TW_CHECK(read_file(file, 0));
    std::ifstream stream(system_form(file), std::ios::binary);
    std::array<char, 8192> buffer{};
    // A file of 10000 bytes arrives as 8192 and then 1808. One of exactly 8192 is followed by an
    // empty piece, since only the next read meets the end, so `take` must accept empty input.
    while (stream) {
        stream.read(buffer.data(), buffer.size());
        take({buffer.data(), static_cast<std::size_t>(stream.gcount())});
    }
    // A stream that failed to open skips the loop without reaching the end, so it is reported here
    // too.
    if (!stream.eof()) return fail_system(std::make_error_code(std::errc::io_error));
    return {};
}

Result<void> copy_regular_file(const Path& from, const Path& to) {
    std::error_code error;
    fs::copy_file(system_form(from), system_form(to), error);
    return to_result(error);
}

Result<void> copy_tree(const Path& from, const Path& to) {
    TW_CHECK(create_folders(to));
    TW_TRY(const auto entries, list_folder(from));
    for (const auto& entry : entries) {
        TW_TRY(const auto info, entry_info(entry));
        // Without this, `copy_file` would follow the link and copy its target's content.
        if (info.is_link) continue;
        const auto copy = to / entry.filename();
        TW_CHECK(info.is_folder ? copy_tree(entry, copy) : copy_regular_file(entry, copy));
    }
    return {};
}

Result<void> make_hard_link(const Path& existing, const Path& link) {
    std::error_code error;
    fs::create_hard_link(system_form(existing), system_form(link), error);
    return to_result(error);
}

Result<void> set_mode(const Path& path, unsigned mode) {
    std::error_code error;
    // For example, 04755 is applied as 0755.
    fs::permissions(system_form(path), static_cast<fs::perms>(mode) & fs::perms::all, error);
    return to_result(error);
}

// A time outside the range is moved to its nearest end, not refused: -5 is set as 0.
Result<void> set_modification_time(const Path& file, std::int64_t unix_seconds) {
    // Held to what every file system and the clock's own type can represent.
    const std::chrono::sys_seconds time(std::chrono::seconds(std::clamp<std::int64_t>(unix_seconds, 0, UINT32_MAX)));
    std::error_code error;
    fs::last_write_time(system_form(file), std::chrono::file_clock::from_sys(time), error);
    return to_result(error);
}

}  // namespace tw::platform
