#include "shell/gtk/window.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <clocale>
#include <mutex>
#include <utility>
#include <vector>

#include "shell/gtk/appearance.h"
#include "shell/gtk/channel.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/gestures.h"
#include "shell/gtk/handles.h"
#include "shell/gtk/mailbox.h"
#include "shell/gtk/web_context.h"
#include "shell/leaving.h"
#include "shell/load_failed.h"

namespace tw::shell::gtk {
namespace {

std::string requested_url(WebKitNavigationAction* action) {
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

Owned<WebKitWebView> make_view(const WindowOptions& options) {
    const auto context = make_web_context(options.data_dir, options.content_security_policy);
    gpointer view = g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                 "web-context",
                                 context.get(),
                                 "is-controlled-by-automation",
                                 static_cast<gboolean>(options.automation),
                                 nullptr);
    return Owned<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
}

class WebKitWindow final : public Window {
public:
    explicit WebKitWindow(WindowOptions options) : options_(std::move(options)) {
        choose_renderer(view_.get());
        connect_view();
        // First, since the page's process starts with the load and takes longest.
        webkit_web_view_load_uri(view_.get(), options_.start_url.c_str());
        clear_service_workers(view_.get(),
                              [this, sender = mailbox_.sender()] { sender.post([this] { on_workers_cleared(); }); });
        set_up_frame();
        gtk_widget_show_all(frame_.get());
        gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
        gtk_window_present(frame());
    }

    ~WebKitWindow() override {
        g_signal_handlers_disconnect_by_data(view_.get(), this);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(view_.get()), this);
    }
    WebKitWindow(const WebKitWindow&) = delete;
    WebKitWindow& operator=(const WebKitWindow&) = delete;

    Result<void> run() override {
        g_main_loop_run(loop_.get());
        // The exit steps come next, and nobody should watch a frozen window meanwhile.
        gtk_widget_hide(frame_.get());
        gdk_display_flush(gdk_display_get_default());
        gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        return {};
    }

    void quit() override {
        mailbox_.post([this] { g_main_loop_quit(loop_.get()); });
    }

    [[nodiscard]] std::optional<std::string> current_url() const override {
        const std::scoped_lock lock(url_mutex_);
        return url_;
    }

    void navigate(const std::string& url) override {
        mailbox_.post([this, url] { webkit_web_view_load_uri(view_.get(), url.c_str()); });
    }

    void present() override {
        mailbox_.post([this] {
            gtk_window_deiconify(frame());
            gtk_window_present(frame());
        });
    }

    void emit(const std::string& event,
              const std::string& payload_json,
              const std::vector<std::string>& origins) override {
        mailbox_.post([=, this] { channel_.emit(event, payload_json, origins); });
    }

    void write_clipboard(const std::string& text) override {
        mailbox_.post([text] { gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), -1); });
    }

