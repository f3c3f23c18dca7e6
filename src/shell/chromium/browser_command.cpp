#include "shell/chromium/browser_command.h"

#include <array>

#include "shell/chromium/asset_requests.h"

namespace tw::shell::chromium {
namespace {

/// A fresh profile is quiet with these: no updates, sync, reports, suggestions or first-run pages.
constexpr std::array kQuietFlags{
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-default-apps",
    "--disable-breakpad",
    "--disable-client-side-phishing-detection",
    "--disable-component-extensions-with-background-pages",
    "--disable-domain-reliability",
    "--disable-search-engine-choice-screen",
    "--no-pings",
    "--hide-crash-restore-bubble",
    "--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication",
    // The system's credential store holds Tidewell's own secrets; the browser keeps nothing worth one.
    "--password-store=basic",
};

}  // namespace

Path profile_folder(const WindowOptions& options) {
    return options.data_dir / "chromium";
}

platform::BrowserCommand browser_command(const Path& program, const WindowOptions& options, bool as_root) {
    platform::BrowserCommand command{.program = program};
    auto& args = command.args;
    args.push_back(fmt::format("--user-data-dir={}", to_text(profile_folder(options))));
    // The window opens on the web UI's site rather than on a page of its own, but on port 1, which browsers refuse to
    // connect to: that first load, begun before Tidewell can attach, fails without reaching the network, and Tidewell's
    // navigation, sent the moment it attaches, takes its place well before the browser would show an error page.
    // Meanwhile the browser has started the process that draws the site's pages along with its window, which it would
    // otherwise start only for that navigation.
    args.push_back(fmt::format("--app={}:1/", kWebUiOrigin));
    args.push_back(fmt::format("--window-size={},{}", options.width, options.height));
    args.insert(args.end(), kQuietFlags.begin(), kQuietFlags.end());
    if (options.automation) args.emplace_back("--remote-debugging-port=0");
    // Else its crash reports would go to the folder of the user's own Chromium.
    command.env["BREAKPAD_DUMP_LOCATION"] = to_text(profile_folder(options) / "Crash Reports");
    if (as_root) args.emplace_back("--no-sandbox");
    return command;
}

}  // namespace tw::shell::chromium
