#include "platform/system.h"

#include <fcntl.h>
#include <io.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/windows/win32.h"

// After <windows.h>, which it needs.
#include <shellapi.h>

namespace tw::platform {
namespace {

/// The console's code page before `enter_main`, while it is to be put back; 0 when there is nothing to put back.
std::atomic<UINT> users_code_page = 0;

/// The code page belongs to the console, not to the process, so the user's own is put back at the end.
void print_utf8_to_console() {
    const UINT before = GetConsoleOutputCP();
    if (before == 0 || before == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    users_code_page = before;
    std::atexit(leave_console);
}

}  // namespace

void leave_console() {
    if (const UINT before = users_code_page.exchange(0); before != 0) SetConsoleOutputCP(before);
}

void exit_now(int code) {
    leave_console();
    std::_Exit(code);
}

std::vector<std::string> enter_main(int /*argc*/, char** /*argv*/) {
    // In text mode the streams would change line ends, and take Ctrl+Z for the end of the input.
    for (std::FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
    print_utf8_to_console();

    // `argv` is in the local code page, which lacks most characters.
    int count = 0;
    const LocalMemory<wchar_t*> words(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(narrow(words.get()[i]));
    }
    return arguments;
}

bool has_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
           GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

ProcessId process_id() {
    return GetCurrentProcessId();
}

bool runs_as_root() {
    return false;
}

Result<Path> current_executable() {
    return query_text([](wchar_t* text, DWORD size) { return GetModuleFileNameW(nullptr, text, size); });
}

std::optional<std::string> host_name() {
    std::array<wchar_t, 256> name{};
    DWORD length = name.size();
    if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &length) || length == 0) return std::nullopt;
    return narrow({name.data(), length});
}

Result<std::uint64_t> raise_open_files_limit() {
    // Sockets are handles, which have no limit of this kind; the C runtime's own for its streams is not reached here.
    return static_cast<std::uint64_t>(_getmaxstdio());
}

Result<Path> system_program(std::string_view name) {
    TW_TRY(const auto folder, query_text(GetSystemDirectoryW));
    return Path(folder) / to_path(program_file_name(name));
}

}  // namespace tw::platform
