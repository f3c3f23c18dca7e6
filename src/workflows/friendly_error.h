#pragma once

#include <string>
#include <string_view>

namespace tw::workflows {

/// What the runtime wrote to its standard error, in words for the user. Empty for a blank text.
std::string friendly_prose_error(std::string_view text);

}  // namespace tw::workflows
