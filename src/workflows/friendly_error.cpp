/*
 * Turns an error text into a sentence for the user by looking for known signs in it, and falls
 * back to quoting the text itself.
 */
#include "workflows/friendly_error.h"

#include <array>

#include "base/text.h"

namespace tw::workflows {
namespace {

// When `sign` occurs anywhere in the error, `text` is the answer. A line with both "ENOENT" and
// "timeout" is told as a missing file, as that row comes first.
struct Translation {
    std::string_view sign;
    std::string_view text;
};

constexpr std::string_view kNoPermission = "The workflow didn't have permission to read or write something.";
constexpr std::string_view kBadSyntax = "The workflow file has a problem with its syntax.";
constexpr std::string_view kTooSlow = "The workflow took too long. You can try again or simplify it.";

/// The first that matches holds.
constexpr std::array kTranslations{
    Translation{"ENOENT", "Couldn't find a file the workflow needed."},
    Translation{"EACCES", kNoPermission},
    Translation{"permission denied", kNoPermission},
    Translation{"SyntaxError", kBadSyntax},
    Translation{"parse error", kBadSyntax},
    Translation{"timed out", kTooSlow},
    Translation{"timeout", kTooSlow},
};

}  // namespace

std::string friendly_prose_error(std::string_view text) {
    if (is_blank(text)) return {};
    for (const auto& translation : kTranslations) {
        if (contains(text, translation.sign)) return std::string(translation.text);
    }
    // Trimmed, so that " boom" with a line end becomes "Something went wrong: boom".
    return std::string("Something went wrong: ").append(trim(text));
}

}  // namespace tw::workflows
