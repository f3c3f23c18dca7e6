#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>

#include "shell/gtk/handles.h"

namespace tw::shell::gtk {

/// A context that keeps local storage below `data_dir` and serves the embedded assets under `policy`.
Owned<WebKitWebContext> make_web_context(const std::filesystem::path& data_dir, const std::string& policy);

/// Removes the service workers that pages registered, which would otherwise answer for them in the next run, in place
/// of their servers, and then calls `then` on this thread. WebKit keeps website data by host rather than origin, so
/// every page's go, which none of the window's pages needs across runs.
void clear_service_workers(WebKitWebView* view, std::function<void()> then);

/// Whether the view's address is one of the embedded assets. Too coarse to decide rights by: see `Channel`.
bool shows_web_ui(WebKitWebView* view);

/// Hands `view`, which was created as controlled by automation, to the WebDriver server that asks for it.
/// The page's console is then written to standard error, since WebDriver has no way to read it.
void allow_automation(WebKitWebView* view);

/// On a machine without a graphics device, makes the view paint directly. WebKit would emulate OpenGL there, which
/// doubles the memory and delays the first page while shaders compile.
void choose_renderer(WebKitWebView* view);

}  // namespace tw::shell::gtk
