/*
 * Runs an unseen window on a thread of its own. `open` starts the thread, which creates the
 * window, reports the handle or the error through a promise, and then dispatches messages until
 * WM_QUIT. `procedure` finds the object through the window's user data and offers messages to its
 * handler. The destructor posts kDestroy, which leads through WM_DESTROY to WM_QUIT, and then
 * joins the thread.
 */
#include "platform/windows/hidden_window.h"

#include <future>

namespace tw::platform {
namespace {

/// Asks the window's own thread to destroy it, which only that thread may do.
const UINT kDestroy = WM_APP + 1;

Result<void> register_class(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = name;
    // A second window of the same class finds it registered already, which is no failure.
    if (RegisterClassExW(&kind) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return fail_win32();
    return {};
}

}  // namespace

Result<std::unique_ptr<HiddenWindow>> HiddenWindow::open(const wchar_t* class_name,
                                                         const std::wstring& title,
                                                         Handler handler) {
    TW_CHECK(register_class(class_name, &HiddenWindow::procedure));
    std::unique_ptr<HiddenWindow> window(new HiddenWindow(std::move(handler)));
    std::promise<Result<HWND>> created;
    auto outcome = created.get_future();
    // The promise goes with the thread, which may still be inside `set_value` when this function has returned.
    window->thread_ = std::thread([created = std::move(created), class_name, title, self = window.get()]() mutable {
        // Not WS_VISIBLE, and no parent: HWND_MESSAGE would hide it from the session's messages.
        HWND handle = CreateWindowExW(
            0, class_name, title.c_str(), WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), self);
        // The error is fetched on this thread, because each thread has its own last error.
        created.set_value(handle != nullptr ? Result<HWND>(handle) : Result<HWND>(fail_win32()));
        if (handle == nullptr) return;
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
    });
    auto handle = outcome.get();
    if (!handle) {
        window->thread_.join();
        return tl::unexpected(handle.error());
    }
    window->window_ = *handle;
    return window;
}

HiddenWindow::~HiddenWindow() {
    if (window_ != nullptr) PostMessageW(window_, kDestroy, 0, 0);
    if (thread_.joinable()) thread_.join();
}

LRESULT CALLBACK HiddenWindow::procedure(HWND window, UINT message, WPARAM word, LPARAM data) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(data);
        // This is `self` from CreateWindowExW. Messages that come before WM_NCCREATE find null
        // here and get the default handling.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kDestroy) {
        DestroyWindow(window);
        return 0;
    }
    // Taken before the handler is asked, so that no answer of its can keep the loop from ending.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (self != nullptr) {
        // This can run before `open` has returned, since creating the window already sends
        // messages.
        if (const auto answer = self->handler_(message, word, data)) return *answer;
    }
    return DefWindowProcW(window, message, word, data);
}

}  // namespace tw::platform
