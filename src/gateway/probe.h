#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/time.h"
#include "platform/socket.h"

/// Finding out whether the gateway is up.
namespace tw::gateway {

/// "http://127.0.0.1:<port>/".
std::string gateway_url(std::uint16_t port);

/// The status of one GET of a numeric IPv4 address over a connection of its own, read from the answer's first line;
/// anything outside 200-299 is an error. `timeout` bounds the connection and each write and read.
Result<int> probe_gateway_http(std::string_view url, Duration timeout);

/// A request to the gateway's port, held open until its answer begins, however late: a gateway that is stopped or stuck
/// gives no byte to any, one that is slow or busy gives one in the end.
class AnswerProbe {
public:
    enum class Heard {
        Nothing,
        Answer,  ///< A byte of an answer has come.
        End,     ///< The connection ended or broke off before any byte: no answer, as when the gateway has ended.
    };

    /// Nothing when nothing takes the connection.
    static std::optional<AnswerProbe> send(std::uint16_t port);

    /// What has been heard within `wait`. An answer or an end, once heard, stays.
    Heard heard_within(Duration wait);

private:
    explicit AnswerProbe(platform::TcpConnection connection) : connection_(std::move(connection)) {}

    platform::TcpConnection connection_;
    Heard heard_ = Heard::Nothing;
};

/// The status in the first line of an answer, as `probe_gateway_http` reads it.
Result<int> status_of_answer(std::string_view answer);

/// Probes with growing pauses until the gateway answers. `hopeless` may end the wait early by giving a reason; `stop`
/// cuts a pause short, so that `hopeless` is asked at once.
Result<void> wait_for_gateway_ready(std::uint16_t port,
                                    Duration timeout,
                                    const std::function<std::optional<std::string>()>& hopeless = {},
                                    const std::stop_token& stop = {});

}  // namespace tw::gateway
