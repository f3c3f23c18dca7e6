/*
 * Takes files through staging, listing, removal and sending, in a temporary home. Staging copies a
 * file into the inbox folder, and the list is read back from what lies there, so files put there
 * by hand turn up too. Sending builds one message from the staged files and passes it to two
 * callbacks, which the test replaces to record their order.
 */
#include "workspace/attachments.h"

#include "platform/folders.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::workspace {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;

// One line per attachment, as id, name, size and status, in the order of the list, so a test
// checks content and order together.
std::vector<std::string> listed() {
    std::vector<std::string> lines;
    for (const auto& file : list_attachments()) {
        lines.push_back(fmt::format("{}|{}|{}|{}", file.id, file.original_name, file.size, file.status));
    }
    return lines;
}

TEST(Attachments, FilesStagedAtOneMomentStayApartAndInsideTheInbox) {
    const test::TempHome home;
    // The id comes from the time in milliseconds and moves on while it is taken: 1000, 1001, 1002.
    // The list shows the highest first.
    const Instant moment(std::chrono::milliseconds(1000));
    const auto source = to_text(home.write("a-b.txt", "abc"));
    must(stage_attachment({source}, moment));
    must(stage_attachment({source}, moment));
    const auto renamed = must(stage_attachment({source, "../a:b*c.txt"}, moment));

    // The answer keeps the name as given, but in the inbox the slash, colon and asterisk each
    // become "_", so "../" can't lead out of the folder.
    EXPECT_EQ(renamed.original_name, "../a:b*c.txt");
    EXPECT_EQ(must(platform::read_file(to_path(renamed.staged_path))), "abc");
    EXPECT_THAT(listed(), ElementsAre("1002|.._a_b_c.txt|3|staged", "1001|a-b.txt|3|staged", "1000|a-b.txt|3|staged"));

    must(remove_attachment("1001"));
    EXPECT_THAT(listed(), ElementsAre("1002|.._a_b_c.txt|3|staged", "1000|a-b.txt|3|staged"));
    // "100" is the start of both remaining ids, but only a whole id matches.
    EXPECT_EQ(error_of(remove_attachment("100")), "no attachment with id 100");
}

TEST(Attachments, FoldersAreNeverStagedListedOrCleared) {
    const test::TempHome home;
    const auto folder = to_text(home.path());
    EXPECT_EQ(error_of(stage_attachment({folder})), folder + " is a directory (drop a file, not a folder)");
    EXPECT_THAT(error_of(stage_attachment({to_text(home / "gone")})), testing::StartsWith("cannot stat "));

    home.write(".vavorodo/workspace/inbox/by_hand", "");
    must(platform::create_folders(home / ".vavorodo/workspace/inbox/1-folder"));
    // A file without an id in its name is listed with an empty one. The empty id must still not
    // remove it, though clearing does and counts it.
    EXPECT_THAT(listed(), ElementsAre("|by_hand|0|missing"));
    EXPECT_EQ(error_of(remove_attachment("")), "no attachment with id ");
    EXPECT_EQ(must(clear_attachments()), 1);
    EXPECT_TRUE(platform::is_folder(home / ".vavorodo/workspace/inbox/1-folder"));
}

TEST(Attachments, TidewellsOwnFilesAreNeverStaged) {
    const test::TempHome home;
    const auto data = must(platform::app_data_dir());
    for (const auto& file :
         std::vector{platform::chat_json_path(), data / "secrets.json", data / "pairing/identity.json"}) {
        SCOPED_TRACE(to_text(file));
        // The file has to exist, or the refusal could come from its absence instead of its place.
        must(platform::create_folders(file.parent_path()));
        must(platform::replace_file(file, "{}"));
        EXPECT_THAT(error_of(stage_attachment({to_text(file)})),
                    testing::MatchesRegex(".* lies in Tidewell's own folder .*, which holds its keys and settings, so "
                                          "it is not attached"));
    }
    EXPECT_TRUE(list_attachments().empty());
}

TEST(Attachments, TheMessageNamesEachFileAfterTheUsersText) {
    const std::vector<StagedAttachment> files = {{.staged_path = "/in/1-a`b", .size = 12}};
    // A no-break space counts as blank, so no user text precedes the list. The backtick in the
    // path is escaped because the path itself stands between backticks.
    EXPECT_EQ(build_attachment_message(files, " \u00a0"), "Attached files:\n- `/in/1-a\\`b` (12 bytes)\n");
    EXPECT_THAT(build_attachment_message(files, " read this\n"), testing::StartsWith("read this\n\nAttached files:\n"));
}

TEST(Attachments, SendingCopiesBeforeItLeavesThePageAndKeepsTheFiles) {
    const test::TempHome home;
    std::vector<std::string> steps;
    // Starts out as success. The callback captures it by reference, so assigning to it later makes
    // the same chat fail.
    Result<void> opening;
    const ChatHandover chat{
        .copy_to_clipboard =
            [&](const std::string& message) {
                steps.push_back(message);
                return Result<void>();
            },
        .open_chat =
            [&] {
                steps.emplace_back("open");
                return opening;
            },
    };
    EXPECT_EQ(error_of(send_attachments_to_chat({}, chat)), "no staged attachments to send");

    must(stage_attachment({to_text(home.write("a.txt", "abc"))}));
    const auto message = must(send_attachments_to_chat("look", chat));
    // The exact list also shows that the earlier attempt with nothing staged called neither
    // callback.
    EXPECT_THAT(steps, ElementsAre(message, "open"));

    opening = fail("the gateway is not responding");
    EXPECT_EQ(error_of(send_attachments_to_chat({}, chat)), "the gateway is not responding");
    // The file is still staged after one send that worked and one that failed, so the user can try
    // again.
    EXPECT_EQ(list_attachments().size(), 1);
}

}  // namespace
}  // namespace tw::workspace
