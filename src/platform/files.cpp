#include "platform/files.h"

#include <random>

#include "base/utf8.h"
#include "platform/system_error.h"
#include "platform/system_path.h"

namespace tw::platform {

namespace fs = std::filesystem;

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

Result<TemporaryFolder> TemporaryFolder::create(std::string_view prefix) {
    std::error_code error;
    const auto parent = fs::temp_directory_path(error);
    TW_CHECK(to_result(error));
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