private:
    [[nodiscard]] GtkWindow* frame() const { return GTK_WINDOW(frame_.get()); }

    void connect_view() {
        connect<&WebKitWindow::on_url_changed>(view_.get(), "notify::uri", this);
        connect<&WebKitWindow::on_load_changed>(view_.get(), "load-changed", this);
        connect<&WebKitWindow::on_load_failed>(view_.get(), "load-failed", this);
        connect<&WebKitWindow::on_new_window>(view_.get(), "create", this);
        connect<&WebKitWindow::on_dialog>(view_.get(), "script-dialog", this);
        connect<&WebKitWindow::on_decide_policy>(view_.get(), "decide-policy", this);
        connect<&WebKitWindow::on_page_process_ended>(view_.get(), "web-process-terminated", this);
        connect<&WebKitWindow::on_resource_load>(view_.get(), "resource-load-started", this);
        connect<&WebKitWindow::on_download>(webkit_web_view_get_context(view_.get()), "download-started", this);
        if (options_.automation) {
            allow_automation(view_.get());
            g_signal_connect_swapped(view_.get(), "close", G_CALLBACK(gtk_window_close), frame());
        }
    }

    void set_up_frame() {
        gtk_window_set_title(frame(), options_.title.c_str());
        gtk_window_set_default_size(frame(), options_.width, options_.height);
        gtk_window_set_position(frame(), GTK_WIN_POS_CENTER);
        gtk_widget_set_size_request(GTK_WIDGET(view_.get()), options_.min_width, options_.min_height);
        gtk_container_add(GTK_CONTAINER(frame()), GTK_WIDGET(view_.get()));
        connect<&WebKitWindow::on_close_request>(frame(), "delete-event", this);
        if (!set_icon(frame(), options_.icon_candidates)) {
            options_.on_warning(kNoIconWarning);
        }
    }

    void on_url_changed(GParamSpec* /*property*/) {
        const char* url = webkit_web_view_get_uri(view_.get());
        const std::scoped_lock lock(url_mutex_);
        if (url != nullptr) url_ = url;
    }

    /// This signal comes for the top document only.
    void on_load_changed(WebKitLoadEvent event) {
        const char* url = webkit_web_view_get_uri(view_.get());
        if (event == WEBKIT_LOAD_STARTED && url != nullptr) on_load_started(url);
        if (event == WEBKIT_LOAD_REDIRECTED && url != nullptr) return on_redirect(url);
        if (event == WEBKIT_LOAD_COMMITTED && url != nullptr) on_committed(url);
        if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
        if (const auto current = current_url()) options_.on_page_load(*current);
    }

    /// The top document's load begins, with the address that it has so far: its own when it is Tidewell's or a
    /// driver's, and the document's being left when the page asked for it.
    void on_load_started(const std::string& url) {
        uncommitted_ = true;
        loading_ = url;
        load_from_ = shown_;
        load_asked_ = url != std::exchange(own_load_, {});
    }

    /// Only the policy of a response says whether it is the top document's. What the page asked for, or a server
    /// redirected, is held to the rules here, before anything of it is shown.
    gboolean on_response(WebKitResponsePolicyDecision* decision) {
        if (webkit_response_policy_decision_is_main_frame_main_resource(decision) == FALSE || !load_asked_)
            return FALSE;
        const std::string to = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
        const auto verdict = leaving_.follows({.from = load_from_, .to = to, .asked_by_page = true});
        if (verdict == Verdict::follow) return FALSE;
        load_asked_ = false;
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        if (verdict == Verdict::fail) show_not_shown(load_from_, to);
        return TRUE;
    }

    /// The policy of a redirect does not say whose it is, and this signal comes only for the top document's, once
    /// the browser has followed it: what leaves is stopped before anything of it is shown.
    void on_redirect(const std::string& url) {
        load_asked_ = true;
        load_from_ = std::exchange(loading_, url);
        obey({.from = load_from_, .to = url, .asked_by_page = true});
    }

    /// The top document's address is known here first when the page asked for it.
    void on_resource_load(WebKitWebResource* resource, WebKitURIRequest* request) {
        if (resource == webkit_web_view_get_main_resource(view_.get()))
            requested_ = webkit_uri_request_get_uri(request);
    }

    /// The last line, for what came past the others: a document that the page led to, or a server redirected to, is
    /// shown only where the rules let it go; else the window goes back to the document before.
    void on_committed(const std::string& url) {
        uncommitted_ = false;
        const auto before = std::exchange(shown_, url);
        if (!std::exchange(load_asked_, false)) return;
        const auto verdict = leaving_.follows({.from = load_from_, .to = url, .asked_by_page = true});
        if (verdict == Verdict::stay)
            webkit_web_view_load_uri(view_.get(), before.empty() ? options_.start_url.c_str() : before.c_str());
        if (verdict == Verdict::fail) show_not_shown(load_from_, url);
    }

    /// Stops the top document's load where the rules say so. What WebKit still tells of a load that has been stopped is
    /// not asked about again.
    void obey(const Navigation& navigation) {
        const auto verdict = leaving_.follows(navigation);
        if (verdict == Verdict::follow) return;
        load_asked_ = false;
        webkit_web_view_stop_loading(view_.get());
        if (verdict == Verdict::fail) show_not_shown(navigation.from, navigation.to);
    }

    /// The failure page, for an address outside the web that the page led to, under the address that led there, which
    /// gives it no local file's rights.
    void show_not_shown(const std::string& from, const std::string& url, std::string_view reason = kNotOfTheWeb) {
        const auto& under = from.starts_with("http:") || from.starts_with("https:") ? from : options_.start_url;
        const auto page = load_failed_page(url, reason, options_.start_url);
        webkit_web_view_load_alternate_html(view_.get(), page.c_str(), under.c_str(), nullptr);
    }

    /// WebKit does not say which frame a download comes from: it is taken to be the top document's.
    void on_download(WebKitDownload* download) {
        if (webkit_download_get_web_view(download) != view_.get() || !leaving_.may_download(shown_)) {
            webkit_download_cancel(download);
        }
    }

    gboolean on_load_failed(WebKitLoadEvent /*event*/, const char* url, GError* error) {
        // Given way to another load, or become a download.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) != FALSE) return FALSE;
        // An address of a scheme that WebKit has no handler for, which the rules let fail: WebKit's own page for it
        // has no way back.
        if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) != FALSE) {
            show_not_shown(shown_, url);
            return TRUE;
        }
        if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR) return FALSE;
        uncommitted_ = false;
        const auto page = load_failed_page(url, error->message, options_.start_url);
        webkit_web_view_load_alternate_html(view_.get(), page.c_str(), url, nullptr);
        return TRUE;
    }

    GtkWidget* on_new_window(WebKitNavigationAction* action) {
        leaving_.open_new_window(requested_url(action), webkit_navigation_action_is_user_gesture(action) != FALSE);
        return nullptr;
    }

    /// WebKit does not say whether a navigation is the top frame's. A click is asked about here, since a frame's own
    /// loads are no link; what else the page asks for once its response comes (`on_response`), and redirects in
    /// `on_redirect`.
    gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return on_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        auto* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const auto to = requested_url(action);
        // A load of Tidewell's own, or a driver's, gives the view its address at once; a page's not before it commits.
        if (const char* address = webkit_web_view_get_uri(view_.get()); address != nullptr && to == address) {
            own_load_ = to;
        }
        const Navigation navigation{
            .from = current_url().value_or(""),
            .to = to,
            .asked_by_page =
                webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
        };
        // One that fails is left to its load, which shows the failure page: a frame's, or a download, never shows.
        if (leaving_.follows(navigation) != Verdict::stay) return hold_until_workers_cleared(decision, navigation.to);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    /// A worker that a page registered in an earlier run would answer a load that begins before its removal has
    /// ended. The web UI's own pages have none.
    gboolean hold_until_workers_cleared(WebKitPolicyDecision* decision, std::string_view url) {
        if (workers_cleared_ || !(url.starts_with("http:") || url.starts_with("https:"))) return FALSE;
        held_.emplace_back(WEBKIT_POLICY_DECISION(g_object_ref(decision)));
        return TRUE;
    }

    void on_workers_cleared() {
        workers_cleared_ = true;
        for (const auto& decision : std::exchange(held_, {})) {
            webkit_policy_decision_use(decision.get());
        }
    }

    /// WebKit would leave the last frame standing, frozen, with no way out. It ends the process also when a server
    /// redirects the top document to a local file, which the rules refuse as they refuse a `data:` address; it tells
    /// nothing of that redirect, so a load that the page asked for and that ends the process before anything of it is
    /// shown is taken for one.
    void on_page_process_ended(WebKitWebProcessTerminationReason reason) {
        options_.on_warning("[tidewell] the process that draws the page has ended unexpectedly");
        if (reason == WEBKIT_WEB_PROCESS_CRASHED && std::exchange(uncommitted_, false) &&
            std::exchange(load_asked_, false)) {
            return show_not_shown(load_from_, requested_, kLedOutsideTheWeb);
        }
        auto url = current_url().value_or("");
        // The page is shown under the address, which must not give it a local file's rights.
        if (url.starts_with("file:") || url.empty()) url = options_.start_url;
        const auto page = load_failed_page(url, kPageProcessEnded, options_.start_url);
        webkit_web_view_load_alternate_html(view_.get(), page.c_str(), url.c_str(), nullptr);
    }

    gboolean on_dialog(WebKitScriptDialog* /*dialog*/) {
        // Any other page's dialog goes on naming its address.
        if (shows_web_ui(view_.get())) {
            mailbox_.post([this] { retitle_dialog(GTK_WIDGET(view_.get()), options_.title.c_str()); });
        }
        return FALSE;
    }

    gboolean on_close_request(GdkEvent* /*event*/) {
        quit();
        return TRUE;  // The frame goes with this object, not before.
    }

    WindowOptions options_;
    Owned<GSettings> color_scheme_ = follow_color_scheme();
    Owned<GMainLoop, g_main_loop_unref> loop_{g_main_loop_new(nullptr, FALSE)};
    Owned<WebKitWebView> view_ = make_view(options_);
    Owned<GtkWidget, gtk_widget_destroy> frame_{gtk_window_new(GTK_WINDOW_TOPLEVEL)};
    Channel channel_{view_.get(), options_.on_call};
    FileDrop file_drop_{view_.get(), options_.on_drop};
    Leaving leaving_{options_};
    Gestures gestures_{view_.get(), [this] { leaving_.gestured(); }};
    Mailbox mailbox_;
    mutable std::mutex url_mutex_;
    std::optional<std::string> url_;
    std::string loading_;    ///< The address that the top document's load has reached, redirects included.
    std::string shown_;      ///< That of the document that the view shows, once its load has been committed.
    std::string own_load_;   ///< The address of the navigation of Tidewell's own, or a driver's, that comes next.
    std::string load_from_;  ///< The document that the top document's load comes from, or the address that redirected.
    bool load_asked_ = false;   ///< The top document's load is one that the page asked for, or has been redirected.
    std::string requested_;     ///< What the top document's load first asked for, before any redirect.
    bool uncommitted_ = false;  ///< The top document's load has started, and neither been committed nor failed.
    bool workers_cleared_ = false;
    std::vector<Owned<WebKitPolicyDecision>> held_;  ///< Navigations that wait for `workers_cleared_`.
};

}  // namespace

Result<std::unique_ptr<Window>> open_webkit_window(WindowOptions options) {
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        return fail("no display: Tidewell needs a graphical desktop, and DISPLAY and WAYLAND_DISPLAY lead to none");
    }
    // GTK has just adopted the user's locale; numbers in files and requests must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    return std::make_unique<WebKitWindow>(std::move(options));
}

}  // namespace tw::shell::gtk
