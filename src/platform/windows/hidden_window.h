#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/windows/win32.h"

namespace tw::platform {

/// A top-level window that is never shown, served by a thread of its own. Unlike a message-only window it gets what
/// the system tells every top-level window, such as the end of the session, and a program can find it by its class.
class HiddenWindow {
public:
    /// The answer to a message, or empty for the system's default handling. Runs on the window's thread.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)>;

    static Result<std::unique_ptr<HiddenWindow>> open(const wchar_t* class_name,
                                                      const std::wstring& title,
                                                      Handler handler);
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;
    /// Waits until the window's thread has ended, so the handler must not be waiting for this.
    ~HiddenWindow();

private:
    explicit HiddenWindow(Handler handler) : handler_(std::move(handler)) {}
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM word, LPARAM data);

    Handler handler_;
    HWND window_ = nullptr;
    std::thread thread_;
};

}  // namespace tw::platform
