#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/path.h"

namespace tw::terminal_ui {

enum class LogLevel { Info, Debug, Quiet };

struct CliOptions {
    bool help = false;
    bool version = false;
    std::optional<std::string> nimbra_base;
    std::optional<Path> session_file;
    LogLevel log_level = LogLevel::Info;  ///< Accepted, but the program writes no log.
};

/// Every argument is checked, also those after "--help". An option's value is whatever follows it.
Result<CliOptions> parse_arguments(std::span<const std::string> arguments);

// What the program prints outside its full screen. Each ends with a line break.
std::string help_text();
std::string version_line();
std::string welcome_banner();

}  // namespace tw::terminal_ui
