#include <algorithm>
#include <array>
#include <future>

#include "base/json.h"
#include "base/text.h"
#include "platform/browser.h"
#include "platform/process.h"
#include "platform/process_table.h"
#include "platform/windows/win32.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::must;

bool is_running(ProcessId id) {
    return std::ranges::count(must(running_programs()), id, &RunningProgram::id) != 0;
}

/// The stand-in browser of `tests/platform/browser/`, and what it records.
struct StandIn {
    // The record's path has to be in the environment before the start, since the browser gets its
    // environment then.
    explicit StandIn(std::vector<std::string> args = {}) {
        set_env("TW_BROWSER_RECORD", to_text(record));
        browser = must(BrowserProcess::start({.program = must(sibling_program("tw_test_browser")), .args = args}));
    }

    /// The value of `key` in the first record that has it, once there is one.
    json::Value recorded(std::string_view key) const {
        // Stays null if no such record turns up in time.
        json::Value found;
        eventually([&] {
            // Held here, since the lines are views into it.
            const auto text = read_text_file(record).value_or("");
            for (const auto line : split(text, '\n')) {
                const auto entry = json::parse_json_value(line);
                // A line that is only half written does not parse and is passed over until a later
                // try. A null value counts as not there yet. For the key "child", the line
                // {"child":1234} gives 1234.
                if (entry && entry->contains(key)) return !(found = (*entry)[std::string(key)]).is_null();
            }
            return false;
        });
        return found;
    }

    /// Sends a command, and reads the browser's next message.
    json::Value call(std::string_view command) const {
        // Each message on the pipe ends with a NUL, in both directions.
        must(browser->write(std::string(command) + '\0'));
        std::string message;
        std::array<char, 256> buffer{};
        // An answer may be longer than the buffer or come in pieces, so reading goes on until the
        // NUL. This expects one message at a time: the bytes of a second one in the same read
        // would end up in the same text.
        while (!message.ends_with('\0')) {
            const auto count = must(browser->read(buffer.data(), buffer.size()));
            if (count == 0) break;
            message.append(buffer.data(), count);
        }
        return must(json::parse_json_value(std::string_view(message).substr(0, message.size() - 1)));
    }

    // The order of these members matters: `record` is built from `home`, and `browser`, being
    // last, is destroyed first, before the folder that its record is in.
    test::TempHome home;
    Path record = home / "record.jsonl";
    std::unique_ptr<BrowserProcess> browser;
};

TEST(WindowsBrowser, ItsVersionIsThatOfItsFile) {
    // This is not the "StandIn/1.0" that the same program answers over its pipe, so the version
    // cannot have come from there.
    EXPECT_EQ(browser_version(must(sibling_program("tw_test_browser"))), "131.0.2903.70");
    EXPECT_EQ(browser_version(must(sibling_program("tw_test_child"))), std::nullopt);
}

TEST(WindowsBrowser, GetsItsTwoPipeEndsAndNoOtherHandle) {
    const auto name = widen(fmt::format(R"(Local\tidewell-test-{})", process_id()));
    // An inheritable handle goes to any child that is started with inheritance on and no list of
    // handles, which is what this test would notice.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, /*bInheritHandle=*/TRUE};
    Handle event(CreateEventW(&inheritable, TRUE, FALSE, name.c_str()));
    ASSERT_TRUE(event);

    // Started while the event is open, or there would be nothing to inherit.
    const StandIn stand_in;
    const auto answer = stand_in.call(R"({"id":7,"method":"Browser.getVersion"})");
    EXPECT_EQ(answer["id"], 7);
    EXPECT_EQ(answer["result"]["product"], "StandIn/1.0");
    const auto args = stand_in.recorded("started")["args"].get<std::vector<std::string>>();
    EXPECT_THAT(args, testing::Contains("--remote-debugging-pipe"));
    EXPECT_THAT(args, testing::Contains(testing::MatchesRegex(R"(--remote-debugging-io-pipes=\d+,\d+)")));

    // The event would outlive this handle in a browser that had inherited it.
    event.close();
    // A named event exists as long as some process has a handle to it. That the name is not found,
    // rather than refused, shows that none is left.
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(WindowsBrowser, AKillEndsTheBrowserAndWhatItStartedAndUnblocksARead) {
    const StandIn stand_in({"--start-child"});
    // Waits until the child has started, so that the kill has something to end.
    const auto child = stand_in.recorded("child").get<ProcessId>();
    auto reading = std::async(std::launch::async, [&] {
        std::array<char, 16> buffer{};
        return stand_in.browser->read(buffer.data(), buffer.size());
    });
    // Still waiting after 100 ms: the read is blocked when the kill comes.
    EXPECT_EQ(reading.wait_for(100ms), std::future_status::timeout);

    stand_in.browser->kill();
    // The kill ends the read as the end of the pipe does, with 0 bytes and no error.
    EXPECT_EQ(must(reading.get()), 0U);
    EXPECT_EQ(stand_in.browser->wait_for(10s), 1);
    EXPECT_TRUE(eventually([&] { return !is_running(child); }));
    stand_in.browser->kill();
    EXPECT_FALSE(stand_in.browser->write("{}"));
}

TEST(WindowsBrowser, EndsWithItsObjectAndWithTheProcessThatStartedIt) {
    StandIn stand_in({"--start-child"});
    // Both ids are taken first, since the object is gone after the reset.
    const auto browser = stand_in.browser->id();
    const auto child = stand_in.recorded("child").get<ProcessId>();
    stand_in.browser.reset();
    EXPECT_TRUE(eventually([&] { return !is_running(browser) && !is_running(child); }));

    // A process that holds a browser, ended as a crash or the task manager would.
    std::promise<ProcessId> announced;
    // A promise takes one value; the holder prints a single line, the id of its browser.
    const auto on_output = [&](Stream, std::string_view id) {
        announced.set_value(parse_integer<ProcessId>(trim(id)).value());
    };
    const auto holder = must(Process::start(
        {.program = must(sibling_program("tw_test_child")), .args = {"hold-browser"}}, {.on_output = on_output}));
    const auto held = announced.get_future().get();
    ASSERT_TRUE(is_running(held));
    // No destructor runs in the holder, so the browser's end cannot depend on one.
    must(kill_process(holder->id()));
    EXPECT_TRUE(eventually([&] { return !is_running(held); }));
}

// A browser started next with the same profile, as at a restart, would otherwise hand its window over to one of them.
TEST(WindowsBrowser, AllItsProcessesHaveEndedWhenItsObjectIsGone) {
    StandIn stand_in({"--start-child"});
    const auto child = stand_in.recorded("child").get<ProcessId>();
    // Opened before the reset: a handle keeps referring to its process after the end, when the id
    // alone could already belong to another, and is signalled once the process has ended.
    std::vector<Handle> processes;
    for (const auto id : {stand_in.browser->id(), child}) {
        processes.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, id));
        ASSERT_TRUE(processes.back()) << id;
    }
    stand_in.browser.reset();
    for (const auto& process : processes) {
        // Checked once, without eventually(): the reset itself must have waited for both
        // processes.
        EXPECT_TRUE(is_signalled(process.get()));
    }
}

