#pragma once

#include <span>
#include <string_view>

#include "shell/assets.h"

/// What the build compiles into the program. The definitions are written by `embed.mjs`.
namespace tw::shell::embedded {

/// The files of the web UI.
std::span<const Asset> assets();

/// The page-side API, for the page's own script world.
const char* api_script();
/// The host bridge, for the page's own script world, after the page-side API.
const char* host_bridge_script();
/// The relay, for the isolated script world.
const char* relay_script();

/// A PNG image.
std::string_view default_icon();

}  // namespace tw::shell::embedded
