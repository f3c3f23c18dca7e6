// A child process for the tests on Windows, which has no `sh` to play that part. Its first argument says what it does;
// given any other, it prints its arguments.

#include <array>
#include <filesystem>
#include <iostream>
#include <thread>

#include "base/text.h"
#include "platform/browser.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/process_table.h"
#include "platform/system.h"
#include "platform/windows/hidden_window.h"
#include "platform/windows/win32.h"

using namespace tw;
using namespace tw::platform;

namespace {

/// run-with NAME=VALUE... -- PROGRAM ARGUMENT...
int run_with(const std::vector<std::string>& args) {
    auto word = args.begin() + 1;
    for (; *word != "--"; ++word) {
        const auto equals = word->find('=');
        set_env(word->substr(0, equals), word->substr(equals + 1));
    }
    const auto result = run({.program = to_path(word[1]),
                             .args = {word + 2, args.end()},
                             .input = Stdio::Inherit,
                             .output = Stdio::Inherit,
                             .errors = Stdio::Inherit});
    if (!result) print_error("{}: {}", word[1], result.error());
    return result ? result->exit_code : 127;
}

/// The top-level windows of the class `wanted_kind` of the processes whose program has the file name `program`.
std::vector<HWND> windows_of(const std::wstring& program, const std::wstring& wanted_kind) {
    struct Search {
        std::wstring program;
        std::wstring kind;
        std::vector<HWND> found;
    } search{program, wanted_kind, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(data);
            std::array<wchar_t, 64> kind{};
            GetClassNameW(window, kind.data(), kind.size());
            DWORD id = 0;
            GetWindowThreadProcessId(window, &id);
            const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
            std::array<wchar_t, MAX_PATH> image{};
            DWORD size = image.size();
            if (std::wstring_view(kind.data()) == wanted.kind && process &&
                QueryFullProcessImageNameW(process.get(), 0, image.data(), &size) &&
                std::filesystem::path(image.data()).filename() == wanted.program) {
                wanted.found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

/// tell PROGRAM close|end-session|dismiss: sends what `taskkill` without /F, or the end of the session, sends each of
/// its hidden windows, or presses OK in each of its message boxes. Prints how many it reached.
int tell(const std::string& program, const std::string& what) {
    const auto windows = windows_of(widen(program), what == "dismiss" ? L"#32770" : L"TidewellSession");
    for (HWND window : windows) {
        if (what == "dismiss") {
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        } else if (what == "close") {
            PostMessageW(window, WM_CLOSE, 0, 0);
        } else {
            DWORD_PTR answer = FALSE;
            SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
            print_line("may end: {}", answer == TRUE);
            SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
        }
    }
    print_line("told {}", windows.size());
    return windows.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = enter_main(argc, argv);
    const auto& role = args.at(0);

    if (role == "run-with") return run_with(args);
    if (role == "surroundings") {
        write_stdout(get_env(args.at(1)).value_or("(unset)") + "|" + to_text(std::filesystem::current_path()));
    } else if (role == "echo-twice") {
        for (std::string line; std::getline(std::cin, line);) {
            write_stdout(line + "\n");
            write_stderr(line + "\n");
        }
        return 7;
    } else if (role == "sleep") {
        if (args.size() > 1) std::ignore = replace_file(to_path(args[1]), "");
        std::this_thread::sleep_for(std::chrono::minutes(1));
    } else if (role == "keep-replacing") {
        const auto file = to_path(args.at(1));
        const std::string one(20'000'000, '1');
        const std::string other(17'000'000, '2');
        bool announced = false;
        while (replace_file(file, other) && replace_file(file, one)) {
            if (!std::exchange(announced, true)) print_line("writing");
        }
        return 1;
    } else if (role == "start-sleeper") {
        const auto sleeper = Process::start(
            {.program = *current_executable(), .args = {"sleep"}, .input = Stdio::Inherit, .output = Stdio::Inherit});
        print_line("{}", (*sleeper)->id());
        if (args.at(1) == "and-leave") std::_Exit(0);
        (*sleeper)->wait();
    } else if (role == "exit-at-once") {
        exit_now(5);
    } else if (role == "tell") {
        return tell(args.at(1), args.at(2));
    } else if (role == "start-detached-sleeper") {
        // Asks to leave any job that this child is in, as a detached start does.
        const auto sleeper = start_detached({.program = *current_executable(), .args = {"sleep"}});
        print_line("{}", *sleeper);
        std::this_thread::sleep_for(std::chrono::minutes(1));
    } else if (role == "kill") {
        return kill_process(parse_integer<ProcessId>(args.at(1)).value()) ? 0 : 1;
    } else if (role == "hold-hand-over") {
        // The owner of the profile `args[1]`, which takes a later start's call and never answers it, as one that hangs.
        const UINT hand_over = RegisterWindowMessageW(L"TidewellHandOver");
        const auto window = HiddenWindow::open(
            L"TidewellProfile", widen(args.at(1)), [hand_over](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (message != hand_over) return std::nullopt;
                print_line("asked");
                std::this_thread::sleep_for(std::chrono::minutes(1));
                return 0;
            });
        if (!window) return 1;
        print_line("open");
        std::this_thread::sleep_for(std::chrono::minutes(1));
    } else if (role == "hold-browser") {
        const BrowserCommand command{.program = *sibling_program("tw_test_browser"),
                                     .args = {args.begin() + 1, args.end()}};
        const auto browser = BrowserProcess::start(command);
        print_line("{}", (*browser)->id());
        std::this_thread::sleep_for(std::chrono::minutes(1));
    } else {
        write_stdout(join(args, "|"));
    }
    return 0;
}
