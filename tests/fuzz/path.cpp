/*
 * Tests path handling on arbitrary text. A path that the guard allows is followed through the
 * links of a prepared home by a separate, simpler walk, and must end under an allowed root. The
 * remaining checks cover token splitting, drive mapping and launch planning, for both systems
 * whatever the host is.
 */
#include "fuzz/fuzz.h"
#include "fuzz/linked_home.h"
#include "tools/command_line.h"
#include "tools/path_guard.h"
#include "tools/path_rules.h"

namespace tw::fuzz {
namespace {

namespace fs = std::filesystem;
using platform::System;

/// Where a write to `path` would land, once its missing folders were made: one name at a time, as the system goes.
Path landing_place(const Path& path) {
    Path place;
    for (const auto& name : path) {
        // Links before this name are already resolved, so dropping a name for ".." is right here.
        // "Documents/out/.." goes to "private" and then to the home, while normalising the whole
        // path at once would give "Documents".
        place = (place / name).lexically_normal();
        std::error_code error;
        if (fs::is_symlink(place, error)) {
            // The target may not exist yet, as with "dangling", so the weak form is needed. An
            // absolute target replaces the parent it is joined to.
            place = fs::weakly_canonical(place.parent_path() / fs::read_symlink(place), error);
        }
    }
    return place;
}

bool lies_under_a_root(const Path& place) {
    return std::ranges::any_of(tools::allowed_roots(), [&](const Path& root) {
        // The slash on both sides keeps "Documents2" from counting as inside "Documents", while
        // the root itself still counts.
        return (to_text(place) + '/').starts_with(to_text(landing_place(root)) + '/');
    });
}

}  // namespace

void check(std::string_view input) {
    static const LinkedHome home;
    if (const auto path = tools::allowed_path(home.expand(input), tools::Quoting::Escaped)) {
        REQUIRE(lies_under_a_root(landing_place(*path)));
    }

    for (const auto token : tools::path_tokens(input)) {
        REQUIRE(contains(input, token));
    }
    for (const auto system : {System::Linux, System::Windows}) {
        const auto mapped = tools::map_drive(input, system);
        if (tools::is_absolute(mapped, system)) REQUIRE(tools::is_inside(mapped + "/name", mapped, system));
        // The plan is dropped: the point is that planning copes with any input.
        tools::plan_launch(input, system);
    }
}

}  // namespace tw::fuzz
