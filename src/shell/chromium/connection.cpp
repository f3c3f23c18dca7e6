/*
 * Sends numbered commands to the browser and matches its replies to them by that number. A command
 * with a callback waits in a map until the reader thread finds its reply; a message without a
 * number goes to the event callback. When the browser's output ends, the callbacks still waiting
 * get an error, and then the end is reported. The map, the counter and the end flag share one
 * mutex.
 */
#include "shell/chromium/connection.h"

#include <array>

#include "base/json.h"
#include "shell/chromium/framing.h"

namespace tw::shell::chromium {
namespace {

Answer answer_of(const json::Value& message) {
    if (const auto* error = json::find(message, {"error"}); error != nullptr) {
        return fail("{}", json::text_at(*error, {"message"}).value_or(json::compact(*error)));
    }
    const auto* result = json::find(message, {"result"});
    return result != nullptr ? *result : json::Value::object();
}

}  // namespace

Connection::Connection(std::unique_ptr<platform::BrowserProcess> browser,
                       std::function<void(Event)> on_event,
                       std::function<void()> on_end)
    : browser_(std::move(browser)),
      on_event_(std::move(on_event)),
      on_end_(std::move(on_end)),
      reader_([this](const std::stop_token& stop) { read_messages(stop); }) {}

Connection::~Connection() {
    // The reader looks at the stop request only between reads, so the browser is killed before the
    // join, which could otherwise wait on a read that nothing ends. The end callback still runs
    // during the join.
    reader_.request_stop();
    browser_->kill();
    reader_.join();
}

void Connection::send(std::string_view method,
                      json::Value params,
                      const std::string& session,
                      std::function<void(Answer)> on_answer) {
    json::Value message{{"method", method}, {"params", params.is_null() ? json::Value::object() : std::move(params)}};
    {
        const std::scoped_lock lock(mutex_);
        if (ended_) {
            if (on_answer) on_answer(fail("{}: the browser has ended", method));
            return;
        }
        message["id"] = ++last_id_;
        // Entered before the command is written, since the reply may reach the reader before the
        // write returns.
        if (on_answer) waiting_.emplace(last_id_, Waiting{std::string(method), std::move(on_answer)});
    }
    if (!session.empty()) message["sessionId"] = session;
    // A failed write means that the browser has gone, which the reader reports.
    std::ignore = browser_->write(frame(json::compact(message)));
}

void Connection::close(Duration grace) {
    send("Browser.close", {});
    if (!browser_->wait_for(grace)) browser_->kill();
}

void Connection::read_messages(const std::stop_token& stop) {
    MessageReader reader;
    std::array<char, 64 * 1024> buffer;
    while (!stop.stop_requested()) {
        const auto count = browser_->read(buffer.data(), buffer.size());
        if (!count || *count == 0) break;
        reader.add({buffer.data(), *count});
        while (const auto message = reader.next()) {
            dispatch(*message);
        }
    }
    end_all("the browser has ended");
    if (on_end_) on_end_();
}

void Connection::dispatch(const std::string& text) {
    const auto message = json::parse_json_value(text);
    if (!message || !message->is_object()) return;
    if (const auto* id = json::find(*message, {"id"}); id != nullptr && id->is_number_unsigned()) {
        Waiting waiting;
        {
            const std::scoped_lock lock(mutex_);
            // Taken out under the lock but called outside it, so that the callback can send the
            // next command. The reply to a command without a callback finds nothing here and is
            // dropped.
            if (auto found = waiting_.extract(id->get<std::uint64_t>())) waiting = std::move(found.mapped());
        }
        if (waiting.on_answer) waiting.on_answer(context(answer_of(*message), waiting.method));
        return;
    }
    Event event{.method = json::text_at(*message, {"method"}).value_or(""),
                .params = message->value("params", json::Value::object()),
                .session = json::text_at(*message, {"sessionId"}).value_or("")};
    if (!event.method.empty() && on_event_) on_event_(std::move(event));
}

void Connection::end_all(const std::string& why) {
    std::map<std::uint64_t, Waiting> waiting;
    {
        const std::scoped_lock lock(mutex_);
        ended_ = true;
        // Flag and swap share one lock: a command sent meanwhile is either in the swapped map or
        // sees the flag.
        waiting.swap(waiting_);
    }
    for (auto& [id, command] : waiting) {
        command.on_answer(fail("{}: {}", command.method, why));
    }
}

}  // namespace tw::shell::chromium
