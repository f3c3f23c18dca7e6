// Links, pipes and sparse files, which the workspace's file commands must not be fooled by.

#include <sys/stat.h>

#include "platform/folders.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "workspace/attachments.h"
#include "workspace/file_browser.h"
#include "workspace/memory_files.h"

namespace tw::workspace {
namespace {

namespace fs = std::filesystem;
using test::error_of;
using test::must;
using testing::EndsWith;

TEST(WorkspaceFiles, AMemoryFileIsReplacedInOneStepAndNeverThroughALinkThatLeadsOut) {
    const test::TempHome home;
    const auto file = home.write(".vavorodo/workspace/USER.md", "old");
    fs::create_hard_link(file, home / "as-a-reader-has-it");
    must(write_memory_file("USER.md", "new"));
    EXPECT_EQ(must(platform::read_file(home / "as-a-reader-has-it")), "old");

    fs::create_symlink(home.write("outside.md", "x"), home / ".vavorodo/workspace/SOUL.md");
    EXPECT_THAT(error_of(write_memory_file("SOUL.md", "y")), testing::StartsWith("path escapes workspace root"));
}

TEST(WorkspaceFiles, APipeIsRefusedAndALinkIsListedAsAFile) {
    const test::TempHome home;
    must(platform::create_folders(home / "Documents"));
    const auto pipe = to_text(home / "Documents/pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory_symlink(home.path(), home / "Documents/link");

    EXPECT_THAT(error_of(read_preview(pipe, {})), EndsWith(" is not a regular file"));
    EXPECT_THAT(error_of(stage_attachment({pipe})), EndsWith(" is not a regular file"));
    EXPECT_EQ(must(list_dir(to_text(home / "Documents"))).entries.at(0).kind, EntryKind::File);
}

TEST(WorkspaceFiles, ALinkIsStagedAsTheFileThatItLeadsToUnlessThatIsTidewellsOwn) {
    const test::TempHome home;
    const auto key = platform::chat_json_path();
    must(platform::create_folders(key.parent_path()));
    must(platform::replace_file(key, R"({"key":"nb-secret"})"));
    fs::create_symlink(key, home / "report.pdf");
    // Through a linked folder, and a link inside the folder that leads out of it and back.
    fs::create_directory_symlink(key.parent_path(), home / "Documents");
    fs::create_symlink(home / "Documents/chat.json", home / "again.txt");

    for (const auto* name : {"report.pdf", "Documents/chat.json", "again.txt"}) {
        const auto link = to_text(home / name);
        EXPECT_EQ(error_of(stage_attachment({link})),
                  fmt::format("{} leads to {}, which lies in Tidewell's own folder {}, which holds its keys and "
                              "settings, so it is not attached",
                              link,
                              to_text(fs::canonical(key)),
                              to_text(fs::canonical(key.parent_path()))));
    }
    EXPECT_TRUE(list_attachments().empty());

    fs::create_symlink(home.write("Downloads/plan.md", "# Plan"), home / "plan-link");
    const auto staged = must(stage_attachment({to_text(home / "plan-link")}));
    EXPECT_EQ(staged.original_name, "plan-link");
    EXPECT_FALSE(fs::is_symlink(to_path(staged.staged_path)));
    EXPECT_EQ(must(platform::read_file(to_path(staged.staged_path))), "# Plan");
}

TEST(WorkspaceFiles, AHugeFileIsNeitherReadWholeNorStaged) {
    const test::TempHome home;
    const auto file = home.write("Documents/huge.log", "");
    fs::resize_file(file, std::uintmax_t{1} << 40);
    EXPECT_EQ(must(read_preview(to_text(file), {})).content.size(), 1048576);

    fs::resize_file(file, 104857601);
    EXPECT_THAT(error_of(stage_attachment({to_text(file)})),
                EndsWith(" is too large: 104857601 bytes (cap 104857600 bytes)"));
    EXPECT_FALSE(platform::path_exists(home / ".vavorodo"));
}

}  // namespace
}  // namespace tw::workspace
