#include "platform/windows/spawn.h"

#include <array>

#include "base/text.h"
#include "platform/command.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/windows_syntax.h"

namespace tw::platform {
namespace {

/// The two ends of one of the child's standard streams. `ours` is null unless it is a pipe.
struct StreamEnds {
    Handle ours;
    Handle childs;
};

Result<Handle> open_for_child(const wchar_t* name, DWORD access) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, /*bInheritHandle=*/TRUE};
    Handle handle(
        CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!handle) return fail_win32();
    return handle;
}

/// A named pipe, because waiting on an anonymous one cannot be interrupted. Its one instance is the child's.
Result<StreamEnds> create_pipe(bool is_input) {
    constexpr DWORD kCapacity = 64 * 1024;
    const auto name = widen(unique_name(R"(\\.\pipe\tidewell-)"));
    const DWORD direction = is_input ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND;
    Handle ours(CreateNamedPipeW(name.c_str(),
                                 direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS,
                                 1,
                                 kCapacity,
                                 kCapacity,
                                 0,
                                 nullptr));
    if (!ours) return fail_win32();
    const DWORD access = is_input ? GENERIC_READ | FILE_WRITE_ATTRIBUTES : GENERIC_WRITE | FILE_READ_ATTRIBUTES;
    TW_TRY(auto childs, open_for_child(name.c_str(), access));
    return StreamEnds{std::move(ours), std::move(childs)};
}

Result<StreamEnds> connect(DWORD stream, Stdio kind) {
    if (kind == Stdio::Pipe) return create_pipe(stream == STD_INPUT_HANDLE);
    // A program without a console has no streams to hand on.
    HANDLE own = kind == Stdio::Inherit ? GetStdHandle(stream) : nullptr;
    HANDLE copy = nullptr;
    if (own != nullptr && own != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return StreamEnds{{}, Handle(copy)};
    }
    TW_TRY(auto nowhere, open_for_child(L"NUL", GENERIC_READ | GENERIC_WRITE));
    return StreamEnds{{}, std::move(nowhere)};
}

/// Gives a child the handles listed and no other, not even those of a child that another thread is starting.
class StartupInfo {
public:
    StartupInfo(std::vector<HANDLE> inherited, std::array<HANDLE, 3> streams) : inherited_(std::move(inherited)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes_.resize(size);
        info_.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
        InitializeProcThreadAttributeList(info_.lpAttributeList, 1, 0, &size);
        UpdateProcThreadAttribute(info_.lpAttributeList,
                                  0,
                                  PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                  inherited_.data(),
                                  inherited_.size() * sizeof(HANDLE),
                                  nullptr,
                                  nullptr);
        info_.StartupInfo = {.cb = sizeof info_,
                             .dwFlags = STARTF_USESTDHANDLES,
                             .hStdInput = streams[0],
                             .hStdOutput = streams[1],
                             .hStdError = streams[2]};
    }

    StartupInfo(const StartupInfo&) = delete;
    StartupInfo& operator=(const StartupInfo&) = delete;
    ~StartupInfo() { DeleteProcThreadAttributeList(info_.lpAttributeList); }

    STARTUPINFOW* get() { return &info_.StartupInfo; }

private:
    std::vector<HANDLE> inherited_;
    std::vector<std::byte> attributes_;
    STARTUPINFOEXW info_{};
};

/// Resolved here, because the system's own search would begin in the working directory.
Result<Path> locate(const Path& program) {
    if (program.has_parent_path()) {
        return query_text(
            [&](wchar_t* text, DWORD size) { return GetFullPathNameW(program.c_str(), size, text, nullptr); });
    }
    if (auto found = find_on_path(to_text(program))) return *found;
    return fail_win32(ERROR_FILE_NOT_FOUND);
}

Result<std::wstring> terminated(const std::string& text) {
    if (text.find('\0') != std::string::npos) return fail("an argument or variable holds a NUL byte");
    return widen(text) + L'\0';
}

