#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/files.h"
#include "platform/folders.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;
using test::must;

fs::perms mode_of(const Path& path) {
    return fs::status(path).permissions();
}

TEST(PosixFiles, AReplacementKeepsPermissionsAndLinksUnlessItHoldsASecret) {
    const test::TempHome home;
    const auto file = home.write("script", "old");
    fs::permissions(file, fs::perms(0754));
    fs::create_symlink(file, home / "link");

    must(replace_file(home / "link", "new"));
    EXPECT_TRUE(fs::is_symlink(home / "link"));
    EXPECT_EQ(must(read_file(file)), "new");
    EXPECT_EQ(mode_of(file), fs::perms(0754));

    must(replace_file(file, "secret", Access::OwnerOnly));
    EXPECT_EQ(mode_of(file), fs::perms(0600));
    EXPECT_EQ(mode_of(home.path()), fs::perms(0700));
}

TEST(PosixFiles, AWriteThatFailsPartWayLeavesTheOldContent) {
    const test::TempHome home;
    const auto file = home.write("state", "old");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit full_disk{100, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full_disk);
    const auto replaced = replace_file(file, std::string(1000, 'x'));
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_FALSE(replaced);
    EXPECT_EQ(must(read_file(file)), "old");
    EXPECT_THAT(must(list_folder(home.path())), testing::ElementsAre(file));
}

/// Whether `process` has a file open in `folder`, named or not.
bool has_open_in(pid_t process, const Path& folder) {
    const auto open = list_folder(fmt::format("/proc/{}/fd", process));
    return open && std::ranges::any_of(*open, [&](const Path& descriptor) {
               std::error_code failed;
               return fs::read_symlink(descriptor, failed).parent_path() == folder;
           });
}

TEST(PosixFiles, AKilledWriterLeavesTheOldContentOrTheNewAndNoOtherFile) {
    const test::TempHome home;
    const std::string one(4'000'000, '1');
    const std::string other(3'000'000, '2');
    const auto file = home.write("state", one);
    const auto folder = must(canonical_path(home.path()));

    // Until a kill has come in the middle of a write.
    ASSERT_TRUE(test::eventually([&] {
        const auto writer = fork();
        if (writer < 0) return false;
        if (writer == 0) {
            while (replace_file(file, other) && replace_file(file, one)) {
            }
            _exit(1);
        }
        const auto is_writing = [&] { return has_open_in(writer, folder); };
        test::eventually(is_writing);
        const bool killed_while_writing = is_writing();
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);

        const auto content = must(read_file(file));
        EXPECT_TRUE(content == one || content == other) << content.size() << " bytes";
        EXPECT_EQ(must(list_folder(home.path())), std::vector{file});
        return killed_while_writing;
    }));
    must(replace_file(file, "next"));
    EXPECT_EQ(must(read_file(file)), "next");
}

TEST(PosixFiles, AReplacementSaysWhetherItFailedAtTheRename) {
    const test::TempHome home;
    // Too long a name for the folder, which the shorter name of the new content beside it is not.
    const auto renamed = replace_file_reporting_step(home / std::string(300, 'a'), "new");
    ASSERT_FALSE(renamed);
    EXPECT_TRUE(renamed.error().at_rename);
    EXPECT_EQ(renamed.error().text, std::make_error_code(std::errc::filename_too_long).message() + " (os error 36)");
    EXPECT_THAT(must(list_folder(home.path())), testing::IsEmpty());

    const auto written = replace_file_reporting_step(home.path(), "new");
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().at_rename);
}

TEST(PosixFiles, APipeIsRefusedAndNotWaitedOn) {
    const test::TempHome home;
    const auto pipe = home / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(read_file(pipe));
    EXPECT_FALSE(append_file(pipe, "x"));
    EXPECT_FALSE(replace_file(pipe, "x"));
}

TEST(PosixFolders, FallBackFromTheVariablesToTheHomeFolder) {
    const test::TempHome home;
    unset_env("APPDATA");
    EXPECT_EQ(gateway_state_dir(), home / ".config/Tidewell");
    EXPECT_EQ(must(app_data_dir()), home / ".local/share/com.velmoracloud.tidewell");
    set_env("XDG_CONFIG_HOME", "/config");
    EXPECT_EQ(gateway_state_dir(), "/config/Tidewell");
    unset_env("HOME");
    EXPECT_FALSE(app_data_dir());
}

}  // namespace
}  // namespace tw::platform
