#include "platform/instance.h"

#include "platform/files.h"
#include "platform/windows/hidden_window.h"

namespace tw::platform {
namespace {

/// The class of the window that a later start looks for, by the profile's key as its title.
constexpr const wchar_t* kHandOverClass = L"TidewellProfile";

UINT hand_over_message() {
    static const UINT message = RegisterWindowMessageW(L"TidewellHandOver");
    return message;
}

class RangeLock final : public ProfileLock {
public:
    explicit RangeLock(Handle file) : file_(std::move(file)) {}

private:
    Handle file_;
};

class WindowPoint final : public HandOverPoint {
public:
    explicit WindowPoint(std::unique_ptr<HiddenWindow> window) : window_(std::move(window)) {}

private:
    std::unique_ptr<HiddenWindow> window_;
};

}  // namespace

Result<std::unique_ptr<ProfileLock>> ProfileLock::take(const Path& folder) {
    TW_CHECK(create_folders(folder));
    const auto file = folder / to_path(kProfileLockName);
    // Shared, so that a scanner that opens the file does not look like a second start; the byte lock is what counts.
    Handle lock(CreateFileW(file.c_str(),
                            GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr,
                            OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!lock) return fail_win32();
    OVERLAPPED start{};
    if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
        if (GetLastError() == ERROR_LOCK_VIOLATION) return nullptr;
        return fail_win32();
    }
    return std::make_unique<RangeLock>(std::move(lock));
}

Result<std::unique_ptr<HandOverPoint>> HandOverPoint::open(const std::string& key, std::function<void()> on_hand_over) {
    const UINT message = hand_over_message();
    auto handler = [message, on_hand_over = std::move(on_hand_over)](
                       UINT received, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Only the session's window ends the program.
        if (received == WM_CLOSE) return 0;
        if (received != message) return std::nullopt;
        // Answered first: the later start need not wait while the window comes forward.
        ReplyMessage(0);
        // The later start has passed its right to the foreground to this process, which passes it on to the window's.
        AllowSetForegroundWindow(ASFW_ANY);
        on_hand_over();
        return 0;
    };
    TW_TRY(auto window, HiddenWindow::open(kHandOverClass, widen(key), std::move(handler)));
    return std::make_unique<WindowPoint>(std::move(window));
}

Result<void, HandOverError> detail::try_hand_over(const std::string& key, Duration wait) {
    using Kind = HandOverError::Kind;
    HWND window = FindWindowW(kHandOverClass, widen(key).c_str());
    if (window == nullptr) return tl::unexpected(HandOverError{Kind::Absent, "it has no window that answers"});
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A process that the user has just started may come to the front, and so may the one that it names.
    AllowSetForegroundWindow(owner);
    // Sent rather than posted, so that an owner that is stopped or hangs is told from one that answers.
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window,
                            hand_over_message(),
                            0,
                            0,
                            SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                            static_cast<UINT>(wait.count()),
                            &answer) != 0) {
        return {};
    }
    const DWORD code = GetLastError();
    // A window that went away meanwhile, before the message or while it was sent, belonged to an owner that has ended;
    // what the call says then depends on the moment.
    if (code == ERROR_INVALID_WINDOW_HANDLE || IsWindow(window) == FALSE) {
        return tl::unexpected(HandOverError{Kind::Absent, "it has no window that answers"});
    }
    if (code == ERROR_TIMEOUT || code == ERROR_SUCCESS) {
        return tl::unexpected(HandOverError{Kind::Silent, "its window does not answer"});
    }
    return tl::unexpected(HandOverError{Kind::Silent, fail_win32(code).value().text});
}

}  // namespace tw::platform
