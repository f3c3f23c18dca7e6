#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/time.h"

/// Finding out whether the gateway is up.
namespace tw::gateway {

/// "http://127.0.0.1:<port>/".
std::string gateway_url(std::uint16_t port);

/// The status of one GET of a numeric IPv4 address over a connection of its own, read from the answer's first line;
/// anything outside 200-299 is an error. `timeout` bounds the connection and each write and read.
Result<int> probe_gateway_http(std::string_view url, Duration timeout);

/// Whether something takes a connection to the port but gives no byte of an answer to a request within `limit`, as a
/// gateway does that is stopped or stuck. A port that refuses, or an answer of any kind, is not a hang.
bool gateway_is_hung(std::uint16_t port, Duration limit);

/// The status in the first line of an answer, as `probe_gateway_http` reads it.
Result<int> status_of_answer(std::string_view answer);

/// Probes with growing pauses until the gateway answers. `hopeless` may end the wait early by giving a reason; `stop`
/// cuts a pause short, so that `hopeless` is asked at once.
Result<void> wait_for_gateway_ready(std::uint16_t port,
                                    Duration timeout,
                                    const std::function<std::optional<std::string>()>& hopeless = {},
                                    const std::stop_token& stop = {});

}  // namespace tw::gateway
