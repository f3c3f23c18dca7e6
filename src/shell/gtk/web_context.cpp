/*
 * Builds a WebKit context that answers the web UI's own scheme from assets embedded in the
 * program, and adjusts views that already exist. A request goes from WebKit to `serve`, which has
 * `answer_request` look the asset up and then finishes the request with a response or an error.
 * The remaining functions act on a view's settings, its context or its website data.
 */
#include "shell/gtk/web_context.h"

#include <memory>

#include "base/product.h"
#include "shell/assets.h"
#include "shell/embedded.h"

namespace tw::shell::gtk {
namespace {

Result<AssetResponse> answer_request(WebKitURISchemeRequest* request, const std::string& policy) {
    const std::string_view url = webkit_uri_scheme_request_get_uri(request);
    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    if (!url.starts_with(fmt::format("{}{}", product::kWebUiOrigin, path)))
        return fail("{} is not part of Tidewell", url);
    return serve_asset(embedded::assets(), path, policy);
}

// Any page can send a request here, so this must never have a side effect.
void serve(WebKitURISchemeRequest* request, gpointer policy) {
    const auto asset = answer_request(request, *static_cast<const std::string*>(policy));
    // Whatever the reason, a failure reaches the page as a failed load with the error's text, not
    // as a response with a status.
    if (!asset) {
        const Owned<GError, g_error_free> error(
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().text.c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }

    // The stream gets a copy that it frees with `g_free`, because WebKit may still be reading the
    // body after `asset` has gone out of scope.
    const auto size = static_cast<gssize>(asset->body.size());
    const Owned<GInputStream> body(
        g_memory_input_stream_new_from_data(g_memdup2(asset->body.data(), asset->body.size()), size, g_free));
    const Owned<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body.get(), size));
    const std::string content_type(asset->content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    // An empty policy leaves the header out.
    if (!asset->content_security_policy.empty()) {
        soup_message_headers_append(headers, "Content-Security-Policy", asset->content_security_policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // Takes them over.
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Gives the session the window's existing view where it asks for a new one, so a driver works on
// what the user would see.
WebKitWebView* hand_over(WebKitAutomationSession* /*session*/, WebKitWebView* view) {
    return view;
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, WebKitWebView* view) {
    const Owned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_automation_session_set_application_info(session, info.get());
    // Tied to the view's lifetime: once the view is gone, the session can no longer be handed a
    // dangling pointer.
    g_signal_connect_object(session, "create-web-view", G_CALLBACK(hand_over), view, G_CONNECT_DEFAULT);
}

}  // namespace

Owned<WebKitWebContext> make_web_context(const std::filesystem::path& data_dir, const std::string& policy) {
    const auto cache_dir = data_dir / "cache";
    const Owned<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    Owned<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    // Every page comes from this machine: caches of pages and spare processes would only cost memory.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    const std::string scheme(product::kWebUiOrigin.substr(0, product::kWebUiOrigin.find(':')));
    // `serve` reads the policy on each request, long after this call, so the context gets a heap
    // copy and deletes it through the callback.
    webkit_web_context_register_uri_scheme(
        context.get(), scheme.c_str(), serve, new std::string(policy), [](gpointer text) {
            delete static_cast<std::string*>(text);
        });
    // Only a secure context has `crypto.subtle` and `crypto.randomUUID`.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context.get()),
                                                          scheme.c_str());
    return context;
}

// `then` waits on the heap until the removal ends, and is freed after its one call. The result is
// not read, so `then` also runs when the removal failed, and loads held back for it are let go
// either way. The time span of 0 takes in registrations of any age.
void clear_service_workers(WebKitWebView* view, std::function<void()> then) {
    const auto done = [](GObject* /*manager*/, GAsyncResult* /*result*/, gpointer data) {
        const std::unique_ptr<std::function<void()>> next(static_cast<std::function<void()>*>(data));
        (*next)();
    };
    // Not before the view exists: WebKit 2.50 crashes when the data manager has no view yet.
    webkit_website_data_manager_clear(webkit_web_view_get_website_data_manager(view),
                                      WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS,
                                      0,
                                      nullptr,
                                      done,
                                      new std::function<void()>(std::move(then)));
}

void choose_renderer(WebKitWebView* view) {
    // Where the directory exists, WebKit's own choice of policy stands.
    if (g_file_test("/dev/dri", G_FILE_TEST_IS_DIR) != FALSE) return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

bool shows_web_ui(WebKitWebView* view) {
    const char* url = webkit_web_view_get_uri(view);
    return url != nullptr && std::string_view(url).starts_with(fmt::format("{}/", product::kWebUiOrigin));
}

void allow_automation(WebKitWebView* view) {
    WebKitWebContext* context = webkit_web_view_get_context(view);
    // Connected before automation is allowed, so that no session can start without a handler to
    // give it the view.
    g_signal_connect_object(context, "automation-started", G_CALLBACK(on_automation_started), view, G_CONNECT_DEFAULT);
    webkit_web_context_set_automation_allowed(context, TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
}

}  // namespace tw::shell::gtk
