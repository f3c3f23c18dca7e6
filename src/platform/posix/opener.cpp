#include "platform/opener.h"

#include <array>

#include "platform/process.h"

namespace tw::platform {
namespace {

/// What `xdg-open` means by its exit codes.
std::string failure_of(int exit_code) {
    constexpr std::array<std::string_view, 4> kMeanings = {
        "the request was not understood",
        "it does not exist",
        "no program to open it was found",
        "the program for it failed",
    };
    const auto meaning = exit_code >= 1 && exit_code <= 4 ? kMeanings[exit_code - 1] : "it could not be opened";
    return fmt::format("{} (xdg-open exit code {})", meaning, exit_code);
}

}  // namespace

Result<void> open_externally(std::string_view target, OpenFailed on_failure) {
    if (target.empty() || target.starts_with('-')) return fail("not an address or an absolute path: {}", target);
    // Detached, because xdg-open may last as long as the program that it starts; so its end is known only later.
    auto on_exit = [target = std::string(target), on_failure = std::move(on_failure)](int exit_code) {
        if (exit_code != 0 && on_failure)
            on_failure(Error{fmt::format("Could not open {}: {}", target, failure_of(exit_code))});
    };
    TW_CHECK(context(start_detached({.program = "xdg-open", .args = {std::string(target)}}, std::move(on_exit)),
                     "xdg-open"));
    return {};
}

}  // namespace tw::platform
