#include <array>
#include <atomic>
#include <future>
#include <latch>
#include <string_view>
#include <thread>

#include "base/guarded.h"
#include "base/text.h"
#include "platform/instance.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/windows/win32.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::must;
using Kind = HandOverError::Kind;

/// Wine without a display makes no top-level window; tests/windows/programs.test.mjs gives it a driver that does.
bool makes_windows() {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return false;
    DestroyWindow(window);
    return true;
}

TEST(WindowsHandOver, ReachesTheOwnersWindowByTheProfilesKey) {
    if (!makes_windows()) GTEST_SKIP() << "no top-level window can be made here";
    const test::TempHome home;
    const auto key = profile_key(home.path());
    EXPECT_EQ(hand_over(key, 100ms).error().kind, Kind::Absent);

    std::atomic<int> calls = 0;
    const auto point = must(HandOverPoint::open(key, [&] { ++calls; }));
    must(hand_over(key));
    must(hand_over(key));
    EXPECT_TRUE(eventually([&] { return calls == 2; }));
    EXPECT_EQ(hand_over(profile_key(home / "other"), 100ms).error().kind, Kind::Absent);
}

// The owner takes the lock before it makes its window: a start in between waits for the window.
TEST(WindowsHandOver, AStartWaitsForAnOwnerWhoseWindowIsNotThereYet) {
    if (!makes_windows()) GTEST_SKIP() << "no top-level window can be made here";
    const test::TempHome home;
    const auto key = profile_key(home.path());
    auto handed = std::async(std::launch::async, [&] { return hand_over(key, 10s); });
    std::this_thread::sleep_for(200ms);
    std::atomic<int> calls = 0;
    const auto point = must(HandOverPoint::open(key, [&] { ++calls; }));
    EXPECT_TRUE(handed.get());
    EXPECT_TRUE(eventually([&] { return calls == 1; }));
}

TEST(WindowsHandOver, AnOwnerThatDoesNotAnswerInTimeIsToldFromOneThatIsAbsent) {
    if (!makes_windows()) GTEST_SKIP() << "no top-level window can be made here";
    const test::TempHome home;
    const auto key = profile_key(home.path());
    std::latch stuck(1);
    const auto point = must(HandOverPoint::open(key, [&] { stuck.wait(); }));
    // Answered before the window comes forward, however long that takes.
    must(hand_over(key));
    const auto handed = hand_over(key, 300ms);
    ASSERT_FALSE(handed);
    EXPECT_EQ(handed.error().kind, Kind::Silent);
    EXPECT_THAT(handed.error().text, testing::HasSubstr("does not answer"));
    stuck.count_down();
}

// As an owner that is stopped and then killed: the window goes away while the later start waits for its answer.
TEST(WindowsHandOver, AnOwnerThatEndsWhileItIsAskedIsAbsent) {
    if (!makes_windows()) GTEST_SKIP() << "no top-level window can be made here";
    const test::TempHome home;
    const auto key = profile_key(home.path());
    Guarded<std::string> said;
    const auto owner =
        must(Process::start({.program = must(sibling_program("tw_test_child")), .args = {"hold-hand-over", key}},
                            {.on_output = [&](Stream, std::string_view bytes) { *said.lock() += bytes; }}));
    ASSERT_TRUE(eventually([&] { return contains(said.copy(), "open"); }));
    // The lock is free at once, as that of an owner that has ended is.
    auto handed = std::async(std::launch::async, [&] { return hand_over(key, 1min, [] { return true; }); });
    ASSERT_TRUE(eventually([&] { return contains(said.copy(), "asked"); }));
    owner->kill();

    const auto outcome = handed.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, Kind::Absent) << outcome.error().text;
}

/// This process's hidden window of the session.
HWND session_window() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD id = 0;
            GetWindowThreadProcessId(window, &id);
            std::array<wchar_t, 64> kind{};
            GetClassNameW(window, kind.data(), kind.size());
            if (id != GetCurrentProcessId() || std::wstring_view(kind.data()) != L"TidewellSession") return TRUE;
            *reinterpret_cast<HWND*>(data) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(WindowsTerminationWatch, HearsACloseAndTheEndOfTheSessionThroughAHiddenWindow) {
    if (!makes_windows()) GTEST_SKIP() << "no top-level window can be made here";
    std::atomic<int> requests = 0;
    {
        const auto watch = must(TerminationWatch::start([&] { ++requests; }));
        HWND window = session_window();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(IsWindowVisible(window));

        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(eventually([&] { return requests == 1; }));
        EXPECT_TRUE(IsWindow(window));
        DWORD_PTR answer = FALSE;
        SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &answer);
        EXPECT_EQ(answer, TRUE);
        EXPECT_EQ(requests, 2);
    }
    EXPECT_EQ(session_window(), nullptr);
}

TEST(WindowsConsole, TheCodePageIsPutBackAlsoByAnExitAtOnce) {
    constexpr UINT kUsers = 850;
    const UINT before = GetConsoleOutputCP();
    // Wine gives a console whose code page can change only to a program that it runs in a terminal.
    if (!SetConsoleOutputCP(kUsers)) GTEST_SKIP() << "this process has no console of its own";
    const auto ended = must(
        run({.program = must(sibling_program("tw_test_child")), .args = {"exit-at-once"}, .output = Stdio::Inherit}));
    EXPECT_EQ(ended.exit_code, 5);
    EXPECT_EQ(GetConsoleOutputCP(), kUsers);
    SetConsoleOutputCP(before);
}

}  // namespace
}  // namespace tw::platform
