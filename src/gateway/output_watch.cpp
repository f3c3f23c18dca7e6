#include "gateway/output_watch.h"

#include "base/text.h"
#include "base/utf8.h"
#include "gateway/launcher.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::gateway {
namespace {

constexpr auto kRejectionGate = std::chrono::seconds(30);

/// The start of the line by which the gateway's plugin reports a rejected key.
constexpr std::string_view kTw401Marker = "[TW-401] ";

std::string_view without_line_end(std::string_view line) {
    return trim_end(line, "\r\n");
}

void mirror(std::string_view tag, std::string_view bytes) {
    const auto text = fmt::format("[{}] {}", tag, utf8::lossy(bytes));
    platform::write_stderr(text);
    if (const auto log = platform::log_file_path()) {
        std::ignore = platform::append_file(*log, text + '\n', platform::Access::OwnerOnly);
    }
}

}  // namespace

void log_tw401_marker(std::string_view payload, std::string_view prefix) {
    platform::print_error(
        "{} TW-401 marker received from Nimbra plugin (payload: {}); NOT triggering silent_relogin (Lesson 1146) — "
        "user must re-login manually",
        prefix,
        utf8::first_characters(payload, 200));
}

OutputWatch::OutputWatch(OnRejectedKey on_rejected_key, Clock clock)
    : on_rejected_key_(std::move(on_rejected_key)), clock_(std::move(clock)) {}

void OutputWatch::feed(platform::Stream stream, std::string_view bytes) {
    const bool is_output = stream == platform::Stream::Output;
    (is_output ? output_ : errors_).feed(bytes);
    mirror(is_output ? "launcher.stdout" : "launcher.stderr", bytes);
}

void OutputWatch::scan_output(std::string_view line) {
    if (!utf8::is_valid(line)) return;
    for (const auto* part : {"[model-fetch] response", "provider=nimbra", "status=401"}) {
        if (!contains(line, part)) return;
    }
    const Instant time = clock_();
    if (last_rejection_ && time - *last_rejection_ < kRejectionGate) return;
    last_rejection_ = time;
    on_rejected_key_(std::string(without_line_end(line)));
}

void OutputWatch::scan_errors(std::string_view line) {
    // The plugin writes its marker with a JSON object; a line that breaks off before its end is not one.
    const auto text = without_line_end(line);
    if (utf8::is_valid(text) && text.size() > kTw401Marker.size() && text.starts_with(kTw401Marker) &&
        text.ends_with('}')) {
        log_tw401_marker(text.substr(kTw401Marker.size()), "[tidewell][launcher]");
    }
    if (line.starts_with(kLauncherPrefix)) {
        last_launcher_message_ = trim(utf8::lossy(line.substr(kLauncherPrefix.size())));
    }
}

}  // namespace tw::gateway
