#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/installer.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::modules {

using test::error_of;
using test::must;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

/// Of a module that declares the command "tw_<id>".
inline std::string manifest_text(std::string_view version,
                                 std::string_view id = "weather",
                                 std::string_view binary = "tool",
                                 std::string_view min_version = "1.0.0") {
    return fmt::format(
        R"({{"id":"{0}","name":"Weather","version":"{1}","minTwVersion":"{3}","binary":{{"name":"{2}"}},)"
        R"("commands":[{{"command":"tw_{0}","action":"list"}}],"uiHooks":["#a","#b"]}})",
        id,
        version,
        binary,
        min_version);
}

struct TarEntry {
    enum Kind { File, Folder, SymbolicLink, HardLink };

    std::string name;
    std::string content;  ///< Of a link, its target.
    Kind kind = File;
    int mode = 0644;
};

inline std::string tar_gz(const std::vector<TarEntry>& entries) {
    std::string bytes(std::size_t{1} << 20, '\0');
    std::size_t used = 0;
    auto* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_gnutar(writer);
    archive_write_open_memory(writer, bytes.data(), bytes.size(), &used);
    for (const auto& [name, content, kind, mode] : entries) {
        auto* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        const int type = kind == TarEntry::Folder ? AE_IFDIR : kind == TarEntry::SymbolicLink ? AE_IFLNK : AE_IFREG;
        archive_entry_set_mode(entry, static_cast<unsigned short>(type | mode));
        archive_entry_set_mtime(entry, 1'000'000'000, 0);
        if (kind == TarEntry::SymbolicLink) archive_entry_set_symlink(entry, content.c_str());
        if (kind == TarEntry::HardLink) archive_entry_set_hardlink(entry, content.c_str());
        archive_entry_set_size(entry, kind == TarEntry::File ? static_cast<la_int64_t>(content.size()) : 0);
        archive_write_header(writer, entry);
        if (kind == TarEntry::File) archive_write_data(writer, content.data(), content.size());
        archive_entry_free(entry);
    }
    archive_write_free(writer);
    bytes.resize(used);
    return bytes;
}

/// How an archive that `tar_gz_of_bytes` writes spells a name that is not plain ASCII.
enum class TarFormat {
    Gnu,  ///< In the header itself, as bytes, in no stated encoding.
    Pax,  ///< In an extended header before the entry, as UTF-8.
};

/// One header block of a ustar archive, or of GNU tar's with `gnu`.
inline std::string tar_header(std::string_view name, std::size_t size, char type, bool gnu) {
    std::string header(512, '\0');
    const auto put = [&](std::size_t at, std::string_view text) { header.replace(at, text.size(), text); };
    put(0, name.substr(0, 99));
    put(100, "0000644");
    put(108, "0000000");
    put(116, "0000000");
    put(124, fmt::format("{:011o}", size));
    put(136, "07346545000");
    put(148, "        ");
    header[156] = type;
    // The magic and the version: "ustar", a NUL and "00"; GNU tar's "ustar  " and a NUL.
    put(257, gnu ? "ustar  " : "ustar");
    if (!gnu) put(263, "00");
    unsigned sum = 0;
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    put(148, fmt::format("{:06o}", sum));
    header[154] = '\0';
    return header;
}

inline std::string tar_padded(std::string_view data) {
    std::string padded(data);
    padded.resize((data.size() + 511) / 512 * 512, '\0');
    return padded;
}

inline std::string gzipped(std::string_view bytes) {
    std::string packed(bytes.size() + (std::size_t{1} << 16), '\0');
    std::size_t used = 0;
    auto* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_raw(writer);
    archive_write_open_memory(writer, packed.data(), packed.size(), &used);
    auto* entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_write_header(writer, entry);
    archive_write_data(writer, bytes.data(), bytes.size());
    archive_entry_free(entry);
    archive_write_free(writer);
    packed.resize(used);
    return packed;
}

/// Files whose names are written byte for byte, whatever the locale or the system: libarchive's own writer would
/// convert them. A name need not be valid UTF-8.
inline std::string tar_gz_of_bytes(TarFormat format, const std::vector<std::pair<std::string, std::string>>& files) {
    std::string tar;
    const bool gnu = format == TarFormat::Gnu;
    for (const auto& [name, content] : files) {
        const bool plain = name.size() < 100 && std::ranges::all_of(name, [](char c) { return c > 0 && c < 0x7F; });
        if (!plain && gnu && name.size() >= 100) {
            tar += tar_header("././@LongLink", name.size() + 1, 'L', gnu) + tar_padded(name + '\0');
        } else if (!plain && !gnu) {
            const auto rest = " path=" + name + "\n";
            // Its length counts its own digits.
            auto length = rest.size() + 1;
            while (std::to_string(length).size() + rest.size() != length)
                ++length;
            tar += tar_header("PaxHeaders/entry", length, 'x', gnu) + tar_padded(std::to_string(length) + rest);
        }
        tar += tar_header(gnu || plain ? std::string_view(name) : "unnamed", content.size(), '0', gnu);
        tar += tar_padded(content);
    }
    return gzipped(tar + std::string(1024, '\0'));
}

inline std::vector<std::string> names_in(const Path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : must(platform::list_folder(folder))) {
        names.push_back(to_text(entry.filename()));
    }
    std::ranges::sort(names);
    return names;
}

class InstallerTest : public testing::Test {
protected:
    /// Writes a module's folder outside the modules folder.
    Path source(const std::string& manifest, const std::vector<TarEntry>& files = {}) {
        const auto name = platform::unique_name("source");
        for (const auto& file : files) {
            home.write(name + "/" + file.name, file.content, platform::Access::Executable);
        }
        return home.write(name + "/installer.json", manifest).parent_path();
    }

    /// The version in the registry, which must also be the one on disk.
    std::string installed_version() {
        const auto entry = registry.get("weather");
        if (!entry) return "(none)";
        EXPECT_EQ(must(read_module_manifest(entry->install_dir)).version, entry->manifest.version);
        return entry->manifest.version;
    }

    test::TempHome home;
    Path modules = home / "modules";
    ModuleRegistry registry;
    Installer installer{modules, registry};
};

}  // namespace tw::modules
