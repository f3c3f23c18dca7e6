#pragma once

#include <exception>
#include <source_location>
#include <string>

namespace tw::app {

/// Writes an exception that nothing handled to the application log, as a PANIC line, and returns its message.
std::string log_panic(const std::exception_ptr& exception, std::source_location where);

/// From now on, an exception that escapes any thread is logged like that before it ends the process.
void install_panic_hook();

}  // namespace tw::app
