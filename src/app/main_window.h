#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/guarded.h"
#include "base/result.h"
#include "platform/opener.h"
#include "shell/window.h"

namespace tw::app {

/// `shell::open_window` in the program, a fake in a test.
using WindowFactory = std::function<Result<std::unique_ptr<shell::Window>>(shell::WindowOptions)>;

/// Whether the window follows its page from `from` to `to`. A link from the gateway's page to another site goes to the
/// user's browser instead, as one from the web UI does: it would replace the chat with a page that has no way back.
bool stays_in_window(std::string_view from, std::string_view to);

/// The one window, as the rest of the application sees it: usable from any thread, also before the window has been
/// created and after it has been closed.
class MainWindow {
public:
    MainWindow() = default;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();
    /// Opens the window on the calling thread. `options.on_call` is the caller's to set.
    Result<void> create(shell::WindowOptions options, const WindowFactory& open);

    /// On the thread that created it: serves the window until it is closed, then destroys it. Fails when the window
    /// ended without being closed, as when its browser dies.
    Result<void> run();

    /// Closes the window; before `run`, makes that return at once.
    void quit();

    [[nodiscard]] bool is_open() const;

    /// The first address of the web UI that the window showed, to which the chat page and the overlays return.
    [[nodiscard]] std::optional<std::string> dashboard_url() const { return dashboard_url_.copy(); }

    // These fail when there is no window.
    [[nodiscard]] Result<std::string> current_webview_url() const;
    Result<void> navigate(const std::string& url);
    Result<void> present();
    /// Brings the window forward, or, before it has been created, as soon as it has.
    void present_once_open();
    Result<void> write_clipboard(const std::string& text);

    /// Sends an event to the web UI or the chat page, whichever is showing.
    void emit(const std::string& event, const std::string& payload_json);
    /// Sends an event only while a document of `origin` is showing.
    void emit_to(std::string_view origin, const std::string& event, const std::string& payload_json);

    /// Shows the page a failure of the system's opener that comes after the call, as the event `tw:open-failed`. Safe
    /// to call at any time, also once this object has gone.
    [[nodiscard]] platform::OpenFailed open_failures() const;

private:
    struct Slot {
        std::unique_ptr<shell::Window> window;
        bool quit_requested = false;
        bool present_when_created = false;
    };

    Result<void> with_window(const std::function<void(shell::Window&)>& use) const;
    void capture_current_url();
    void on_page_load(const std::string& url);
    void on_drop(const std::vector<std::filesystem::path>& files);
    bool remember_dashboard(const std::string& url);

    Guarded<Slot> slot_;
    Guarded<std::optional<std::string>> dashboard_url_;
    /// This object for as long as it lives, for reports that come from threads it does not know of.
    std::shared_ptr<Guarded<MainWindow*>> self_ = std::make_shared<Guarded<MainWindow*>>(this);
};

}  // namespace tw::app
