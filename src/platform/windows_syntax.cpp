/*
 * Applies the Windows rules for command lines, file names, paths and `reg` output to plain UTF-8
 * strings, without calling the system. Command lines are built argument by argument through
 * `in_quotes`, after a stricter test when the program is a batch file. The path functions share
 * `is_windows_absolute`, which looks only at the first three characters. No state is kept between
 * calls.
 */
#include "platform/windows_syntax.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"

namespace tw::platform {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

/// Backslashes stand for themselves except before a quote, where they are doubled.
std::string in_quotes(std::string_view argument) {
    // An empty argument needs its quotes, or it would vanish from the line. Backslashes alone need
    // none: `C:\a\` stays as it is.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        // The backslashes before the quote are already in `text`, so adding as many again doubles
        // them, and one more escapes the quote: `a\"b` becomes `"a\\\"b"`.
        if (c == '"') text.append(backslashes + 1, '\\');
        backslashes = c == '\\' ? backslashes + 1 : 0;
        text += c;
    }
    // The closing quote counts as a quote too, so backslashes at the end are doubled: `C:\my dir\`
    // becomes `"C:\my dir\\"`.
    return text.append(backslashes, '\\') + '"';
}

bool is_batch_file(std::string_view program) {
    // Windows drops dots and spaces from the end of a file name.
    const auto name = ascii_lower(trim_end(program, ". "));
    return name.ends_with(".bat") || name.ends_with(".cmd");
}

/// The part before the first dot names a device however the name ends: "nul.tar.gz" opens the null device.
bool is_device_name(std::string_view name) {
    // Spaces before the dot do not count either: "con .txt" gives "CON".
    const auto stem = ascii_upper(trim_end(name.substr(0, name.find('.')), " "));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    if (!stem.starts_with("COM") && !stem.starts_with("LPT")) return false;
    // Exactly one digit from 1 to 9 makes a device, so "COM0" and "COM10" are ordinary names. The
    // superscript digits take two bytes in UTF-8 and are compared as whole strings.
    const auto number = std::string_view(stem).substr(3);
    const bool is_digit = number.size() == 1 && number[0] >= '1' && number[0] <= '9';
    return is_digit || number == "\u00B9" || number == "\u00B2" || number == "\u00B3";
}

}  // namespace

Result<void> check_windows_name(std::string_view name) {
    const auto shown = utf8::quoted(name);
    if (name.empty()) return fail("an empty name is not a file name on Windows");
    const auto is_forbidden = [](char c) {
        // Without the cast, bytes of non-ASCII characters could be negative and pass for control
        // characters.
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view(R"(<>:"/\|?*)").find(c) != std::string_view::npos;
    };
    if (const auto forbidden = std::ranges::find_if(name, is_forbidden); forbidden != name.end()) {
        return fail("{} holds {}, which Windows does not allow in a name", shown, utf8::quoted({&*forbidden, 1}));
    }
    // This also refuses the steps "." and "..".
    if (name.ends_with('.') || name.ends_with(' ')) {
        return fail("{} ends with a dot or a space, which Windows would drop from the name", shown);
    }
    if (is_device_name(name)) return fail("{} is the name of a device on Windows", shown);
    return {};
}

Result<std::string> windows_command_line(std::string_view program,
                                         const std::vector<std::string>& args,
                                         bool verbatim) {
    auto line = fmt::format("\"{}\"", program);
    for (const auto& argument : args) {
        // `verbatim` skips both this test and the quoting, so the caller answers for the text.
        // Quoting would not be enough here, since `cmd` expands `%` inside quotes too.
        if (!verbatim && is_batch_file(program) && argument.find_first_of("\"%!^&|<>\r\n") != std::string::npos) {
            return fail("an argument holds a character that cannot be passed to a batch file");
        }
        line += ' ';
        line += verbatim ? argument : in_quotes(argument);
    }
    return line;
}

std::string without_verbatim_prefix(std::string_view path) {
    constexpr std::string_view kVerbatim = R"(\\?\)";
    constexpr std::string_view kVerbatimHost = R"(\\?\UNC\)";
    // The longer prefix goes first, as it also starts with the shorter one; what follows that,
    // `UNC\host`, is not absolute and would keep its prefix.
    if (path.starts_with(kVerbatimHost)) return R"(\\)" + std::string(path.substr(kVerbatimHost.size()));
    // A volume without a drive letter has no other form.
    const bool has_drive = path.starts_with(kVerbatim) && is_windows_absolute(path.substr(kVerbatim.size()));
    return std::string(has_drive ? path.substr(kVerbatim.size()) : path);
}

bool is_windows_absolute(std::string_view path) {
    if (path.size() < 3) return false;
    const bool names_drive = is_ascii_letter(path[0]) && path[1] == ':' && is_separator(path[2]);
    const bool names_host = is_separator(path[0]) && is_separator(path[1]) && !is_separator(path[2]);
    return names_drive || names_host;
}

bool reg_shows_one(std::string_view output) {
    return contains(output, "0x1");
}

std::string reg_text_value(std::string_view output, std::string_view name) {
    for (const auto line : split_lines(output)) {
        if (!contains(line, name) || !contains(line, "REG_SZ")) continue;
        // The words are views of this text, which must outlive them.
        const auto spaced = replace_all(line, "\t", " ");
        auto words = split(spaced, ' ');
        // Splitting at single spaces leaves empty words between the columns. Without them the
        // words are name, type and value, so index 2 is the value; a name with a space in it would
        // shift that.
        std::erase(words, "");
        return std::string(words.size() > 2 ? words[2] : "");
    }
    return "";
}

}  // namespace tw::platform
