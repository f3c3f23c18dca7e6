#include "tools/program.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ranges>

#include "base/product.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/log.h"
#include "platform/system_error.h"
#include "tools/command_tool.h"
#include "tools/escape.h"
#include "tools/file_tools.h"
#include "tools/patch_tool.h"
#include "tools/web_fetch.h"

namespace tw::tools {
namespace {

struct Tool {
    std::string_view name;
    Reply (*run)(const Params&);
};

constexpr std::array kTools = {
    Tool{"read_file", read_file},
    Tool{"write_file", write_file},
    Tool{"edit_file", edit_file},
    Tool{"list_dir", list_dir},
    Tool{"bash_run", bash_run},
    Tool{"apply_patch", apply_patch},
    Tool{"remember_fact", remember_fact},
    Tool{"tw_web_fetch", tw_web_fetch},
};

/// Holds the largest file that can be written even with every byte escaped, and puts an end to endless input.
constexpr std::size_t kLargestInput = 128 * 1024 * 1024;

std::string tool_list() {
    return fmt::format("[{}]", join(kTools | std::views::transform(&Tool::name), ", "));
}

Result<std::string> read_standard_input() {
    std::string text;
    std::array<char, 16 * 1024> buffer;
    while (std::feof(stdin) == 0) {
        const auto count = std::fread(buffer.data(), 1, buffer.size(), stdin);
        if (std::ferror(stdin) != 0) return platform::fail_system({errno, std::generic_category()});
        if (text.size() + count > kLargestInput) return fail("it is longer than {} bytes", kLargestInput);
        text.append(buffer.data(), count);
    }
    if (!utf8::is_valid(text)) return fail("it is not valid UTF-8");
    return text;
}

Result<Params> read_params(const std::vector<std::string>& args) {
    if (args.size() > 1 && args[1] != "-") return context(Params::parse(args[1]), "argv[2] is not valid JSON");
    TW_TRY(const auto text, context(read_standard_input(), "could not read stdin"));
    return context(Params::parse(text), "stdin is not valid JSON");
}

Reply dispatch(const std::vector<std::string>& args) {
    const auto* tool = std::ranges::find(kTools, args[0], &Tool::name);
    if (tool == kTools.end()) return fail("unknown tool: {} (valid: {})", shown_input(args[0]), tool_list());
    try {
        TW_TRY(const auto params, read_params(args));
        return tool->run(params);
    } catch (const std::bad_alloc&) {
        // Files are held whole, and the caller chooses them.
        return fail("{}: out of memory", tool->name);
    }
}

}  // namespace

int run_program(const std::vector<std::string>& args) {
    platform::print_error(
        "[tidewell-tools] tidewell-tools v{} (build {} UTC)", product::kVersion, product::kBuildStamp);
    if (args.empty()) {
        platform::print_error(
            "usage: tidewell-tools <tool_name> [params_json_or_-]\n"
            "  pass params as argv[2] OR pass \"-\" to read JSON params from stdin\n"
            "  valid tool names: {}",
            tool_list());
        return 2;
    }
    const auto reply = dispatch(args);
    if (reply) {
        // A caller that finds no answer must not take the exit for a success.
        if (platform::write_stdout(*reply)) return 0;
        platform::print_error("[tidewell-tools] could not write the answer to standard output");
        return 1;
    }
    // Not through `print_error`, which would copy what may be megabytes of a command's output.
    platform::write_stderr(reply.error().text);
    platform::write_stderr("\n");
    return 1;
}

}  // namespace tw::tools
