#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

/// The process's environment. It changes while threads run (sign-in, provider keys), and `setenv` is unsafe then, so
/// changes go to one locked copy that serves every read and every started process.
namespace tw::platform {

/// Orders variable names; on Windows without regard to case.
struct NameOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using Environment = std::map<std::string, std::string, NameOrder>;

/// A value that is not UTF-8 counts as absent.
std::optional<std::string> get_env(std::string_view name);

/// The value exactly as set, unless it is blank.
std::optional<std::string> non_blank_env(std::string_view name);

void set_env(std::string_view name, std::string_view value);
void unset_env(std::string_view name);

Environment current_environment();

/// What the process was started with.
Environment inherited_environment();

}  // namespace tw::platform
