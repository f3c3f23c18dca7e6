/*
 * Installs archives and folders that carry symbolic or hard links and checks where their content
 * ends up. The victim file stands beside the modules, and its text, link count and folder must
 * come through each archive unchanged. The later tests cover what an install keeps of modes, times
 * and links, and the errors when a copy or a move cannot be done.
 */
#include <sys/stat.h>

#include "crypto/hash.h"
#include "modules/fixture.h"
#include "platform/file_copy.h"

namespace tw::modules {
namespace {

using enum TarEntry::Kind;

// `stat` follows links, so this gives the status of what a link leads to. On failure the test is
// marked failed and a zeroed status comes back, so the caller's comparisons still run.
struct stat status_of(const Path& path) {
    struct stat status{};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST_F(InstallerTest, NoMixOfLinksReachesOutsideTheModule) {
    const auto victim = home.write("outside/victim", "safe");
    const auto outside = victim.parent_path();
    // Taken before any install, because the case with a `door` folder of mode 0777 would change
    // this mode if it were applied through the link.
    const auto folder_mode = status_of(outside).st_mode;
    const TarEntry door = {"door", to_text(outside), SymbolicLink};
    const TarEntry window = {"window", to_text(victim), SymbolicLink};
    const struct {
        std::vector<TarEntry> entries;
        bool installs = false;
    } cases[] = {
        {{door, {"door/victim", "evil"}}},
        {{door, {"door/new/file", "evil"}}},
        {{door, {"door", "", Folder, 0777}}},
        {{door, {"door/link", "x", SymbolicLink}}},
        {{{"self", ".", SymbolicLink}, {"self/up", "..", SymbolicLink}, {"up/evil", "evil"}}},
        {{{"nowhere", to_text(outside / "new"), SymbolicLink}, {"nowhere/file", "evil"}}},
        {{{"twin", to_text(victim), HardLink}, {"twin", "evil"}}},
        {{{"twin", "../../outside/victim", HardLink}}},
        {{door, {"twin", "door/victim", HardLink}}},
        {{window, {"twin", "window", HardLink}}},
        {{window, {"SHA256SUMS", crypto::sha256_hex("safe") + "  window"}}},
        {{{"SHA256SUMS", "nowhere", SymbolicLink}}},
        {{window, {"window", "replaces the link", File, 0777}}, true},
        {{{to_text(victim), "lands inside"}}, true},
    };
    // Each case is copied out of the const array, so the manifest can be added to `entries`.
    for (int number = 0; auto [entries, installs] : cases) {
        SCOPED_TRACE(number++);
        entries.push_back({"installer.json", manifest_text("1")});
        const auto result = installer.install_from_bytes("weather", tar_gz(entries));
        EXPECT_EQ(result.has_value(), installs) << error_of(result);
        EXPECT_THAT(names_in(outside), ElementsAre("victim"));
        EXPECT_EQ(must(platform::read_file(victim)), "safe");
        // A hard link to the victim would leave its text as it was and show only here, as a count
        // of 2.
        EXPECT_EQ(status_of(victim).st_nlink, 1U);
        EXPECT_EQ(status_of(outside).st_mode, folder_mode);
        // `self` leads to the module's folder, so `self/up` would be made there as `up`, leading
        // to `modules`, and `up/evil` would land at this path.
        EXPECT_FALSE(platform::path_exists(modules / "evil"));
    }
}

TEST_F(InstallerTest, KeepsModesTimesNamesAndInnerLinksButNoSpecialBits) {
    must(installer.install_from_bytes("weather",
                                      tar_gz({{"installer.json", manifest_text("1")},
                                              {"bin", "", Folder, 01555},
                                              {"lib", "bin", SymbolicLink},
                                              {"lib/météo", "x", File, 06750}})));
    // `lib` leads to `bin`, so the entry `lib/météo` is expected under `bin`.
    const auto program = status_of(modules / "weather/bin/météo");
    // The mask keeps the set-user and set-group bits in view: 06750 must come out as 0750.
    EXPECT_EQ(program.st_mode & 07777, 0750U);
    EXPECT_EQ(program.st_mtime, 1'000'000'000);
    // 01555 loses its sticky bit and gains the owner's write permission: 0555 with 0200 is 0755.
    EXPECT_EQ(status_of(modules / "weather/bin").st_mode & 07777, 0755U);
}

TEST_F(InstallerTest, LinksInASourceFolderAreLeftBehind) {
    const auto folder = source(manifest_text("1"));
    must(platform::make_symbolic_link(home.path(), folder / "loop"));
    must(installer.install_module_from_dir(folder));
    EXPECT_THAT(names_in(modules / "weather"), ElementsAre("installer.json"));

    // Without its manifest, the copy would be no module at the next start.
    must(platform::remove_file(folder / "installer.json"));
    // Now the manifest itself is a link, to a readable version 2. The install must fail rather
    // than follow it, and version 1 stays.
    must(platform::make_symbolic_link(home.write("elsewhere.json", manifest_text("2")), folder / "installer.json"));
    EXPECT_THAT(error_of(installer.install_module_from_dir(folder)), HasSubstr("could not read"));
    EXPECT_EQ(installed_version(), "1");
}

// Elsewhere a folder may replace a file.
TEST_F(InstallerTest, AnEntryThatCannotBeLiftedIsNamedQuoted) {
    // Lifting the content of `pkg` would move the folder `d"x` onto the file of that name, which a
    // POSIX rename refuses.
    const auto archive = tar_gz({{"pkg/installer.json", manifest_text("1")}, {"pkg/d\"x/in", ""}, {"d\"x", ""}});
    EXPECT_THAT(error_of(installer.install_from_bytes("weather", archive)),
                testing::AllOf(StartsWith(R"(module download failed: flatten move ")"),
                               HasSubstr(R"(/d\"x" -> ")" + to_text(modules))));
}

}  // namespace
}  // namespace tw::modules
