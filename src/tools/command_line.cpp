#include "tools/command_line.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "base/utf8.h"
#include "tools/path_rules.h"

namespace tw::tools {
namespace {

bool is_quote(char c) {
    return c == '"' || c == '\'';
}

/// Takes the run up to the next white space off the front of `text`, and the white space around it.
std::string_view take_word(std::string_view& text) {
    text = trim_start(text);
    std::size_t size = 0;
    while (size < text.size()) {
        const auto character = utf8::decode(text.substr(size));
        if (utf8::is_white_space(character.code_point)) break;
        size += character.size;
    }
    const auto word = text.substr(0, size);
    text = trim_start(text.substr(size));
    return word;
}

/// Takes a quoted word off the front of `text` and gives what stands between its quotes, backslashes included. Empty
/// when `text` starts with no quote, or that is never closed.
std::optional<std::string_view> take_quoted(std::string_view& text) {
    if (text.empty() || !is_quote(text[0])) return std::nullopt;
    for (std::size_t at = 1; at < text.size(); at += text[at] == '\\' ? 2 : 1) {
        if (text[at] != text[0]) continue;
        const auto word = text.substr(1, at - 1);
        text = trim_start(text.substr(at + 1));
        return word;
    }
    return std::nullopt;
}

bool is_python(std::string_view word) {
    auto name = ascii_lower(word);
    if (name.ends_with(".exe") || name.ends_with(".bat")) name.erase(name.rfind('.'));
    return name == "py" || name == "python" || name == "python3";
}

bool is_code_switch(std::string_view word) {
    return word == "-c" || word == "--command";
}

/// Any byte beyond ASCII is taken for part of a letter.
bool is_word_byte(char c) {
    return is_ascii_alphanumeric(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

std::string with_slashed_drive_paths(std::string_view code) {
    constexpr std::string_view kPathEnds = "\t \"'()[]{}";
    std::string rewritten(code);
    bool in_path = false;
    for (std::size_t at = 0; at < code.size(); ++at) {
        // The "l:\" of 'Total:\n' is no drive.
        if (starts_with_drive(code.substr(at)) && (at == 0 || !is_word_byte(code[at - 1]))) in_path = true;
        if (kPathEnds.find(code[at]) != std::string_view::npos) in_path = false;
        if (in_path && code[at] == '\\') rewritten[at] = '/';
    }
    return rewritten;
}

/// Changes only a command that begins: python -c "code".
std::string rewrite_python_code(std::string_view command) {
    std::string effective(command);
    auto rest = command;
    if (!is_python(take_word(rest)) || !is_code_switch(take_word(rest))) return effective;
    if (const auto code = take_quoted(rest)) {
        effective.replace(code->data() - command.data(), code->size(), with_slashed_drive_paths(*code));
    }
    return effective;
}

/// Whether a shell would read `text` as more than words: it holds an operator, a line break or a substitution.
bool holds_shell_syntax(std::string_view text) {
    return text.find_first_of("&|;<>\n\r`") != std::string_view::npos || contains(text, "$(");
}

std::optional<platform::Command> python_command(std::string_view text) {
    const auto program = take_word(text);
    if (!is_python(program)) return std::nullopt;

    const auto line = text;
    std::vector<std::string_view> words;
    std::vector<std::size_t> word_ends;  // Where the text after each word starts in `line`, past a closing quote.
    while (!text.empty()) {
        const bool quoted = is_quote(text[0]);
        const auto word = quoted ? take_quoted(text) : take_word(text);
        if (!word) return std::nullopt;
        words.push_back(*word);
        word_ends.push_back(static_cast<std::size_t>(word->data() - line.data()) + word->size() + (quoted ? 1 : 0));
    }
    const auto code_switch = std::ranges::find_if(words, is_code_switch);
    if (words.end() - code_switch < 2) return std::nullopt;
    // The route is for the code's quoting: what comes after the code is the shell's, when it means more than words.
    const auto code = static_cast<std::size_t>(code_switch - words.begin()) + 1;
    if (holds_shell_syntax(line.substr(word_ends[code]))) return std::nullopt;

    std::vector<std::string> args(words.begin(), words.end());
    args[static_cast<std::size_t>(code_switch - words.begin())] = "-c";
    return platform::Command{.program = to_path(program), .args = std::move(args)};
}

platform::Command shell_command(const std::string& text, platform::System system) {
    if (system == platform::System::Linux) return {.program = "sh", .args = {"-c", text}};
    // `cmd` knows no escaped quotes. With /S it drops the outer pair and reads the rest as it stands.
    return {.program = "cmd", .args = {"/S", "/C", '"' + text + '"'}, .verbatim_args = true};
}

}  // namespace

std::vector<std::string_view> path_tokens(std::string_view command) {
    const auto starts_home_token = [&](std::size_t at) {
        return command[at] == '~' && (at == 0 || contains(" :=", command.substr(at - 1, 1)));
    };
    const auto text_until = [&](std::size_t start, std::string_view ends) {
        return command.substr(start, command.find_first_of(ends, start) - start);
    };

    std::vector<std::string_view> tokens;
    for (std::size_t at = 0; at < command.size();) {
        std::string_view token;
        if (is_quote(command[at])) {
            token = text_until(at + 1, command.substr(at, 1));
            at += token.size() + 2;
        } else if (starts_home_token(at)) {
            token = text_until(at, "\t\n\f\r \"'");
            at += token.size();
        } else {
            ++at;
        }
        if (looks_like_path(token)) tokens.push_back(token);
    }
    return tokens;
}

Launch plan_launch(std::string_view command, platform::System system) {
    const auto effective = rewrite_python_code(command);
    if (auto python = python_command(effective)) return {Launch::Route::Python, std::move(*python)};
    return {Launch::Route::Shell, shell_command(effective, system)};
}

}  // namespace tw::tools