/// While it lives, this process sees two empty keys of its own in place of the machine's and the user's registry.
class OwnRegistry {
public:
    OwnRegistry() {
        // The user's root comes last, because both keys are created below it. Redirected first, it
        // would take the machine's key into the redirected one.
        for (const auto& [root, name] : {std::pair{HKEY_LOCAL_MACHINE, L"machine"}, {HKEY_CURRENT_USER, L"user"}}) {
            HKEY key = nullptr;
            RegCreateKeyExW(
                HKEY_CURRENT_USER, (base_ + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            RegOverridePredefKey(root, key);
            // The redirection holds without this handle.
            RegCloseKey(key);
        }
    }
    // A copy's destructor would end the redirection while the first object still counts on it.
    OwnRegistry(const OwnRegistry&) = delete;
    OwnRegistry& operator=(const OwnRegistry&) = delete;
    ~OwnRegistry() {
        // The real roots come back before the delete, since base_ is a path below the user's real
        // root.
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    }

    static void set(HKEY root, const std::wstring& key, const std::wstring& value) {
        // The null name sets the key's default value, and missing keys on the way are created. The
        // size is in bytes and includes the closing null: two characters take (2 + 1) * 2 = 6.
        RegSetKeyValueW(root,
                        key.c_str(),
                        nullptr,
                        REG_SZ,
                        value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

private:
    // The process id keeps the keys of test runs at the same time apart.
    std::wstring base_ = widen(fmt::format(R"(Software\tidewell-test-{}\)", process_id()));
};

TEST(WindowsBrowser, IsTheNamedOneElseEdgeElseChromeFromTheRegistryOrTheirInstallFolders) {
    const test::TempHome home;
    const OwnRegistry registry;
    // Empty files will do, since the search does not run them.
    const auto edge = home.write(R"(x86\Microsoft\Edge\Application\msedge.exe)", "");
    const auto chrome = home.write(R"(x64\Google\Chrome\Application\chrome.exe)", "");
    const auto registered = home.write("Edge Beta/msedge.exe", "");
    set_env("ProgramFiles", to_text(home / "x64"));
    // Edge lies in the x86 folder only, so with this variable pointing elsewhere Chrome is the one
    // left to find.
    set_env("ProgramFiles(x86)", to_text(home / "nowhere"));
    EXPECT_EQ(find_browser(), chrome);
    set_env("ProgramFiles(x86)", to_text(home / "x86"));
    EXPECT_EQ(find_browser(), edge);

    const std::wstring app_paths = LR"(SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)";
    // The path is registered in quotes, which must come off before it names a file. It then wins
    // over the Edge in the install folder.
    OwnRegistry::set(HKEY_CURRENT_USER, app_paths, L'"' + registered.native() + L'"');
    EXPECT_EQ(find_browser(), registered);
    // An entry whose file is missing is passed over, and the user's entry still counts.
    OwnRegistry::set(HKEY_LOCAL_MACHINE, app_paths, (home / "missing.exe").native());
    EXPECT_EQ(find_browser(), registered);

    // The one named, or none.
    const auto named = home.write(R"(Browsers\any.exe)", "");
    set_env("TIDEWELL_BROWSER", to_text(named));
    EXPECT_EQ(find_browser(), named);
    set_env("PATH", to_text(named.parent_path()));
    // A bare name is looked up on the path, and "any" finds any.exe there.
    set_env("TIDEWELL_BROWSER", "any");
    EXPECT_EQ(find_browser(), named);
    set_env("TIDEWELL_BROWSER", to_text(home / "missing.exe"));
    // Edge and Chrome can both still be found, but a named browser that is missing gives none.
    EXPECT_EQ(find_browser(), std::nullopt);
}

}  // namespace
}  // namespace tw::platform