Result<std::wstring> environment_block(const Command& command) {
    std::wstring block;
    for (const auto& entry : environment_entries(command)) {
        TW_TRY(const auto text, terminated(entry));
        block += text;
    }
    return block + L'\0';
}

/// A child gets an unseen console of its own, unless it is to use the one that this process has.
DWORD console_flag(const Command& command) {
    const bool inherits =
        command.input == Stdio::Inherit || command.output == Stdio::Inherit || command.errors == Stdio::Inherit;
    return inherits && GetConsoleCP() != 0 ? 0 : CREATE_NO_WINDOW;
}

}  // namespace

Result<Suspended> create_suspended(const Command& command,
                                   std::vector<HANDLE> inherited,
                                   std::array<HANDLE, 3> streams,
                                   DWORD extra_flags) {
    TW_TRY(const auto program, locate(command.program));
    TW_TRY(auto line, windows_command_line(to_text(program), command.args, command.verbatim_args).and_then(terminated));
    TW_TRY(auto environment, environment_block(command));
    StartupInfo startup(std::move(inherited), streams);
    const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                        console_flag(command) | extra_flags;
    PROCESS_INFORMATION created{};
    if (!CreateProcessW(program.c_str(),
                        line.data(),
                        nullptr,
                        nullptr,
                        /*bInheritHandles=*/TRUE,
                        flags,
                        environment.data(),
                        command.working_dir ? command.working_dir->c_str() : nullptr,
                        startup.get(),
                        &created)) {
        return fail_win32();
    }
    return Suspended{Handle(created.hProcess), Handle(created.hThread)};
}

Result<Handle> enclose_in_job(const Handle& process, DWORD limits) {
    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return fail_win32();
    TW_CHECK(set_job_limits(job, limits));
    if (!AssignProcessToJobObject(job.get(), process.get())) return fail_win32();
    return job;
}

Result<void> set_job_limits(const Handle& job, DWORD limits) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION information{.BasicLimitInformation = {.LimitFlags = limits}};
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &information, sizeof information)) {
        return fail_win32();
    }
    return {};
}

Result<Spawned> spawn(const Command& command, bool detached) {
    TW_TRY(auto input, connect(STD_INPUT_HANDLE, command.input));
    TW_TRY(auto output, connect(STD_OUTPUT_HANDLE, command.output));
    TW_TRY(auto errors, connect(STD_ERROR_HANDLE, command.errors));
    const std::array streams{input.childs.get(), output.childs.get(), errors.childs.get()};
    const auto start = [&](DWORD extra_flags) {
        return create_suspended(command, {streams.begin(), streams.end()}, streams, extra_flags);
    };

    auto created = start(detached ? CREATE_BREAKAWAY_FROM_JOB : 0);
    if (!created && detached) created = start(0);  // Not every job may be left.
    TW_TRY(auto started, std::move(created));
    Spawned child{
        std::move(started.process), {}, std::move(input.ours), std::move(output.ours), std::move(errors.ours)};

    // The child waits until it is in the job, or it could start something outside it. The job lets none of its
    // processes leave, so that a kill ends them all: a start that asks to leave it fails instead. Its last handle is
    // this process's, so that this process's end, however it comes, ends them too.
    auto job = command.kill_descendants ? enclose_in_job(child.process, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE) : Handle();
    if (!job) TerminateProcess(child.process.get(), kKilledExitCode);
    TW_TRY(child.job, std::move(job));
    ResumeThread(started.main_thread.get());
    return child;
}

std::optional<Path> find_on_path(std::string_view name) {
    auto file = to_path(name);
    if (!file.has_extension()) file += L".exe";
    const auto path = get_env("PATH").value_or(narrow(query_text(GetSystemDirectoryW).value_or(L"")));
    for (const auto entry : split(path, ';')) {
        const auto folder = replace_all(entry, "\"", "");
        if (is_windows_absolute(folder) && is_file(to_path(folder) / file)) return to_path(folder) / file;
    }
    return std::nullopt;
}

}  // namespace tw::platform
