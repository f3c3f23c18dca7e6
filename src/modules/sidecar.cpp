/*
 * Turns a command into one run of a module's program, with a JSON request as its input and a JSON
 * response as its output. The registry supplies the module and the action that the command stands
 * for, and the binary's name is checked before a path is built from it. Each call starts a new
 * process, and nothing is kept here between calls.
 */
#include "modules/sidecar.h"

#include "base/text.h"
#include "base/utf8.h"
#include "modules/error.h"
#include "modules/paths.h"
#include "platform/exit_code.h"
#include "platform/files.h"
#include "platform/process.h"

namespace tw::modules {
namespace {

struct SidecarRequest {
    std::string action;
    json::Value params;

    static constexpr auto kJson = json::record("SidecarRequest",
                                               json::field("action", &SidecarRequest::action),
                                               json::field("params", &SidecarRequest::params));
};

struct SidecarResponse {
    bool ok = false;
    json::Value result;
    std::optional<std::string> error;

    static constexpr auto kJson = json::record("SidecarResponse",
                                               json::field("ok", &SidecarResponse::ok),
                                               json::field("result", &SidecarResponse::result).or_default(),
                                               json::field("error", &SidecarResponse::error));
};

Path program_of(const ModuleEntry& module) {
    const auto& name = module.manifest.binary.name;
    // The search starts at the second character, so a leading dot is no extension: "tool.py" is
    // used as it stands, while "tool" and ".tool" get the system's form of a program name.
    const bool has_extension = name.find('.', 1) != std::string::npos;
    return module.install_dir / "bin" / to_path(has_extension ? name : platform::program_file_name(name));
}

std::string text_of(const platform::Captured& captured) {
    return std::string(trim(utf8::lossy(captured.bytes)));
}

Result<json::Value> run_program(const ModuleEntry& module, const SidecarRequest& request, const std::stop_token& stop) {
    const auto program = program_of(module);
    if (!platform::path_exists(program)) {
        return fail("module '{}' sidecar not found at {}", module.manifest.id, display(program));
    }
    TW_TRY(
        const auto run,
        context(platform::run({.program = program}, {.input = json::compact(request), .stop = stop}), "spawn failed"));
    // Tested before the output is parsed: a program that failed may have written half a response,
    // and its error text says more.
    if (run.exit_code != 0) {
        return fail(
            "sidecar exited with status {}: {}", platform::describe_exit_code(run.exit_code), text_of(run.errors));
    }
    const auto output = text_of(run.output);
    auto response = json::parse<SidecarResponse>(output);
    if (!response) return fail("sidecar returned invalid JSON: {}. Raw: {}", response.error(), output);
    // The program ran properly but refused the request. Without an `error` the message ends after
    // the colon.
    if (!response->ok) return fail("sidecar returned error: {}", response->error.value_or(""));
    return Result<json::Value>(tl::in_place, std::move(response->result));
}

}  // namespace

Result<json::Value> call_module_sidecar(const ModuleRegistry& registry,
                                        std::string_view command,
                                        const json::Value& params,
                                        const std::stop_token& stop) {
    // This is a copy, so no lock is held during the run, which may last indefinitely, and other
    // threads can go on using the registry.
    const auto found = registry.find_command(command);
    if (!found) return not_installed(command);
    // An install checks this too, but a module may have been put in its folder by hand.
    TW_CHECK(check_binary_name(found->module.manifest));
    // Only failures of the run itself pass through `as_program_error`; an unknown command or a bad
    // binary name is returned directly.
    return as_program_error(run_program(found->module, {found->action, params}, stop));
}

}  // namespace tw::modules
