/*
 * Checks the names of secrets and makes names and kinds out of free text. `check_secret_name`
 * refuses what does not fit, while the other two functions answer with something usable instead of
 * failing.
 */
#include "secrets/names.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace tw::secrets {
namespace {

constexpr std::array<std::string_view, 5> kKinds = {"username", "password", "key", "token", "url"};
constexpr std::string_view kGenericKind = "generic";

bool starts_a_name(char c) {
    return (c >= 'A' && c <= 'Z') || c == '_';
}

bool continues_a_name(char c) {
    return starts_a_name(c) || is_ascii_digit(c);
}

}  // namespace

Result<void> check_secret_name(std::string_view name) {
    if (name.empty()) return fail("secret name cannot be empty");
    if (!starts_a_name(name.front())) {
        return fail("secret name `{}` invalid: must start with uppercase letter or underscore", name);
    }
    if (!std::ranges::all_of(name, continues_a_name)) {
        return fail("secret name `{}` invalid: only A-Z, 0-9, underscore allowed", name);
    }
    return {};
}

std::string normalise_kind(std::string_view kind) {
    const auto lower = ascii_lower(kind);
    return std::ranges::find(kKinds, lower) == kKinds.end() ? std::string(kGenericKind) : lower;
}

std::string name_from_label(std::string_view label, std::string_view kind) {
    std::string name;
    bool in_gap = false;
    for (const char c : ascii_upper(trim(label))) {
        // A run of gaps gives one underscore: "my  api-key" becomes "MY_API_KEY". Other characters
        // are dropped but end the run, so "a & b" becomes "A__B".
        const bool gap = c == ' ' || c == '\t' || c == '-';
        if (gap && !in_gap) name += '_';
        if (continues_a_name(c)) name += c;
        in_gap = gap;
    }
    // `kind` must already be normalised, as it is compared and upper-cased as it stands.
    if (name.empty() || name == "_") return kind == kGenericKind ? "SECRET" : ascii_upper(kind);
    // A name may not start with a digit: "2fa code" becomes "_2FA_CODE".
    return is_ascii_digit(name.front()) ? '_' + name : name;
}

}  // namespace tw::secrets
