/*
 * Checks reading, replacing, sweeping and versioning of files, the form of log lines, and how the
 * state and resources folders are found, on whatever platform the tests run. Each test starts from
 * a temporary home, from which the state folder and the log also take their place. The sweep of
 * abandoned copies happens at most once per folder in a process, so the order of writes in its
 * test matters.
 */
#include "platform/files.h"

#include <set>

#include "platform/folders.h"
#include "platform/log.h"
#include "platform/process_table.h"
#include "platform/system.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using test::must;
using testing::ElementsAre;

// An absent file is an empty value for `read_if_present` but an error for `read_file`. A folder is
// present yet cannot be read as a file, so it is an error for both kinds of caller. The byte 0xFF
// never occurs in UTF-8, so it cannot pass as text.
TEST(Files, MissingDiffersFromUnreadable) {
    const test::TempHome home;
    EXPECT_EQ(must(read_if_present(home / "absent")), std::nullopt);
    EXPECT_FALSE(read_file(home / "absent"));
    EXPECT_FALSE(read_if_present(home.path()));
    EXPECT_FALSE(read_text_file(home.write("binary", "\xFF")));
}

TEST(Files, AReplacementCreatesFoldersAndLeavesNothingBehind) {
    const test::TempHome home;
    const auto file = home / "new/földer/state.json";
    must(replace_file(file, "a longer first version"));
    // Shorter than the first version, so a leftover tail would show. The length is given because
    // the text ends in a null byte, which would otherwise be cut off: three letters, two line end
    // characters and the null make 6.
    must(replace_file(file, std::string_view("two\r\n\0", 6)));
    EXPECT_EQ(must(read_file(file)), std::string_view("two\r\n\0", 6));
    // A limit shortens what is returned and does not make a longer file an error.
    EXPECT_EQ(must(read_file(file, 2)), "tw");
    EXPECT_FALSE(replace_file(file.parent_path(), "a folder is not replaced"));
    EXPECT_THAT(must(list_folder(file.parent_path())), ElementsAre(file));
}

TEST(Files, CopiesThatAnEndedProcessLeftAreRemovedBeforeTheFirstWriteIntoTheirFolder) {
    const test::TempHome home;
    const auto self = process_id();
    // The writer part is a process id and a start time, each followed by a dash: "1-0-" gives
    // ".tidewell-1-0-0123456789abcdef.tmp".
    const auto copy = [&](std::string_view writer) { return fmt::format(".tidewell-{}0123456789abcdef.tmp", writer); };
    const std::vector<std::string> kept = {copy(fmt::format("{}-{}-", self, process_start_time(self).value())),
                                           copy("1-0-"),
                                           ".tidewell-theirs.tmp",
                                           "chat.json"};
    // One names no writer; the other has this process's id with a start time that is not its own,
    // so an id used again does not protect an old copy.
    const std::vector<std::string> abandoned = {copy(""), copy(fmt::format("{}-1-", self))};
    // Not through `replace_file`, whose first write would sweep the folder.
    const auto leave = [&](const Path& folder, const std::string& name) {
        must(append_file(folder / to_path(name), "secret"));
    };
    const auto names = [&](const Path& folder) {
        std::set<std::string> found;
        for (const auto& entry : must(list_folder(folder))) {
            found.insert(to_text(entry.filename()));
        }
        return found;
    };
    const auto state = gateway_state_dir();
    for (const auto& name : kept) {
        leave(state, name);
    }
    for (const auto& name : abandoned) {
        leave(state, name);
        leave(home / "user", name);
    }

    must(replace_file(state / "chat.json", "new"));
    // `chat.json` was among the kept names already, so replacing it adds nothing to the set.
    EXPECT_EQ(names(state), std::set(kept.begin(), kept.end()));
    // A folder of the user's, which may be long to list, is left as it is.
    must(replace_file(home / "user/notes.txt", "new"));
    EXPECT_THAT(names(home / "user"), testing::Contains(abandoned[0]));

    // Once in each folder: what is left later is for the next start.
    leave(state, abandoned[0]);
    // The second write into the folder does not sweep it, but the direct call below does so
    // whatever came before.
    must(replace_file(state / "chat.json", "newer"));
    EXPECT_TRUE(path_exists(state / to_path(abandoned[0])));
    EXPECT_THAT(remove_abandoned_copies(state), ElementsAre(state / to_path(abandoned[0])));
}

TEST(Files, AFilePutInThePlaceOfAnotherHasAnotherVersion) {
    const test::TempHome home;
    const auto file = home.write("state.json", "same");
    EXPECT_EQ(must(file_version_if_present(home / "absent")), std::nullopt);
    EXPECT_FALSE(file_version_if_present(home.path()));

    const auto first = must(file_version_if_present(file));
    ASSERT_TRUE(first);
    EXPECT_EQ(must(file_version_if_present(file)), first);
    // The content stays the same, so a version drawn from content alone would miss this change.
    must(replace_file(file, "same"));
    EXPECT_NE(must(file_version_if_present(file)), first);
}

TEST(Log, EachLineIsStampedAndAppended) {
    const test::TempHome home;
    log_line("first");
    log_line("second {}", 2);
    EXPECT_THAT(home.log(), testing::MatchesRegex("\\[\\w+\\] first\n\\[\\w+\\] second 2\n"));
    EXPECT_EQ(log_file_path(), home / "roaming/Tidewell/tidewell.log");
}

TEST(Folders, TheStateFolderIsAbsoluteWhateverTheEnvironmentSays) {
    const test::TempHome home;
    set_env("APPDATA", "relative");
    EXPECT_TRUE(chat_json_path().is_absolute());
    set_env(kResourcesVariable, "no such folder");
    // The variable's value is handed back as it stands, even when no such folder exists.
    EXPECT_EQ(resolve_resources_dir(), "no such folder");
}

TEST(Folders, TheResourcesAreTheFirstFolderAboveTheProgramThatHoldsTheGatewayScript) {
    const test::TempHome home;
    // Only the path matters to the search; no program is ever put there.
    const auto program = home / "app/bin/Tidewell";
    must(create_folders(home / "app/bin"));
    EXPECT_EQ(resources_beside(program), std::nullopt);

    // Without the gateway's files, the folder beside the program, as a package installs it.
    must(create_folders(home / "app/bin/resources"));
    EXPECT_EQ(resources_beside(program), home / "app/bin/resources");

    // A folder bearing the script's name does not count as the script. The search therefore goes
    // on up from `app/bin/resources` to `app/resources`, where the script is a real file, and that
    // one wins over the nearer folder.
    must(create_folders(home / "app/bin/resources" / to_path(kGatewayScript)));
    must(create_folders(home / "app/resources"));
    must(replace_file(home / "app/resources" / to_path(kGatewayScript), ""));
    EXPECT_EQ(resources_beside(program), home / "app/resources");
}

}  // namespace
}  // namespace tw::platform
