#pragma once

#include "platform/browser.h"
#include "shell/window.h"

namespace tw::shell::chromium {

/// Where the browser keeps its profile: the window's cookies, local storage and caches.
Path profile_folder(const WindowOptions& options);

/// The browser in app mode on the web UI's site, at an address that it does not load, with its own profile and nothing
/// that calls home.
/// Only with `options.automation` does it open a debugging port: any local program could otherwise drive the window and
/// call every command. The sandbox is left out only for root, whom the browser refuses to run with it.
platform::BrowserCommand browser_command(const Path& program, const WindowOptions& options, bool as_root);

}  // namespace tw::shell::chromium
