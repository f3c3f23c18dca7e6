#include "workspace/memory_files.h"

#include "base/time.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::workspace {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;
using testing::StartsWith;

TEST(MemoryFiles, TheWorkspaceIsTheGivenFolderOrOneInTheHomeFolder) {
    const test::TempHome home;
    platform::set_env("TIDEWELL_WORKSPACE", "");
    EXPECT_EQ(must(workspace_root()), home / ".vavorodo/workspace");
    EXPECT_TRUE(must(list_memory_files()).empty());
    EXPECT_THAT(error_of(open_data_folder()), StartsWith("workspace does not exist yet: "));
    EXPECT_THAT(error_of(read_memory_file("USER.md")), StartsWith("workspace root does not exist: "));

    platform::unset_env("HOME");
    platform::unset_env("USERPROFILE");
    EXPECT_EQ(error_of(workspace_root()), "could not resolve workspace root (no HOME or USERPROFILE)");
    platform::set_env("TIDEWELL_WORKSPACE", to_text(home / "elsewhere"));
    EXPECT_EQ(must(workspace_root()), home / "elsewhere");
}

TEST(MemoryFiles, ListsEveryCoreFileAndThenTheNotesInDescendingOrder) {
    const test::TempHome home;
    home.write(".vavorodo/workspace/USER.md", "Ann");
    for (const std::string name : {"alpha.md", "Gamma.MD", "beta.md", "notes.txt", "old.md/inner.md"}) {
        home.write(".vavorodo/workspace/memory/" + name, "x");
    }
    const auto entries = must(list_memory_files());

    std::vector<std::string> paths;
    std::ranges::transform(entries, std::back_inserter(paths), &MemoryFileEntry::rel_path);
    ASSERT_THAT(paths,
                ElementsAre("MEMORY.md",
                            "USER.md",
                            "AGENTS.md",
                            "SOUL.md",
                            "IDENTITY.md",
                            "TOOLS.md",
                            "memory/beta.md",
                            "memory/alpha.md",
                            "memory/Gamma.MD"));
    EXPECT_EQ(entries[0].modified_at, std::nullopt);
    EXPECT_EQ(entries[1].size_bytes, 3);
    const auto modified = parse_rfc3339(entries[1].modified_at.value_or(""));
    EXPECT_LT(std::chrono::abs(now() - modified.value_or(Instant())), std::chrono::minutes(10));
    EXPECT_TRUE(entries[5].core);
    EXPECT_FALSE(entries[6].core);
}

TEST(MemoryFiles, TouchesOnlyExistingMarkdownFilesInsideTheWorkspace) {
    const test::TempHome home;
    const auto note = home.write(".vavorodo/workspace/PLAN.MD", "old");
    home.write(".vavorodo/workspace/token", "secret");
    const auto neighbour = home.write(".vavorodo/workspace2/outside.md", "outside");

    must(write_memory_file("PLAN.MD", "new"));
    EXPECT_EQ(must(read_memory_file(to_text(note))), "new");

    const std::vector<std::pair<std::string, std::string>> refusals = {
        {"notes.txt", "refusing to touch non-markdown file: .txt"},
        {"token", "refusing to touch file without extension"},
        {".md", "refusing to touch file without extension"},
        {"MEMORY.md", "file not found: "},
        {std::string("token\0.md", 9), "file not found: "},
        {"../workspace2/outside.md", "path escapes workspace root ("},
        {to_text(neighbour), "path escapes workspace root ("},
    };
    for (const auto& [path, refusal] : refusals) {
        EXPECT_THAT(error_of(read_memory_file(path)), StartsWith(refusal)) << path;
        EXPECT_THAT(error_of(write_memory_file(path, "x")), StartsWith(refusal)) << path;
    }
}

}  // namespace
}  // namespace tw::workspace
