#pragma once

#include <fmt/core.h>

#include <optional>
#include <string_view>

#include "platform/path.h"

/// The three places that a line can go. Each line is written whole, from any thread, and a failure drops it.
/// Never pass a secret.
namespace tw::platform {

/// "tidewell.log" in the roaming folder; empty when that folder is unknown.
std::optional<Path> log_file_path();

void write_log_line(std::string_view message);

/// Exactly these bytes, flushed. False when they could not be written.
bool write_stdout(std::string_view bytes);
bool write_stderr(std::string_view bytes);

/// Appends "[unix seconds] message" to the application log.
template <class... Args>
void log_line(fmt::format_string<Args...> format, Args&&... args) {
    write_log_line(fmt::format(format, std::forward<Args>(args)...));
}

/// A line on standard output.
template <class... Args>
void print_line(fmt::format_string<Args...> format, Args&&... args) {
    write_stdout(fmt::format(format, std::forward<Args>(args)...) + '\n');
}

/// A line on standard error.
template <class... Args>
void print_error(fmt::format_string<Args...> format, Args&&... args) {
    write_stderr(fmt::format(format, std::forward<Args>(args)...) + '\n');
}

}  // namespace tw::platform
