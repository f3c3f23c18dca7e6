#include <map>

#include "base/text.h"
#include "fuzz/fuzz.h"
#include "modules/fixture.h"

namespace tw::fuzz {
namespace {

namespace fs = std::filesystem;
using modules::TarEntry;

/// The module lies this deep in the temporary home, and an input has no more ".." steps. So even a faulty installer
/// harms nothing else.
constexpr std::string_view kSurroundings = "1/2/3/4";
constexpr std::size_t kMostParentSteps = 6;

/// A fuzzer cannot get checksums right, so an input describes its archive. Each line is an entry: a letter for its kind
/// (file, directory, symbolic link, hard link), its name, and its content or target.
std::vector<TarEntry> entries_of(std::string_view input, const Path& surroundings) {
    std::vector<TarEntry> entries;
    for (const auto line : split_lines(input)) {
        const auto words = split(line, '|');
        const auto kind = std::string_view("fdsh").find(words[0]);
        if (words.size() != 3 || words[0].size() != 1 || kind == std::string_view::npos) continue;
        const auto confined = [&](std::string_view path) {
            return fmt::format("{}{}", path.starts_with('/') ? to_text(surroundings) : "", path);
        };
        entries.push_back({confined(words[1]), confined(words[2]), static_cast<TarEntry::Kind>(kind), 0751});
    }
    return entries;
}

/// All that could be changed about everything but the module.
std::map<Path, std::string> bystanders(const Path& home, const Path& module) {
    std::map<Path, std::string> facts;
    for (fs::recursive_directory_iterator entry(home), end; entry != end; ++entry) {
        if (entry->path() == module) {
            entry.disable_recursion_pending();
            continue;
        }
        auto& fact = facts[entry->path()] = std::to_string(static_cast<int>(entry->symlink_status().permissions()));
        if (!entry->is_regular_file()) continue;
        fact += fmt::format(" {} {} {}",
                            entry->hard_link_count(),
                            entry->last_write_time().time_since_epoch().count(),
                            platform::read_file(entry->path()).value());
    }
    return facts;
}

void check_install(const test::TempHome& home, const Path& folder, std::string_view archive) {
    const auto module = folder / "weather";
    const auto before = bystanders(home.path(), module);
    modules::ModuleRegistry registry;
    const auto installed = modules::Installer(folder, registry).install_from_bytes("weather", archive);

    REQUIRE(bystanders(home.path(), module) == before);
    REQUIRE(platform::path_exists(module) == installed.has_value());
    REQUIRE(platform::remove_tree(module));
}

}  // namespace

void check(std::string_view input) {
    if (input.size() - replace_all(input, "..", ".").size() > kMostParentSteps) return;
    static const test::TempHome home;
    static const auto neighbour = home.write(fmt::format("{}/modules/other/file", kSurroundings), "other");
    const auto folder = neighbour.parent_path().parent_path();

    const auto archive = modules::tar_gz(entries_of(input, home / kSurroundings));
    check_install(home, folder, archive);
    check_install(home, folder, archive.substr(0, input.size() % archive.size()));
}

}  // namespace tw::fuzz
