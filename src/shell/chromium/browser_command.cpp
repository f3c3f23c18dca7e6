#include "shell/chromium/browser_command.h"

#include <array>

#include "base/text.h"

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

/// App mode takes no `about:blank`, and would open a window with tabs instead. A document that holds only the title is
/// as inert, and names the window until the web UI has loaded.
std::string first_page(std::string_view title) {
    std::string page = "data:text/html,%3Ctitle%3E";
    for (const unsigned char c : title) {
        page += is_ascii_alphanumeric(static_cast<char>(c)) ? std::string(1, static_cast<char>(c))
                                                            : fmt::format("%{:02X}", c);
    }
    return page + "%3C/title%3E";
}

}  // namespace

Path profile_folder(const WindowOptions& options) {
    return options.data_dir / "chromium";
}

platform::BrowserCommand browser_command(const Path& program, const WindowOptions& options, bool as_root) {
    platform::BrowserCommand command{.program = program};
    auto& args = command.args;
    args.push_back(fmt::format("--user-data-dir={}", to_text(profile_folder(options))));
    args.push_back(fmt::format("--app={}", first_page(options.title)));
    args.push_back(fmt::format("--window-size={},{}", options.width, options.height));
    args.insert(args.end(), kQuietFlags.begin(), kQuietFlags.end());
    if (options.automation) args.emplace_back("--remote-debugging-port=0");
    // Else its crash reports would go to the folder of the user's own Chromium.
    command.env["BREAKPAD_DUMP_LOCATION"] = to_text(profile_folder(options) / "Crash Reports");
    if (as_root) args.emplace_back("--no-sandbox");
    return command;
}

}  // namespace tw::shell::chromium
