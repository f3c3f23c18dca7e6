#include "app/main_window.h"

#include <algorithm>

#include "app/permissions.h"
#include "base/json.h"
#include "base/record.h"
#include "base/text.h"
#include "net/url.h"
#include "platform/log.h"
#include "platform/opener.h"

namespace tw::app {
namespace {

using platform::log_line;

constexpr std::string_view kBlankPage = "about:blank";

struct DroppedFiles {
    std::vector<std::string> paths;

    static constexpr auto kJson = json::record("DroppedFiles", json::field("paths", &DroppedFiles::paths));
};

bool is_dashboard_url(std::string_view url) {
    const auto parsed = net::parse_url(url);
    return parsed && parsed->origin() == web_ui_origin();
}

/// A link has no caller to answer, so a failure to open it at once is told to the page like one that comes later.
void tell_page(const std::string& url, const Error& error, const platform::OpenFailed& on_failure) {
    if (on_failure) on_failure(Error{fmt::format("Could not open {}: {}", url, error.text)});
}

/// The scheme of `url`, in lower case, when it has one; a browser reads "HTTP:" as "http:".
std::string scheme_of(std::string_view url) {
    const auto end = url.find(':');
    return end == std::string_view::npos ? "" : ascii_lower(url.substr(0, end));
}

bool is_web_address(std::string_view url) {
    const auto scheme = scheme_of(url);
    return scheme == "https" || scheme == "http";
}

/// Any page can ask for this, so only web and mail addresses are passed on: the opener would as readily run a local
/// file. A web address that Tidewell cannot read with certainty goes too, since the browser that reads it gives it no
/// rights; it is one argument of printable characters, and begins with its scheme.
void open_in_browser(const std::string& url, const platform::OpenFailed& on_failure) {
    constexpr std::string_view kMail = "mailto:";
    const auto printable = std::ranges::all_of(url, [](unsigned char c) { return c > ' ' && c != 0x7F; });
    const bool is_mail = scheme_of(url) == "mailto" && url.size() > kMail.size();
    if (!printable || (!is_mail && !is_web_address(url))) return;
    if (const auto opened = platform::open_externally(url, on_failure); !opened) {
        const auto parsed = net::parse_url(url);
        log_line(
            "could not open {} in the browser: {}", parsed ? parsed->origin() : scheme_of(url) + ":…", opened.error());
        tell_page(url, opened.error(), on_failure);
    }
}

}  // namespace

bool stays_in_window(std::string_view from, std::string_view to) {
    if (!is_web_address(to)) return true;
    const auto target = net::parse_url(to);
    // Two readers of it might disagree about its host, so it is not let in under the name of either.
    if (!target) return false;
    const auto page = net::parse_url(from);
    if (!page) return true;
    const auto gateway = gateway_origins();
    if (std::ranges::find(gateway, page->origin()) == gateway.end()) return true;
    return std::ranges::find(gateway, target->origin()) != gateway.end() || target->origin() == web_ui_origin();
}

Result<void> MainWindow::create(shell::WindowOptions options, const WindowFactory& open) {
    options.on_page_load = [this](const std::string& url) { on_page_load(url); };
    options.on_drop = [this](const auto& files) { on_drop(files); };
    const auto failures = open_failures();
    options.open_in_browser = [failures](const std::string& url) { open_in_browser(url, failures); };
    options.stays_in_window = &stays_in_window;
    options.on_warning = [](std::string_view line) {
        platform::print_error("{}", line);
        log_line("{}", line);
    };

    TW_TRY(auto window, context(open(std::move(options)), "open_window failed for main window"));
    {
        const auto slot = slot_.lock();
        slot->window = std::move(window);
        // A later start that handed over while the window was being made.
        if (std::exchange(slot->present_when_created, false)) slot->window->present();
    }
    capture_current_url();
    return {};
}

MainWindow::~MainWindow() {
    // Waits for a report that is being sent.
    self_->exchange(nullptr);
}

platform::OpenFailed MainWindow::open_failures() const {
    return [self = self_](const Error& error) {
        const auto window = self->lock();
        if (*window != nullptr) (*window)->emit("tw:open-failed", json::compact(json::Value{{"message", error.text}}));
    };
}

Result<void> MainWindow::run() {
    // Only this thread ever empties the slot, so the window can be served without holding its lock.
    shell::Window* window = nullptr;
    if (const auto slot = slot_.lock(); !slot->quit_requested) window = slot->window.get();
    Result<void> served;
    if (window != nullptr) served = window->run();
    slot_.exchange({.quit_requested = true});
    return served;
}

void MainWindow::quit() {
    const auto slot = slot_.lock();
    slot->quit_requested = true;
    if (slot->window) slot->window->quit();
}

bool MainWindow::is_open() const {
    return slot_.lock()->window != nullptr;
}

Result<std::string> MainWindow::current_webview_url() const {
    std::optional<std::string> url;
    TW_CHECK(with_window([&](shell::Window& window) { url = window.current_url(); }));
    if (!url) return fail("no page has been loaded");
    return *url;
}

Result<void> MainWindow::navigate(const std::string& url) {
    return with_window([&](shell::Window& window) { window.navigate(url); });
}

Result<void> MainWindow::present() {
    return with_window([](shell::Window& window) { window.present(); });
}

void MainWindow::present_once_open() {
    const auto slot = slot_.lock();
    if (slot->window) {
        slot->window->present();
    } else {
        slot->present_when_created = true;
    }
}

Result<void> MainWindow::write_clipboard(const std::string& text) {
    return with_window([&](shell::Window& window) { window.write_clipboard(text); });
}

void MainWindow::emit(const std::string& event, const std::string& payload_json) {
    // Without a window there is nobody to tell.
    std::ignore = with_window([&](shell::Window& window) { window.emit(event, payload_json, event_audience()); });
}

void MainWindow::emit_to(std::string_view origin, const std::string& event, const std::string& payload_json) {
    std::ignore = with_window([&](shell::Window& window) { window.emit(event, payload_json, {std::string(origin)}); });
}

Result<void> MainWindow::with_window(const std::function<void(shell::Window&)>& use) const {
    const auto slot = slot_.lock();
    if (!slot->window) return fail("main window not found");
    use(*slot->window);
    return {};
}

void MainWindow::capture_current_url() {
    constexpr std::string_view kLater = "(on_page_load will capture real URL on first page-load)";
    const auto url = current_webview_url();
    if (!url) {
        log_line("create_main_window: window.url() returned Err: {} {}", url.error(), kLater);
    } else if (*url == kBlankPage) {
        log_line("create_main_window: window.url() returned about:blank {}", kLater);
    } else if (!is_dashboard_url(*url)) {
        log_line(
            "create_main_window: window.url() returned non-dashboard URL = {} (skipping; on_page_load will capture "
            "real URL)",
            *url);
    } else if (remember_dashboard(*url)) {
        log_line("create_main_window: captured dashboard URL (immediate) = {}", *url);
    }
}

void MainWindow::on_page_load(const std::string& url) {
    if (url == kBlankPage) return;
    if (!is_dashboard_url(url)) {
        log_line("create_main_window: on_page_load: ignoring non-dashboard URL = {}", url);
    } else if (remember_dashboard(url)) {
        log_line(
            "create_main_window: on_page_load: saved dashboard URL = {} (locked, future page-loads will not overwrite)",
            url);
    }
}

void MainWindow::on_drop(const std::vector<std::filesystem::path>& files) {
    DroppedFiles dropped;
    for (const auto& file : files) {
        dropped.paths.push_back(to_text(file));
    }
    // Where the user's files lie is not for the chat page to learn.
    emit_to(web_ui_origin(), "tw:files-dropped", json::compact(dropped));
}

bool MainWindow::remember_dashboard(const std::string& url) {
    const auto stored = dashboard_url_.lock();
    if (stored->has_value()) return false;
    *stored = url;
    return true;
}

}  // namespace tw::app
