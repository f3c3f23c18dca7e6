#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/json.h"
#include "base/result.h"
#include "base/time.h"
#include "platform/browser.h"

namespace tw::shell::chromium {

/// A message from the browser that answers no command.
struct Event {
    std::string method;
    json::Value params;
    std::string session;  ///< Empty for the browser's own events.
};

using Answer = Result<json::Value>;

/// The DevTools protocol over the browser's pipe. Every member may be called from any thread.
class Connection {
public:
    /// `on_event` and `on_end` run on a thread of the connection, one call at a time, and must not block.
    Connection(std::unique_ptr<platform::BrowserProcess> browser,
               std::function<void(Event)> on_event,
               std::function<void()> on_end);
    /// Ends the browser, if it is still running.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Does not wait. `on_answer`, if there is one, runs where `on_event` does; a failure's text begins with `method`.
    void send(std::string_view method,
              json::Value params,
              const std::string& session = {},
              std::function<void(Answer)> on_answer = {});

    /// Asks the browser to close, and ends it when it has not within `grace`.
    void close(Duration grace);

    /// The browser's exit code, once it has ended, waiting for that up to `limit`.
    [[nodiscard]] std::optional<int> exit_code(Duration limit) const { return browser_->wait_for(limit); }

    [[nodiscard]] platform::ProcessId browser_id() const { return browser_->id(); }

private:
    void read_messages(const std::stop_token& stop);
    void dispatch(const std::string& message);
    void end_all(const std::string& why);

    std::unique_ptr<platform::BrowserProcess> browser_;
    std::function<void(Event)> on_event_;
    std::function<void()> on_end_;

    std::mutex mutex_;
    struct Waiting {
        std::string method;
        std::function<void(Answer)> on_answer;
    };

    std::map<std::uint64_t, Waiting> waiting_;
    std::uint64_t last_id_ = 0;
    bool ended_ = false;

    std::jthread reader_;  // Last, so that it starts after everything above.
};

}  // namespace tw::shell::chromium
