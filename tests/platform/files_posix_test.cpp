/*
 * Exercises file replacement where POSIX systems make it hard: links and modes, a write cut short,
 * a writer killed or running in another pid namespace, names that are too long, and pipes; a last
 * test covers the folder lookups. Each test works in a temporary home and lists it to see that no
 * copy stays behind. Two tests need a second process: one forks a writer and kills it, the other
 * runs itself again under `unshare` and keeps step with that run through files in the shared
 * folder.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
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
    // Files are normally created without execute bits, so 0754 on the result shows that the mode
    // was carried over from the old file.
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
    // By default this signal ends the process when a write passes the size limit; ignored, the
    // write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit drops, to 100 bytes, so the 1000 bytes below cannot all be written. The
    // hard limit stays, since an ordinary process could not raise it again.
    const rlimit full_disk{100, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full_disk);
    const auto replaced = replace_file(file, std::string(1000, 'x'));
    // Put back before the checks, because the limit holds for every file this process writes.
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_FALSE(replaced);
    EXPECT_EQ(must(read_file(file)), "old");
    EXPECT_THAT(must(list_folder(home.path())), testing::ElementsAre(file));
}

/// Whether `process` has a file open in `folder`, named or not.
bool has_open_in(pid_t process, const Path& folder) {
    // Each entry there is a link to what the process has open. A process that has ended gives no
    // list, which counts as nothing open.
    const auto open = list_folder(fmt::format("/proc/{}/fd", process));
    return open && std::ranges::any_of(*open, [&](const Path& descriptor) {
               std::error_code failed;
               // A descriptor closed since the listing gives an empty path, whose parent is not
               // the folder. A file without a name still reads as a path in its folder, so it is
               // found too.
               return fs::read_symlink(descriptor, failed).parent_path() == folder;
           });
}

TEST(PosixFiles, AKilledWriterLeavesTheOldContentOrTheNewAndNoOtherFile) {
    const test::TempHome home;
    const std::string one(4'000'000, '1');
    const std::string other(3'000'000, '2');
    const auto file = home.write("state", one);
    // The links under /proc hold resolved paths, so the folder must be resolved as well or the
    // comparison would not match.
    const auto folder = must(canonical_path(home.path()));

    // Until a kill has come in the middle of a write.
    ASSERT_TRUE(test::eventually([&] {
        const auto writer = fork();
        if (writer < 0) return false;
        if (writer == 0) {
            // The two contents differ in size and in every byte, so a mixture or a cut copy equals
            // neither.
            while (replace_file(file, other) && replace_file(file, one)) {
            }
            // Reached only when a replacement fails; leaves without running the test program's
            // exit handlers in the child.
            _exit(1);
        }
        const auto is_writing = [&] { return has_open_in(writer, folder); };
        test::eventually(is_writing);
        // Looked at again right before the kill, as the wait may have run out or the copy it saw
        // may be finished by now. If nothing is open, the round is still checked but another one
        // follows.
        const bool killed_while_writing = is_writing();
        kill(writer, SIGKILL);
        // Once the writer is reaped it can change nothing more, so the folder can be read at rest.
        waitpid(writer, nullptr, 0);

        const auto content = must(read_file(file));
        EXPECT_TRUE(content == one || content == other) << content.size() << " bytes";
        EXPECT_EQ(must(list_folder(home.path())), std::vector{file});
        return killed_while_writing;
    }));
    must(replace_file(file, "next"));
    EXPECT_EQ(must(read_file(file)), "next");
}

/// Set for the run of a test as the writer in a pid namespace of its own: the folder to write in.
constexpr const char* kWriterFolder = "TW_TEST_WRITER_FOLDER";

// As in a container or a sandbox that shares the folder: pid 1 there is another process here.
TEST(PosixFiles, ACopyWhoseWriterRunsInAnotherPidNamespaceIsLeftToIt) {
    // The same test plays both parts: with the variable set, this run is the writer inside the
    // namespace, and it returns before making a home of its own.
    if (const auto folder = get_env(kWriterFolder)) {
        // The writer, held between the naming of its copy and the rename.
        const auto copy = to_path(*folder) / to_path(temporary_copy_name(to_path(*folder)));
        must(append_file(copy, "part of the content"));
        must(replace_file(to_path(*folder) / "named", to_text(copy)));
        EXPECT_TRUE(test::eventually([&] { return path_exists(to_path(*folder) / "swept"); }));
        EXPECT_TRUE(path_exists(copy));
        return;
    }
    const test::TempHome home;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = fmt::format("--gtest_filter={}.{}", info->test_suite_name(), info->name());
    const std::vector<std::string> unshare = {"--pid", "--fork", "--mount-proc"};
    // Tried first with a program that does nothing, so that a system without the right to make
    // namespaces skips the test and does not fail it.
    const auto tried = must(run({.program = "unshare", .args = {unshare[0], unshare[1], unshare[2], "true"}}));
    if (tried.exit_code != 0) GTEST_SKIP() << "this system gives no pid namespace: " << tried.errors.bytes;

    const auto folder = must(canonical_path(home.path()));
    auto writer = std::async(std::launch::async, [&] {
        auto args = unshare;
        args.insert(args.end(), {to_text(must(current_executable())), filter});
        return must(run({.program = "unshare", .args = args, .env = {{kWriterFolder, to_text(folder)}}},
                        {.time_limit = std::chrono::minutes(1)}));
    });
    ASSERT_TRUE(test::eventually([&] { return path_exists(folder / "named"); }));
    // The writer puts down the copy before it writes `named`, so the copy exists by the time its
    // path can be read here.
    const auto copy = to_path(must(read_file(folder / "named")));
    EXPECT_THAT(remove_abandoned_copies(folder), testing::IsEmpty());
    EXPECT_TRUE(path_exists(copy));
    // Written only after the sweep, since the writer waits for this file before it checks its copy
    // and ends.
    must(replace_file(folder / "swept", ""));
    const auto ran = writer.get();
    EXPECT_EQ(ran.exit_code, 0) << ran.output.bytes << ran.errors.bytes;
    // A run whose filter matches no test can also exit with 0, so the output must show that the
    // writer's part ran.
    EXPECT_THAT(ran.output.bytes, testing::HasSubstr("[  PASSED  ] 1 test"));

    // Once old, it is taken for abandoned: nothing here can tell whether its writer still runs.
    fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::hours(2));
    EXPECT_THAT(remove_abandoned_copies(folder), testing::ElementsAre(copy));
}

TEST(PosixFiles, AReplacementSaysWhetherItFailedAtTheRename) {
    const test::TempHome home;
    // Too long a name for the folder, which the shorter name of the new content beside it is not.
    const auto renamed = replace_file_reporting_step(home / std::string(300, 'a'), "new");
    ASSERT_FALSE(renamed);
    EXPECT_TRUE(renamed.error().at_rename);
    // 300 characters exceed the 255 bytes that common Linux file systems allow for a name; 36 is
    // Linux's number for that error.
    EXPECT_EQ(renamed.error().text, std::make_error_code(std::errc::filename_too_long).message() + " (os error 36)");
    EXPECT_THAT(must(list_folder(home.path())), testing::IsEmpty());

    // The target is an existing folder, which is turned down before any rename is tried.
    const auto written = replace_file_reporting_step(home.path(), "new");
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().at_rename);
}

TEST(PosixFiles, APipeIsRefusedAndNotWaitedOn) {
    const test::TempHome home;
    const auto pipe = home / "pipe";
    // Nobody opens the other end, so a plain blocking open would wait for ever: a mistake here
    // shows as a hang, not as a failed check.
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
    // With no home folder to fall back on, the data folder is an error and not a guessed path.
    unset_env("HOME");
    EXPECT_FALSE(app_data_dir());
}

}  // namespace
}  // namespace tw::platform
