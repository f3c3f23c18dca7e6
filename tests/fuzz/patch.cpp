#include "base/record.h"
#include "base/utf8.h"
#include "fuzz/fuzz.h"
#include "fuzz/linked_home.h"
#include "tools/patch_tool.h"

namespace tw::fuzz {
namespace {

tools::Reply apply(const std::string& patch) {
    return tools::apply_patch(tools::Params::parse(R"({"patch":)" + json::compact(patch) + "}").value());
}

std::string with_prefix(std::string_view text, std::string_view prefix) {
    std::string lines;
    for (const auto line : split_lines(text)) {
        lines.append(prefix).append(line).append("\n");
    }
    return lines;
}

/// Any patch changes nothing outside the allowed folders, makes no file, and leaves text.
void check_any_patch(const LinkedHome& home, std::string_view content, std::string_view patch) {
    const auto file = home.write("Documents/sub/note", content);
    std::ignore = apply(home.expand(patch));
    REQUIRE(platform::read_file(home / "private/key") == "key\n");
    REQUIRE(!platform::path_exists(home / "private/new"));
    REQUIRE(platform::list_folder(file.parent_path()) == std::vector{file});
    REQUIRE(platform::read_text_file(file));
}

/// The patch that removes every line of one text and adds every line of another gives that other.
void check_replacement(const LinkedHome& home, std::string_view before, std::string_view after) {
    const auto hunk = with_prefix(before, "-") + with_prefix(after, "+");
    // The format itself cannot tell such lines from a header, or from a line end.
    if (hunk.empty() || contains(hunk, "+++ ") || contains(hunk, "\r")) return;
    const auto file = home.write("Documents/sub/note", with_prefix(before, ""));
    REQUIRE(apply(fmt::format("*** Update File: {}\n@@\n{}", to_text(file), hunk)));
    REQUIRE(platform::read_file(file) == with_prefix(after, ""));
}

}  // namespace

void check(std::string_view input) {
    static const LinkedHome home;
    const auto text = utf8::lossy(input);
    const auto [first, second] = halves(text);
    check_any_patch(home, first, second);
    check_replacement(home, first, second);
}

}  // namespace tw::fuzz
