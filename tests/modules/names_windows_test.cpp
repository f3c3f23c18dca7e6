/*
 * Unpacks and installs archives that each hold one name Windows forbids, and expects an error that
 * names the entry and its faulty part, with nothing written.
 */
#include "modules/fixture.h"
#include "modules/unpack.h"

namespace tw::modules {
namespace {

TEST_F(InstallerTest, AnArchiveWithANameThatWindowsForbidsIsRefusedWholeBeforeAnythingIsWritten) {
    // A device name counts in any case, with extensions after it and as a folder: `nul.tar.gz` and
    // `Con` are both refused.
    const std::pair<std::string, std::string> cases[] = {
        {"docs/nul.tar.gz", R"(docs/nul.tar.gz: "nul.tar.gz" is the name of a device on Windows)"},
        {"Con/readme", R"(Con/readme: "Con" is the name of a device on Windows)"},
        {"docs/trail.", R"(docs/trail.: "trail." ends with a dot or a space, which Windows would drop from the name)"},
        {"trail /readme", R"(trail /readme: "trail " ends with a dot or a space)"},
        {"a|b", R"(a|b: "a|b" holds "|", which Windows does not allow in a name)"},
    };
    for (const auto& [name, error] : cases) {
        // The bad name comes third, after two good entries, so an empty folder shows that the
        // names are checked before the first file is written.
        const auto archive = tar_gz({{"first", "x"}, {"docs/readme", "x"}, {name, "x"}, {"installer.json", "{}"}});
        const auto folder = home / platform::unique_name("unpacked");
        must(platform::create_folders(folder));
        EXPECT_THAT(error_of(unpack_tar_gz(archive, folder)), StartsWith(error));
        EXPECT_THAT(names_in(folder), testing::IsEmpty()) << name;
        EXPECT_THAT(error_of(installer.install_from_bytes("weather", archive)), HasSubstr(error));
    }
    EXPECT_THAT(names_in(modules), testing::IsEmpty());
}

}  // namespace
}  // namespace tw::modules
