#include "gateway/output_watch.h"

#include "base/text.h"
#include "base/utf8.h"
#include "gateway/launcher.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::gateway {
namespace {

constexpr auto kRejectionGate = std::chrono::seconds(30);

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

void log_tw401_marker(std::string_view line, std::string_view prefix) {
    constexpr std::string_view kMarker = "[TW-401] ";
    line = without_line_end(line);
    if (!line.starts_with(kMarker) || !line.ends_with('}')) return;
    platform::print_error(
        "{} TW-401 marker received from Nimbra plugin (payload: {}); NOT triggering silent_relogin (Lesson 1146) — "
        "user must re-login manually",
        prefix,
        utf8::first_characters(line.substr(kMarker.size()), 200));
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
    if (utf8::is_valid(line)) log_tw401_marker(line, "[tidewell][launcher]");
    if (line.starts_with(kLauncherPrefix)) {
        last_launcher_message_ = trim(utf8::lossy(line.substr(kLauncherPrefix.size())));
    }
}

}  // namespace tw::gateway
