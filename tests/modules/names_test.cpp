#include "modules/fixture.h"
#include "modules/unpack.h"

namespace tw::modules {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// On Windows none of these but "café.txt" fits the code page of a Western system, or Wine's.
const Files kUnicodeNames = {
    {"installer.json", manifest_text("1.0.0")},
    {"Ω-notes.txt", "omega"},
    {"日本語.txt", "nihongo"},
    {"x⁴.txt", "to the fourth"},
    {"café.txt", "coffee"},
    {"docs/Ω/" + std::string(100, 'n') + "-日本語.txt", "long"},
};

TEST_F(InstallerTest, EveryNameIsWrittenAsTheArchiveSpellsItInUnicodeFromPaxAndGnuArchivesAlike) {
    for (const auto format : {TarFormat::Pax, TarFormat::Gnu}) {
        const auto folder = home / platform::unique_name("unpacked");
        must(platform::create_folders(folder));
        must(unpack_tar_gz(tar_gz_of_bytes(format, kUnicodeNames), folder));
        EXPECT_THAT(names_in(folder),
                    ElementsAre("café.txt", "docs", "installer.json", "x⁴.txt", "Ω-notes.txt", "日本語.txt"));
        for (const auto& [name, content] : kUnicodeNames) {
            EXPECT_EQ(platform::read_file(folder / to_path(name)).value_or("(missing)"), content) << name;
        }
    }
    must(installer.install_from_bytes("weather", tar_gz_of_bytes(TarFormat::Gnu, kUnicodeNames)));
    EXPECT_EQ(must(platform::read_file(modules / "weather" / to_path("日本語.txt"))), "nihongo");
}

TEST_F(InstallerTest, AnArchiveWithANameThatCannotBeReadAsUnicodeIsRefusedWholeAndNamesTheEntry) {
    // Latin-1, as an old tar of a Western system wrote it; and bytes that a UTF-8 header cannot hold.
    const std::tuple<TarFormat, std::string, std::string> cases[] = {
        {TarFormat::Gnu, "caf\xE9.txt", R"(entry 3 ("caf\xE9.txt"): its name cannot be read as Unicode text)"},
        {TarFormat::Pax, "Ω-\xFF.txt", R"(entry 3 ("Ω-\xFF.txt"): its name cannot be read as Unicode text)"},
    };
    for (const auto& [format, name, error] : cases) {
        auto files = kUnicodeNames;
        files.insert(files.begin() + 2, {name, "x"});
        const auto archive = tar_gz_of_bytes(format, files);
        const auto folder = home / platform::unique_name("unpacked");
        must(platform::create_folders(folder));
        // Windows' libarchive keeps no bytes of a name that it could not convert.
        EXPECT_THAT(error_of(unpack_tar_gz(archive, folder)),
                    testing::AnyOf(error, "entry 3: its name cannot be read as Unicode text"));
        EXPECT_THAT(names_in(folder), testing::IsEmpty()) << name;
        EXPECT_THAT(error_of(installer.install_from_bytes("weather", archive)), HasSubstr(": entry 3")) << name;
    }
    EXPECT_THAT(names_in(modules), testing::IsEmpty());
}

}  // namespace
}  // namespace tw::modules
