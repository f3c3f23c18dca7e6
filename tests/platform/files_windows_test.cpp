#include <cstdint>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/entry_info.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/windows/win32.h"
#include "support/results.h"
#include "support/temp_home.h"

// After <windows.h>, which it needs.
#include <tlhelp32.h>

namespace tw::platform {
namespace {

using test::must;

/// Holds every thread of a process still. Windows stops a thread only on its way back from a system call, and tells its
/// registers only once it has stopped, so the process stands still by the time this is made.
class Stopped {
public:
    explicit Stopped(ProcessId process) {
        const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
        THREADENTRY32 entry{.dwSize = sizeof entry};
        for (bool more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
            if (entry.th32OwnerProcessID != process) continue;
            Handle thread(OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID));
            if (!thread || SuspendThread(thread.get()) == static_cast<DWORD>(-1)) continue;
            CONTEXT registers{.ContextFlags = CONTEXT_CONTROL};
            GetThreadContext(thread.get(), &registers);
            threads_.push_back(std::move(thread));
        }
    }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;
    ~Stopped() {
        for (const auto& thread : threads_) {
            ResumeThread(thread.get());
        }
    }

private:
    std::vector<Handle> threads_;
};

std::uint64_t size_of(const Path& file) {
    WIN32_FILE_ATTRIBUTE_DATA status{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &status)) return 0;
    return (std::uint64_t{status.nFileSizeHigh} << 32) | status.nFileSizeLow;
}

TEST(WindowsFiles, AKilledWriterLeavesTheOldContentOrTheNewAndNoOtherFile) {
    // What the writer writes in turn, each more than it hands the system in one call, so that a temporary file can be
    // seen part written.
    constexpr std::uint64_t kOne = 20'000'000;
    constexpr std::uint64_t kOther = 17'000'000;
    const test::TempHome home;
    const auto file = home.write("state", std::string(kOne, '1'));
    std::promise<void> started;
    bool announced = false;
    const auto on_output = [&](Stream, std::string_view) {
        if (!std::exchange(announced, true)) started.set_value();
    };
    const auto writer = must(
        Process::start({.program = must(sibling_program("tw_test_child")), .args = {"keep-replacing", to_text(file)}},
                       {.on_output = on_output}));
    started.get_future().wait();

    // Killed once it is seen, held still, with its temporary file neither empty nor whole: in the middle of a write. An
    // empty or whole one may have been caught between creating the file and marking it, or between clearing the mark
    // and the rename, two calls that no system makes one.
    const auto killed_while_writing = test::eventually([&] {
        const Stopped stopped(writer->id());
        for (const auto& entry : must(list_folder(home.path()))) {
            const auto size = size_of(entry);
            if (entry == file || size == 0 || size == kOne || size == kOther) continue;
            writer->kill();
            return true;
        }
        return false;
    });
    ASSERT_TRUE(killed_while_writing);
    writer->wait();

    const auto content = must(read_file(file));
    EXPECT_TRUE(content.size() == kOne || content.size() == kOther) << content.size() << " bytes";
    EXPECT_EQ(must(list_folder(home.path())), std::vector{file});
}

/// Opens `file` as another program would, sharing what `share` says.
Handle held_open(const Path& file, DWORD share) {
    return Handle(
        CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Wine refuses the rename while any handle is open on the file, so whether one that lets others delete the file
// still holds up a replacement on Windows, where the rename has POSIX semantics, is not shown here.
TEST(WindowsFiles, AReplacementWaitsSecondsForAProgramThatHoldsTheFileToLetGo) {
    const test::TempHome home;
    const auto file = home.write("state", "old");
    auto holder = held_open(file, FILE_SHARE_READ);
    ASSERT_TRUE(holder);
    auto letting_go = std::async(std::launch::async, [&] {
        Sleep(1500);
        holder.close();
    });
    must(replace_file(file, "new"));
    letting_go.wait();
    EXPECT_EQ(must(read_file(file)), "new");
    EXPECT_EQ(must(list_folder(home.path())), std::vector{file});
}

// Windows keeps paths to 260 characters unless the machine's `LongPathsEnabled` is set, which it is not by default.
// Wine gives no canonical path of more than 260 characters, so that is not tried here.
TEST(WindowsFiles, AFileDeeperThan260CharactersIsWrittenReadListedAndRemoved) {
    const test::TempHome home;
    const auto top = home / "node_modules";
    auto deep = top;
    while (deep.native().size() <= 300) {
        deep /= to_path(std::string(40, 'd'));
    }
    const auto file = deep / "package.json";

    must(replace_file(file, "{}"));
    must(append_file(file, "\n"));
    EXPECT_EQ(must(read_file(file)), "{}\n");
    EXPECT_TRUE(is_file(file));
    EXPECT_TRUE(is_folder(deep));
    EXPECT_FALSE(must(entry_info(file)).is_link);
    EXPECT_EQ(must(list_folder(deep)), std::vector{file});
    must(rename_path(file, deep / "moved.json"));
    EXPECT_EQ(must(read_file(deep / "moved.json")), "{}\n");
    must(copy_regular_file(deep / "moved.json", file));
    must(set_mode(file, 0444));
    must(set_modification_time(file, 1'000'000'000));
    EXPECT_EQ(must(list_folder_entries(top)).size(), 1U);

    must(remove_tree(top));
    EXPECT_FALSE(path_exists(top));
}

}  // namespace
}  // namespace tw::platform
