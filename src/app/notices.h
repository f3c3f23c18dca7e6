#pragma once

#include <string>
#include <vector>

#include "app/main_window.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/record.h"

namespace tw::app {

/// What the application tells the user through the web UI alone: the chat page belongs to another program, and hears
/// none of it. A notice waits until a page of the web UI takes it, so that one that came while the chat was shown, or
/// before the window existed, is seen when the user is back. For any thread.
class Notices {
public:
    struct Notice {
        std::string event;
        json::Value payload;

        static constexpr auto kJson =
            json::record("Notice", json::field("event", &Notice::event), json::field("payload", &Notice::payload));
    };

    /// The oldest are dropped beyond this many, which nobody would read.
    static constexpr std::size_t kKept = 100;

    explicit Notices(MainWindow& window) : window_(window) {}

    /// Keeps the notice, and tells the web UI, if it is shown, that there is one to take.
    void post(const std::string& event, const std::string& payload_json);

    /// Those not yet taken, oldest first.
    std::vector<Notice> take();

private:
    MainWindow& window_;
    Guarded<std::vector<Notice>> kept_;
};

/// The event by which the web UI hears that there are notices to take.
inline constexpr std::string_view kNoticesWaiting = "tw:notices-waiting";

}  // namespace tw::app
