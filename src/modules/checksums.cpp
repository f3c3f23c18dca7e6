#include "modules/checksums.h"

#include "base/encoding.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/hash.h"
#include "modules/error.h"
#include "modules/paths.h"
#include "platform/entry_info.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::modules {
namespace {

struct ListedFile {
    std::string_view digest;
    std::string_view name;
};

/// Empty for a comment, and for a line that names no file.
std::optional<ListedFile> parse_line(std::string_view line) {
    if (line.starts_with('#')) return std::nullopt;
    for (std::size_t position = 0; position < line.size();) {
        const auto character = utf8::decode(line.substr(position));
        if (utf8::is_white_space(character.code_point)) {
            return ListedFile{line.substr(0, position), trim(line.substr(position))};
        }
        position += character.size;
    }
    return std::nullopt;
}

Result<Path> locate(const Path& root, std::string_view name) {
    const auto leads_out = manifest_invalid("SHA256SUMS references a file outside the module: {}", name);
    const auto relative = to_path(name);
    if (relative.has_root_path() || has_parent_step(relative)) return leads_out;
    auto file = platform::canonical_path(root / relative);
    if (!file || name.find('\0') != std::string_view::npos) {
        return manifest_invalid("SHA256SUMS references missing file: {}", name);
    }
    if (!lies_within(*file, root)) return leads_out;
    return file;
}

Result<void> verify(const Path& root, const ListedFile& listed) {
    TW_TRY(const auto file, locate(root, listed.name));
    crypto::Sha256 hash;
    TW_CHECK(as_io_error(platform::read_in_pieces(file, [&](std::string_view piece) { hash.add(piece); })));
    const auto digest = hex_encode(hash.finish());
    if (digest != listed.digest) return checksum_mismatch(listed.name, listed.digest, digest);
    return {};
}

}  // namespace

Result<std::vector<std::string>> verify_sha256sums(const Path& folder) {
    std::vector<std::string> verified;
    const auto list = folder / "SHA256SUMS";
    TW_TRY(const auto root, as_io_error(platform::canonical_path(folder)));
    if (!platform::entry_info(list)) {
        platform::print_error("[modules] no SHA256SUMS at {} — skipping verification", display(list));
        return verified;
    }
    TW_TRY(const auto text, as_io_error(context(platform::read_text_file(list), "SHA256SUMS")));
    for (const auto line : split_lines(text)) {
        const auto listed = parse_line(trim(line));
        if (!listed) continue;
        TW_CHECK(verify(root, *listed));
        verified.emplace_back(listed->name);
    }
    return verified;
}

}  // namespace tw::modules
