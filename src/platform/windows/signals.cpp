#include "platform/signals.h"

#include "base/guarded.h"
#include "platform/windows/hidden_window.h"
#include "platform/windows/win32.h"

namespace tw::platform {
namespace {

/// A console handler can reach only a global. Never destroyed: the handler's thread may run while the process exits.
Guarded<std::function<void()>>& listener() {
    static auto* const instance = new Guarded<std::function<void()>>();
    return *instance;
}

/// Windows calls this on a new thread.
BOOL WINAPI on_console_event(DWORD event) {
    {
        const auto on_request = listener().lock();
        if (!*on_request) return FALSE;
        (*on_request)();
    }
    // When the console closes, returning would end the process. Staying gives it some seconds to end in order.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

/// What a hidden window hears of the session: a program that has loaded user32 gets no console event at log-off or
/// shutdown, and a program without a console window none at all. Closing the window (as `taskkill` does) is a request
/// too.
HiddenWindow::Handler session_handler(std::function<void()> on_request, HANDLE released) {
    return [on_request = std::move(on_request), released](UINT message, WPARAM word, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CLOSE) {
            on_request();
            return 0;
        }
        if (message == WM_QUERYENDSESSION) {
            on_request();
            return TRUE;
        }
        if (message == WM_ENDSESSION && word != FALSE) {
            on_request();
            // The session ends as soon as this returns, so it waits for the exit steps, which end with the watch.
            WaitForSingleObject(released, INFINITE);
            return 0;
        }
        return std::nullopt;
    };
}

class ConsoleWatch final : public TerminationWatch {
public:
    ConsoleWatch(std::function<void()> on_request, Handle released) : released_(std::move(released)) {
        listener().exchange(std::move(on_request));
    }

    /// Without a window station, as under Wine without a display, only the console's events arrive.
    void open_window(std::function<void()> on_request) {
        auto window = HiddenWindow::open(
            L"TidewellSession", L"Tidewell", session_handler(std::move(on_request), released_.get()));
        if (window) window_ = std::move(*window);
    }

    ~ConsoleWatch() override {
        SetConsoleCtrlHandler(on_console_event, FALSE);
        SetEvent(released_.get());
        window_.reset();
        listener().exchange(nullptr);
    }

private:
    Handle released_;
    std::unique_ptr<HiddenWindow> window_;
};

}  // namespace

Result<std::unique_ptr<TerminationWatch>> TerminationWatch::start(std::function<void()> on_request) {
    TW_TRY(auto released, create_event());
    auto watch = std::make_unique<ConsoleWatch>(on_request, std::move(released));
    if (!SetConsoleCtrlHandler(on_console_event, TRUE)) return fail_win32();
    watch->open_window(std::move(on_request));
    return watch;
}

}  // namespace tw::platform
