// What a page asks of the application itself rather than of a feature.

#include <algorithm>

#include "app/app_state.h"
#include "app/commands/commands.h"
#include "app/first_run.h"
#include "base/json.h"
#include "base/product.h"
#include "base/text.h"
#include "platform/process.h"

namespace tw::app {
namespace {

struct ExecuteResult {
    int code = 0;
    std::string output;
    std::string errors;

    static constexpr auto kJson = json::record("ExecuteResult",
                                               json::field("code", &ExecuteResult::code),
                                               json::field("stdout", &ExecuteResult::output),
                                               json::field("stderr", &ExecuteResult::errors));
};

/// A page may run one program, in one way: the launcher, given a port.
bool is_in_launcher_scope(std::string_view program, const std::vector<std::string>& args) {
    return program == "tidewell-launcher" && args.size() == 2 && args[0] == "--gateway-port" &&
           (args[1].size() == 4 || args[1].size() == 5) && std::ranges::all_of(args[1], is_ascii_digit);
}

Result<ExecuteResult> execute(const std::string& program, const std::vector<std::string>& args, std::stop_token stop) {
    constexpr std::size_t kCap = 1024 * 1024;
    if (!is_in_launcher_scope(program, args))
        return fail("program not allowed on the configured shell scope: {}", program);
    TW_TRY(const auto path, platform::sibling_program(program));
    TW_TRY(auto result,
           context(platform::run({.program = path, .args = args},
                                 {.output_cap = kCap, .errors_cap = kCap, .stop = std::move(stop)}),
                   program));
    return ExecuteResult{result.exit_code, std::move(result.output.bytes), std::move(result.errors.bytes)};
}

void add_events(CommandTable& table, MainWindow& window) {
    using Payload = std::optional<json::Value>;
    // Handlers are kept in the page. These two only tell it whether it has the right to listen.
    table.add("event.listen", keys("event"), [](std::string_view /*event*/) {});
    table.add("event.unlisten", keys("event"), [](std::string_view /*event*/) {});

    // Only back to the caller's origin: a late event of the chat page must not pass in the web UI for a file drop.
    const auto emit = [&](const Caller& caller, const std::string& event, const Payload& payload) {
        window.emit_to(caller.origin, event, json::compact(payload));
    };
    table.add("event.emit", keys("caller", "event", "payload"), emit);
    table.add("event.emit_to",
              keys("caller", "target", "event", "payload"),
              [=](const Caller& caller, std::string_view target, const std::string& event, const Payload& payload) {
                  if (target == "main") emit(caller, event, payload);
              });
}

void add_process(CommandTable& table, AppState& state) {
    table.add("process.exit", keys("code"), [&](std::optional<int> code) {
        state.exit_code = code.value_or(0);
        state.window.quit();
    });
    table.add("process.restart", keys(), [&] {
        state.restart_requested = true;
        state.window.quit();
    });
    const auto execute_until_exit = [&](const std::string& program, const std::vector<std::string>& args) {
        return execute(program, args, state.exiting.get_token());
    };
    table.add("shell.execute", keys("program", "args"), execute_until_exit).asynchronous();
}

}  // namespace

CommandTable shell_commands(AppState& state) {
    CommandTable table;
    table.add("first_run_report", keys(), [&] { return first_run_report(state); });
    table.add("tw_take_notices", keys(), state.notices, &Notices::take);
    table.add("app.name", keys(), [] { return product::kName; });
    table.add("app.version", keys(), [] { return product::kVersion; });
    table.add("app.identifier", keys(), [] { return product::kIdentifier; });
    table.add("clipboard.write_text", keys("text"), state.window, &MainWindow::write_clipboard);
    add_events(table, state.window);
    add_process(table, state);
    return table;
}

}  // namespace tw::app
