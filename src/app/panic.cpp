/*
 * Turns an exception that nothing handled into a PANIC entry in the log. The terminate handler
 * passes the current exception down the same path that callers of `log_panic` use: its text is
 * found by rethrowing it, then written with the place, if one is given.
 */
#include "app/panic.h"

#include <cstdlib>

#include "platform/log.h"
#include "platform/system.h"

namespace tw::app {
namespace {

constexpr std::string_view kNotText = "<non-string panic payload>";

std::string message_of(const std::exception_ptr& exception) {
    // `std::terminate` can run with no exception in flight, and rethrowing a null pointer is
    // undefined.
    if (!exception) return "terminate called without an exception";
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& known) {
        return known.what();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        // Building a string from a null pointer is undefined, hence the replacement text.
        return std::string(text != nullptr ? text : kNotText);
    } catch (...) {
        return std::string(kNotText);
    }
}

// A terminate handler must not return, so this ends in `abort`.
[[noreturn]] void panic_hook() {
    // An exception does not know where it was thrown.
    log_panic(std::current_exception(), std::nullopt);
    platform::leave_console();
    std::abort();
}

}  // namespace

void log_panic_line(std::string_view message, std::optional<std::source_location> where) {
    const auto place = where ? fmt::format("{}:{}:{}", where->file_name(), where->line(), where->column())
                             : std::string("an unknown location");
    platform::log_line("PANIC at {}: {} (backtrace disabled in release builds)", place, message);
}

std::string log_panic(const std::exception_ptr& exception, std::optional<std::source_location> where) {
    auto message = message_of(exception);
    log_panic_line(message, where);
    return message;
}

void install_panic_hook() {
    std::set_terminate(panic_hook);
}

}  // namespace tw::app
