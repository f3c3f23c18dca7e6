#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tw {

/// Convert to and from text only with the two functions below: on Windows the implicit conversions are not UTF-8.
using Path = std::filesystem::path;

Path to_path(std::string_view text);
std::string to_text(const Path& path);

}  // namespace tw
