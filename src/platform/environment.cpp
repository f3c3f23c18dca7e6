/*
 * Serves the process's variables from one locked map, filled from the inherited environment at
 * first use. Each access holds the lock for its own duration, and readers leave with copies, so no
 * reference into the map outlives the lock.
 */
#include "platform/environment.h"

#include "base/guarded.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/system.h"

namespace tw::platform {
namespace {

Guarded<Environment>& variables() {
    // Never destroyed: a thread may still read it while the process exits.
    static auto* const instance = new Guarded<Environment>(inherited_environment());
    return *instance;
}

}  // namespace

bool NameOrder::operator()(std::string_view a, std::string_view b) const {
    return kSystem == System::Windows ? ascii_upper(a) < ascii_upper(b) : a < b;
}

std::optional<std::string> get_env(std::string_view name) {
    const auto environment = variables().lock();
    const auto entry = environment->find(name);
    // An entry that is not UTF-8 stays in the map, so `current_environment` still includes it.
    if (entry == environment->end() || !utf8::is_valid(entry->second)) return std::nullopt;
    return entry->second;
}

std::optional<std::string> non_blank_env(std::string_view name) {
    return unless_blank(get_env(name));
}

void set_env(std::string_view name, std::string_view value) {
    // On Windows, setting "PATH" where the map holds "Path" replaces the value and keeps the old
    // spelling.
    variables().lock()->insert_or_assign(std::string(name), std::string(value));
}

void unset_env(std::string_view name) {
    variables().lock()->erase(std::string(name));
}

Environment current_environment() {
    return variables().copy();
}

}  // namespace tw::platform
