#pragma once

#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace tw::app {

/// Writes a PANIC line to the application log. It names `where` when that is known.
void log_panic_line(std::string_view message, std::optional<std::source_location> where);

/// Writes an exception that nothing handled to the application log, as a PANIC line, and returns its message.
std::string log_panic(const std::exception_ptr& exception, std::optional<std::source_location> where);

/// From now on, an exception that escapes any thread is logged like that before it ends the process.
void install_panic_hook();

}  // namespace tw::app
