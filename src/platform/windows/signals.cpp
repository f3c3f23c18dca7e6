#include "platform/signals.h"

#include "base/guarded.h"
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

class ConsoleWatch final : public TerminationWatch {
public:
    explicit ConsoleWatch(std::function<void()> on_request) { listener().exchange(std::move(on_request)); }

    ~ConsoleWatch() override {
        SetConsoleCtrlHandler(on_console_event, FALSE);
        listener().exchange(nullptr);
    }
};

}  // namespace

Result<std::unique_ptr<TerminationWatch>> TerminationWatch::start(std::function<void()> on_request) {
    auto watch = std::make_unique<ConsoleWatch>(std::move(on_request));
    if (!SetConsoleCtrlHandler(on_console_event, TRUE)) return fail_win32();
    return watch;
}

}  // namespace tw::platform
