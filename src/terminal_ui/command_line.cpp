#include "terminal_ui/command_line.h"

#include "base/product.h"
#include "base/text.h"

namespace tw::terminal_ui {
namespace {

constexpr std::string_view kProgram = "tidewell-terminal";

constexpr std::string_view kHelp = R"({PROGRAM} {VERSION} — Tidewell TUI for Nimbra modules

USAGE:
  {PROGRAM} [OPTIONS]

DESCRIPTION:
  tw-terminal is the keyboard-driven TUI for running Nimbra modules
  from a terminal. It shares installed modules with the desktop app
  and the `twcli` CLI, so anything you install shows up
  here too. Ideal for power users who want a single keystroke (Enter,
  q, Tab) to fire a tool.

FIRST TIME:
  1. Log in to the desktop app (or `twcli login`).
  2. Install a module:  twcli marketplace install firecrawl
  3. Re-run `{PROGRAM}` to see your tools here.

OPTIONS:
  --nimbra-base <URL>    Nimbra server URL (default: {ROOT})
  --session-file <PATH>  Path to session.json (default: XDG data dir)
  --log-level <LVL>      info|debug|silent (default: info)
  -h, --help             Show this help
  -V, --version          Show version

KEYS (in-app):
  ↑/↓ or j/k     navigate lists
  Tab / Shift+Tab  next/prev form field
  Enter          submit form / open tool
  Esc            cancel / back to toolbar
  ?              toggle help overlay
  q              quit
  (a = add-tool stub; lands in v0.2.0)

EXAMPLES:
  # launch the TUI against the production Nimbra:
  {PROGRAM}

  # launch against a local Nimbra dev server:
  {PROGRAM} --nimbra-base http://localhost:8000

  # verbose logging for debugging:
  {PROGRAM} --log-level debug

SEE ALSO:
  twcli(1)         headless CLI companion
  twcli-marketplace  install/uninstall modules
  docs/tw-terminal.md  keys and the session file
)";

constexpr std::string_view kBanner = R"(
   🌊  Welcome to Tidewell TUI {}
       ─────────────────────────────
       Re-uses your desktop app login.
       Run the desktop app first if you haven't.

)";

Result<LogLevel> parse_log_level(std::string_view given) {
    const auto name = ascii_lower(given);
    if (name == "info") return LogLevel::Info;
    if (name == "debug") return LogLevel::Debug;
    if (name == "warn" || name == "error" || name == "silent") return LogLevel::Quiet;
    return fail("unknown log level: {}", given);
}

}  // namespace

Result<CliOptions> parse_arguments(std::span<const std::string> arguments) {
    CliOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& name = arguments[i];
        const auto take_value = [&]() -> Result<std::string> {
            if (++i == arguments.size()) return fail("{} needs a value", name);
            return arguments[i];
        };

        if (name == "-h" || name == "--help") {
            options.help = true;
        } else if (name == "-V" || name == "--version") {
            options.version = true;
        } else if (name == "--nimbra-base") {
            TW_TRY(options.nimbra_base, take_value());
        } else if (name == "--session-file") {
            TW_TRY(options.session_file, take_value().map(to_path));
        } else if (name == "--log-level") {
            TW_TRY(options.log_level, take_value().and_then(parse_log_level));
        } else {
            return fail("unknown arg: {}", name);
        }
    }
    return options;
}

std::string help_text() {
    return fmt::format(kHelp,
                       fmt::arg("PROGRAM", kProgram),
                       fmt::arg("VERSION", product::kVersion),
                       fmt::arg("ROOT", product::kCloudRoot));
}

std::string version_line() {
    return fmt::format("{} {}\n", kProgram, product::kVersion);
}

std::string welcome_banner() {
    return fmt::format(kBanner, product::kVersion);
}

}  // namespace tw::terminal_ui
