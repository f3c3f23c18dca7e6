#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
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

    /// Blocks for the answer: the command's result, or its error.
    Answer call(std::string_view method, json::Value params, const std::string& session = {});

    /// A command on its way, so that several can be sent before any answer is waited for.
    class Pending {
    public:
        /// Blocks for the answer, as `call` does.
        Answer get();

    private:
        friend Connection;
        Pending(std::string method, std::future<Answer> answer)
            : method_(std::move(method)), answer_(std::move(answer)) {}

        std::string method_;
        std::future<Answer> answer_;
    };

    /// Sends at once; the answer is waited for later, with `Pending::get`.
    Pending ask(std::string_view method, json::Value params, const std::string& session = {});

    /// Does not wait. `on_answer`, if there is one, runs where `on_event` does.
    void send(std::string_view method,
              json::Value params,
              const std::string& session = {},
              std::function<void(Answer)> on_answer = {});

    /// Asks the browser to close, and ends it when it has not within `grace`.
    void close(Duration grace);

    [[nodiscard]] platform::ProcessId browser_id() const { return browser_->id(); }

private:
    void read_messages(const std::stop_token& stop);
    void dispatch(const std::string& message);
    void end_all(const std::string& why);

    std::unique_ptr<platform::BrowserProcess> browser_;
    std::function<void(Event)> on_event_;
    std::function<void()> on_end_;

    std::mutex mutex_;
    std::map<std::uint64_t, std::function<void(Answer)>> waiting_;
    std::uint64_t last_id_ = 0;
    bool ended_ = false;

    std::jthread reader_;  // Last, so that it starts after everything above.
};

}  // namespace tw::shell::chromium
