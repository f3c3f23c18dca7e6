#include "gateway/agent_tools.h"

#include <string_view>

namespace tw::gateway {
namespace {

using Json = json::Value;

struct ToolSchema {
    std::string_view name;
    std::string_view description;
    Json properties;
    std::vector<std::string_view> required;
};

Json text(std::string_view description) {
    return {{"type", "string"}, {"description", description}};
}

Json integer(int minimum, int maximum, std::string_view description) {
    return {{"type", "integer"}, {"description", description}, {"minimum", minimum}, {"maximum", maximum}};
}

Json text_list(std::string_view description) {
    return {{"type", "array"}, {"description", description}, {"items", {{"type", "string"}}}};
}

std::vector<ToolSchema> all_tool_schemas() {
    const Json file_path = text("Absolute path to the file (Windows or WSL style).");
    return {
        {"read_file",
         "Read the contents of a file. Path must be under Documents/, Desktop/, Downloads/, or the workspace root.",
         {{"path", file_path},
          {"max_bytes",
           integer(1,
                   10485760,
                   "Maximum bytes to return (default 1048576 = 1 MiB, hard cap 10 MiB). Refuse if file is larger.")}},
         {"path"}},
        {"list_dir",
         "List files and subdirectories in a directory. Path must be under Documents/, Desktop/, Downloads/, or the "
         "workspace root.",
         {{"path", text("Absolute path to the directory (Windows or WSL style).")},
          {"max_entries", integer(1, 5000, "Maximum entries to return (default 500).")}},
         {"path"}},
        {"write_file",
         "Create or overwrite a file. Path must be under Documents/, Desktop/, Downloads/, or the workspace root. "
         "Writes are blocked for files larger than 10MB.",
         {{"path", file_path}, {"content", text("The full file contents to write.")}},
         {"path", "content"}},
        {"edit_file",
         "Edit a file by replacing an exact string. Prefer apply_patch for multi-line changes; use edit_file for "
         "single-shot find-and-replace.",
         {{"path", file_path},
          {"old_text", text("The exact substring to replace. Must appear exactly once in the file.")},
          {"new_text", text("The replacement string.")}},
         {"path", "old_text", "new_text"}},
        {"apply_patch",
         "Apply a structured patch to one or more files. Use this instead of edit_file when making multi-hunk changes "
         "or changes spanning multiple files. The patch format is unified-diff-like and the path must be under allowed "
         "directories.",
         {{"patch", text("The patch text in TW's apply_patch format. See docs for the exact grammar.")}},
         {"patch"}},
        {"bash_run",
         "Execute a shell command. The CWD is the workspace root by default; commands are sandboxed to Documents/, "
         "Desktop/, Downloads/, and the workspace root. Commands exceeding their timeout are terminated (the whole "
         "process tree is killed) and output beyond 5MB is truncated. ",
         {{"command", text("Shell command to execute. Prefer single-line, short-running commands.")},
          {"cwd", text("Working directory (default: workspace root). Must be under allowed paths.")},
          {"timeout_ms",
           integer(100,
                   60000,
                   "Maximum wall time in ms (default 30000, max 60000). The command is terminated and "
                   "its process tree killed when the limit is hit.")}},
         {"command"}},
        {"remember_fact",
         "Store a fact about the user (preferences, context, recurring work) in TW's persistent memory.  ",
         {{"fact", text("The fact to remember. Be concise and factual.")},
          {"tags", text_list("Optional tags for retrieval (e.g. ['car', 'oil-change', 'recurring']).")}},
         {"fact"}},
        {"tw_web_fetch",
         "Fetch the contents of a URL and return it as text. HTTP/HTTPS only. Private, loopback, link-local, and "
         "cloud-metadata addresses are blocked unless the user approves the specific destination. Response bodies "
         "larger than 5MB are truncated. Binary content (non-text MIME types) is summarized as the first 1KB of bytes "
         "— use read_file on local files instead. Pair with web_search to follow links from a search result.",
         {{"url", text("Absolute URL to fetch (must start with http:// or https://).")},
          {"max_bytes", integer(1, 5242880, "Maximum bytes to return (default 65536, hard cap 5242880 = 5MB).")},
          {"timeout_ms", integer(100, 30000, "Wall-clock timeout in ms (default 15000, max 30000).")}},
         {"url"}},
    };
}

}  // namespace

std::vector<std::string> agent_tool_names() {
    return {"ReadFile", "WriteFile", "EditFile", "ListDir", "BashRun", "ApplyPatch", "RememberFact", "TwWebFetch"};
}

Json tool_schema_list() {
    Json list = Json::array();
    for (const ToolSchema& tool : all_tool_schemas()) {
        const Json parameters = {
            {"type", "object"},
            {"properties", tool.properties},
            {"required", tool.required},
            {"additionalProperties", false},
        };
        const Json function = {{"name", tool.name}, {"description", tool.description}, {"parameters", parameters}};
        list.push_back({{"type", "function"}, {"function", function}});
    }
    return list;
}

}  // namespace tw::gateway
