#include "platform/browser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/windows/spawn.h"

namespace tw::platform {
namespace {

/// What a pipe holds before a write waits. The system's default of a page would cut an asset into hundreds of waits.
constexpr DWORD kPipeCapacity = 1024 * 1024;

/// How long the browser's processes may take to end once killed: the system ends them on its own time.
constexpr DWORD kEndLimitMs = 5000;

/// One direction of the DevTools pipe. Only the browser's end is inheritable.
struct PipeEnds {
    Handle ours;
    Handle browsers;
};

Result<PipeEnds> create_pipe(bool browser_reads) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, kPipeCapacity)) return fail_win32();
    Handle reading(read);
    Handle writing(write);
    PipeEnds ends = browser_reads ? PipeEnds{std::move(writing), std::move(reading)}
                                  : PipeEnds{std::move(reading), std::move(writing)};
    if (!SetHandleInformation(ends.browsers.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return fail_win32();
    return ends;
}

/// The browser opens the pipe only when asked to, and finds its ends by their numbers, which an inherited handle keeps.
std::vector<std::string> pipe_flags(const PipeEnds& input, const PipeEnds& output) {
    const auto number = [](const Handle& handle) { return reinterpret_cast<std::uintptr_t>(handle.get()); };
    return {"--remote-debugging-pipe",
            fmt::format("--remote-debugging-io-pipes={},{}", number(input.browsers), number(output.browsers))};
}

/// Whether every process that the job held has ended, the killed ones too. True where the system cannot tell.
bool is_empty(const Handle& job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    return !QueryInformationJobObject(
               job.get(), JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr) ||
           accounting.ActiveProcesses == 0;
}

void wait_until_empty(const Handle& job, DWORD limit_ms) {
    constexpr DWORD kPauseMs = 10;
    for (DWORD waited_ms = 0; !is_empty(job) && waited_ms < limit_ms; waited_ms += kPauseMs) {
        Sleep(kPauseMs);
    }
}

class WindowsBrowser final : public BrowserProcess {
public:
    WindowsBrowser(Handle process, Handle job, Handle input, Handle output)
        : process_(std::move(process)), job_(std::move(job)), input_(std::move(input)), output_(std::move(output)) {}

    // A browser started next with the same profile, as after a restart, would hand its window over to this one's
    // processes while they end, and then end itself.
    ~WindowsBrowser() override {
        WindowsBrowser::kill();
        wait_until_empty(job_, kEndLimitMs);
    }

    [[nodiscard]] ProcessId id() const override { return GetProcessId(process_.get()); }

    Result<void> write(std::string_view bytes) override {
        const std::lock_guard lock(write_mutex_);
        return write_all(input_, bytes);
    }

    Result<std::size_t> read(char* buffer, std::size_t size) override {
        const auto most = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
        DWORD count = 0;
        // An empty write on the other side reads as nothing, which is not the end.
        while (count == 0 && most > 0) {
            if (!ReadFile(output_.get(), buffer, most, &count, nullptr)) {
                const DWORD error = GetLastError();
                return error == ERROR_BROKEN_PIPE ? Result<std::size_t>(0) : fail_win32(error);
            }
        }
        return count;
    }

    // The pipe ends when the last of the job's processes goes, since only they hold the browser's ends.
    void kill() override { TerminateJobObject(job_.get(), kKilledExitCode); }

    std::optional<int> wait_for(Duration limit) override {
        const auto timeout_ms = static_cast<DWORD>(std::clamp<Duration::rep>(limit.count(), 0, INFINITE - 1));
        if (WaitForSingleObject(process_.get(), timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD exit_code = 0;
        GetExitCodeProcess(process_.get(), &exit_code);
        return static_cast<int>(exit_code);
    }

private:
    const Handle process_;
    /// Killing on its close, so that the browser ends with this process however this process ends.
    const Handle job_;
    const Handle input_;
    const Handle output_;
    std::mutex write_mutex_;
};

Result<std::unique_ptr<BrowserProcess>> start_browser(const BrowserCommand& command) {
    TW_TRY(auto input, create_pipe(/*browser_reads=*/true));
    TW_TRY(auto output, create_pipe(/*browser_reads=*/false));
    Command process{.program = command.program, .args = command.args, .env = command.env};
    std::ranges::move(pipe_flags(input, output), std::back_inserter(process.args));

    // It gets no standard streams: nothing but its two ends.
    TW_TRY(auto started, create_suspended(process, {input.browsers.get(), output.browsers.get()}, {}, 0));
    // Put in the job before it runs, or it could start something outside it.
    auto job = enclose_in_job(started.process, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
    if (!job) TerminateProcess(started.process.get(), kKilledExitCode);
    TW_TRY(auto owned_job, std::move(job));
    // Windows lets a program bring its window to the front only while the user is busy with it, or with leave from
    // the program that the user is busy with: this one.
    AllowSetForegroundWindow(GetProcessId(started.process.get()));
    ResumeThread(started.main_thread.get());
    return std::make_unique<WindowsBrowser>(
        std::move(started.process), std::move(owned_job), std::move(input.ours), std::move(output.ours));
}

/// A browser by its App Paths name, and where its installer puts it under a Program Files folder.
struct KnownBrowser {
    std::wstring_view app_paths_name;
    std::string_view under_program_files;
};

constexpr std::array kKnownBrowsers{
    KnownBrowser{L"msedge.exe", R"(Microsoft\Edge\Application\msedge.exe)"},
    KnownBrowser{L"chrome.exe", R"(Google\Chrome\Application\chrome.exe)"},
};

/// The default value of a key, in the registry's 64-bit view or its 32-bit one.
std::optional<std::wstring> registry_text(HKEY root, const std::wstring& key, REGSAM view) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return std::nullopt;
    const auto close = [](HKEY handle) { RegCloseKey(handle); };
    const std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(close)> owned(opened, close);

    DWORD bytes = 0;
    if (RegGetValueW(opened, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(opened, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

/// The program that the App Paths entry `name` names, if it is there. Its value may be quoted.
std::optional<Path> registered_program(std::wstring_view name) {
    const auto key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + std::wstring(name);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            auto text = registry_text(root, key, view);
            if (!text) continue;
            std::erase(*text, L'"');
            if (const Path program(*text); program.is_absolute() && is_file(program)) return program;
        }
    }
    return std::nullopt;
}

std::optional<Path> installed_program(std::string_view under_program_files) {
    for (const auto* variable : {"ProgramFiles(x86)", "ProgramFiles"}) {
        const auto folder = folder_from_env(variable);
        if (folder && is_file(*folder / to_path(under_program_files))) return *folder / to_path(under_program_files);
    }
    return std::nullopt;
}

}  // namespace

Result<std::unique_ptr<BrowserProcess>> BrowserProcess::start(const BrowserCommand& command) {
    return context(start_browser(command), fmt::format("could not start {}", to_text(command.program)));
}

std::optional<std::string> browser_version(const Path& program) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<std::byte> data(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, data.data())) return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || length < sizeof(*info)) {
        return std::nullopt;
    }
    return fmt::format("{}.{}.{}.{}",
                       HIWORD(info->dwFileVersionMS),
                       LOWORD(info->dwFileVersionMS),
                       HIWORD(info->dwFileVersionLS),
                       LOWORD(info->dwFileVersionLS));
}

std::optional<Path> find_browser() {
    // The one that the user has named, or none: another would surprise.
    if (const auto named = non_blank_env("TIDEWELL_BROWSER")) {
        const auto program = to_path(*named);
        if (!program.has_parent_path()) return find_on_path(*named);
        return is_file(program) ? std::optional(program) : std::nullopt;
    }
    for (const auto& browser : kKnownBrowsers) {
        if (auto program = registered_program(browser.app_paths_name)) return program;
        if (auto program = installed_program(browser.under_program_files)) return program;
    }
    return std::nullopt;
}

}  // namespace tw::platform
