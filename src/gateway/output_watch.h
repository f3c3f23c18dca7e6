#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/lines.h"
#include "base/time.h"
#include "platform/process.h"

namespace tw::gateway {

/// Says on standard error, behind `prefix`, that the plugin reported a rejected key with `payload`, the text after
/// the marker. The marker never starts a sign-in.
void log_tw401_marker(std::string_view payload, std::string_view prefix);

/// Follows the output of one launcher and its gateway: copies it to standard error and the log, and looks for the
/// line that reports a rejected key. For one thread at a time.
class OutputWatch {
public:
    using OnRejectedKey = std::function<void(const std::string& line)>;

    /// `on_rejected_key` is called at most once in 30 seconds, and must not block.
    explicit OutputWatch(OnRejectedKey on_rejected_key, Clock clock = now);
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;

    void feed(platform::Stream stream, std::string_view bytes);

    /// The launcher's latest message; once it has ended, that is the reason why.
    [[nodiscard]] const std::string& last_launcher_message() const { return last_launcher_message_; }

private:
    void scan_output(std::string_view line);
    void scan_errors(std::string_view line);

    OnRejectedKey on_rejected_key_;
    Clock clock_;
    std::optional<Instant> last_rejection_;
    std::string last_launcher_message_;
    // As received: a line that is not valid UTF-8 never reports a rejected key, nor the plugin's marker.
    LineSplitter output_{[this](const std::string& line) { scan_output(line); },
                         LineSplitter::kLongestLine,
                         LineSplitter::Text::AsReceived};
    LineSplitter errors_{[this](const std::string& line) { scan_errors(line); },
                         LineSplitter::kLongestLine,
                         LineSplitter::Text::AsReceived};
};

}  // namespace tw::gateway
