#include "platform/files.h"

#include <algorithm>
#include <random>
#include <set>

#include "base/guarded.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/process_table.h"
#include "platform/system_error.h"
#include "platform/system_path.h"

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCopyPrefix = ".tidewell-";
constexpr std::string_view kCopySuffix = ".tmp";
constexpr std::size_t kRandomDigits = 16;
/// How long the copy of a writer that cannot be looked at from here is left to it.
constexpr auto kForeignCopyAge = std::chrono::hours(1);

/// The process id, start time and, where there is one, pid namespace that the names of this process's copies hold.
const std::string& own_mark() {
    static const std::string mark = [] {
        const auto self = process_id();
        auto own = fmt::format("{}-{}", self, process_start_time(self).value_or(0));
        if (const auto space = pid_namespace()) own += fmt::format("-{}", *space);
        return own;
    }();
    return mark;
}

bool is_hex(std::string_view digits) {
    return digits.size() == kRandomDigits && parse_integer<std::uint64_t>(digits, 16).has_value();
}

bool is_older_than(const Path& file, fs::file_time_type::duration age) {
    std::error_code error;
    const auto written = fs::last_write_time(system_form(file), error);
    return !error && fs::file_time_type::clock::now() - written > age;
}

/// Whether the file is a copy whose writer has ended. Copies named before names told their writer are taken for
/// abandoned; a writer whose start time was not known is taken for alive. A writer in another pid namespace, as in a
/// container or a sandbox that shares the folder, cannot be looked at from here: its copy is left to it until it is
/// old. Names without a namespace are those of systems without them, or of earlier versions.
bool is_abandoned_copy(const Path& file) {
    const auto name = to_text(file.filename());
    if (!name.starts_with(kCopyPrefix) || !name.ends_with(kCopySuffix)) return false;
    const auto parts = split(
        std::string_view(name).substr(kCopyPrefix.size(), name.size() - kCopyPrefix.size() - kCopySuffix.size()), '-');
    if (parts.size() == 1) return is_hex(parts[0]);
    if ((parts.size() != 3 && parts.size() != 4) || !is_hex(parts.back())) return false;
    const auto writer = parse_integer<ProcessId>(parts[0]);
    const auto started = parse_integer<std::uint64_t>(parts[1]);
    if (!writer || !started || *started == 0) return false;
    if (parts.size() == 4 && parse_integer<std::uint64_t>(parts[2]) != pid_namespace()) {
        return is_older_than(file, kForeignCopyAge);
    }
    return process_start_time(*writer) != started;
}

/// Whether `folder` is one of Tidewell's own or lies in one. Only there are state files written, and a user's folder
/// that a tool writes into may be long to list.
bool is_own_folder(const Path& folder) {
    std::vector<Path> roots = {gateway_state_dir(), tasks_dir()};
    for (const auto& root : {app_data_dir(), local_app_data_dir()}) {
        if (root) roots.push_back(*root);
    }
    const auto within = [&](const Path& root) {
        const auto resolved = canonical_path(root).value_or(root);
        return !resolved.empty() &&
               std::mismatch(resolved.begin(), resolved.end(), folder.begin(), folder.end()).first == resolved.end();
    };
    return std::ranges::any_of(roots, within);
}

/// Once for each folder, since a copy is abandoned only by a process that has ended.
void remove_abandoned_copies_once(const Path& folder) {
    static Guarded<std::set<Path>> swept;
    if (!swept.lock()->insert(folder).second || !is_own_folder(folder)) return;
    for (const auto& copy : remove_abandoned_copies(folder)) {
        print_error("[tidewell] removed {}, a copy that a process ended before finishing", to_text(copy));
    }
}

}  // namespace

Result<std::string> read_file(const Path& file, std::size_t limit) {
    TW_TRY(auto bytes, read_if_present(file, limit));
    if (!bytes) return fail_system(std::make_error_code(std::errc::no_such_file_or_directory));
    return std::move(*bytes);
}

Result<std::string> read_text_file(const Path& file) {
    TW_TRY(auto bytes, read_file(file));
    if (!utf8::is_valid(bytes)) return fail("the file is not valid UTF-8");
    return bytes;
}

Result<void> replace_file(const Path& file, std::string_view bytes, Access access) {
    auto replaced = replace_file_reporting_step(file, bytes, access);
    if (!replaced) return tl::unexpected(Error(std::move(replaced).error()));
    return {};
}

Result<void> copy_new_file(const Path& from, const Path& to) {
    std::error_code error;
    fs::copy_file(system_form(from), system_form(to), error);
    if (error && error != std::errc::file_exists) std::ignore = remove_file(to);
    return to_result(error);
}

Result<std::vector<Path>> list_folder(const Path& folder) {
    TW_TRY(const auto entries, list_folder_entries(folder));
    std::vector<Path> paths;
    paths.reserve(entries.size());
    for (const auto& entry : entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

Path absolute_path(const Path& path) {
    std::error_code error;
    const auto absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

bool path_exists(const Path& path) {
    std::error_code ignored;
    return fs::exists(system_form(path), ignored);
}

bool is_file(const Path& path) {
    std::error_code ignored;
    return fs::is_regular_file(system_form(path), ignored);
}

bool is_folder(const Path& path) {
    std::error_code ignored;
    return fs::is_directory(system_form(path), ignored);
}

std::string unique_name(std::string_view prefix) {
    std::random_device random;
    return fmt::format("{}{:08x}{:08x}", prefix, random(), random());
}

std::string temporary_copy_name(const Path& folder) {
    remove_abandoned_copies_once(folder);
    return unique_name(fmt::format("{}{}-", kCopyPrefix, own_mark())) + std::string(kCopySuffix);
}

std::vector<Path> remove_abandoned_copies(const Path& folder) {
    std::vector<Path> removed;
    for (const auto& entry : list_folder_entries(folder).value_or(std::vector<FolderEntry>())) {
        if (entry.is_folder || !is_abandoned_copy(entry.path)) continue;
        if (remove_file(entry.path).value_or(false)) removed.push_back(entry.path);
    }
    return removed;
}

Result<TemporaryFolder> TemporaryFolder::create(std::string_view prefix) {
    TW_TRY(const auto parent, temporary_dir());
    return create_in(parent, prefix);
}

Result<TemporaryFolder> TemporaryFolder::create_in(const Path& parent, std::string_view prefix) {
    return create_at(parent / to_path(unique_name(prefix)));
}

Result<TemporaryFolder> TemporaryFolder::create_at(Path path) {
    TW_CHECK(create_folders(path, Access::OwnerOnly));
    return TemporaryFolder(std::move(path));
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
    path_.swap(other.path_);
    return *this;
}

TemporaryFolder::~TemporaryFolder() {
    if (!path_.empty()) std::ignore = remove_tree(path_);
}

}  // namespace tw::platform
