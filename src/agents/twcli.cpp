#include "agents/twcli.h"

#include "base/text.h"
#include "base/utf8.h"
#include "platform/exit_code.h"
#include "platform/files.h"
#include "platform/process.h"

namespace tw::agents {
namespace {

constexpr std::size_t kLongestErrorBytes = 2000;

platform::Command ask_command(const Path& program, const RunRequest& request) {
    platform::Command command{.program = program,
                              .args = {"ask", request.prompt, "--json"},
                              .env = {{kJwtVariable, request.jwt}, {kBaseUrlVariable, request.base_url}}};
    if (const auto model = unless_blank(request.model_id)) command.args.insert(command.args.end(), {"--model", *model});
    return command;
}

Result<RunResult> run_to_end(const platform::Command& command, const RunDirectory& directory) {
    std::string output;
    std::string errors;
    const auto on_output = [&](platform::Stream stream, std::string_view bytes) {
        const bool is_output = stream == platform::Stream::Output;
        (is_output ? output : errors).append(bytes);
        // A full disk costs the log, but not the answer.
        std::ignore = platform::append_file(is_output ? directory.stdout_log() : directory.stderr_log(), bytes);
    };
    TW_TRY(const auto process, platform::Process::start(command, {.on_output = on_output}));
    const int exit_code = process->wait();

    auto answer = parse_cli_output(utf8::lossy(output));
    return RunResult{.exit_code = exit_code,
                     .finished = true,
                     .content = std::move(answer.content),
                     .error = answer.error ? answer.error : cli_exit_error(exit_code, utf8::lossy(errors)),
                     .usage = std::move(answer.usage),
                     .duration_ms = answer.duration_ms};
}

}  // namespace

CliAnswer parse_cli_output(std::string_view output) {
    const auto text = trim(output);
    const auto value = json::parse_json_value(text);
    if (!value) return {.content = unless_blank(std::string(text))};

    CliAnswer answer{.content = unless_blank(json::text_at(*value, {"content"})),
                     .error = unless_blank(json::text_at(*value, {"error"}))};
    if (const auto* usage = json::find(*value, {"usage"}); usage && !usage->is_null()) answer.usage.emplace(*usage);
    if (const auto* duration = json::find(*value, {"duration_ms"})) {
        if (const auto milliseconds = json::from_value<std::uint64_t>(*duration)) answer.duration_ms = *milliseconds;
    }
    return answer;
}

std::optional<std::string> cli_exit_error(int exit_code, std::string_view errors) {
    if (exit_code == 0) return std::nullopt;
    const auto text = trim(errors);
    if (text.size() > kLongestErrorBytes) return fmt::format("…{}", utf8::last_bytes(text, kLongestErrorBytes));
    if (!text.empty()) return std::string(text);
    return "twcli exited with status " + platform::describe_exit_code(exit_code);
}

RunResult ask_twcli(const Path& program, const RunRequest& request, const RunDirectory& directory) {
    const auto start = std::chrono::steady_clock::now();
    auto ran = run_to_end(ask_command(program, request), directory);
    auto result = ran ? std::move(*ran) : RunResult{.error = "could not run twcli: " + ran.error().text};
    if (!result.duration_ms) result.duration_ms = (std::chrono::steady_clock::now() - start) / Duration(1);
    return result;
}

}  // namespace tw::agents
