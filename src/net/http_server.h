#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/time.h"
#include "net/http.h"

namespace tw::net {

struct IncomingRequest {
    std::string method;
    std::string target;  ///< Path and query, not decoded.
    Headers headers;
    std::string body;

    /// Why the request could not be read to its end. The other members then hold what did arrive: any bytes.
    std::optional<std::string> failure;
};

/// A small HTTP/1.1 server with one request to a connection, each on a thread of its own. Whatever a peer sends, it
/// gets an answer of the handler or a closed connection. The server runs until it is destroyed, which waits for running
/// handlers but for no peer.
class HttpServer {
public:
    /// Called on several threads at once.
    using Handler = std::function<HttpResponse(const IncomingRequest&)>;

    struct Options {
        std::string address = "127.0.0.1";
        std::uint16_t port = 0;  ///< With 0 the system picks one.

        /// For a peer to send its whole request, and again to take the answer.
        Duration io_timeout = std::chrono::seconds(10);
        /// For a peer to send the head of its request, within `io_timeout`.
        Duration head_timeout = std::chrono::seconds(5);
        /// Connections beyond this many are closed as soon as they are accepted, so that peers who hold theirs open
        /// take neither all the threads nor all the files of the process.
        std::size_t max_connections = 256;
        std::size_t max_body_size = 16 * 1024 * 1024;  ///< A longer body is cut to this size.
    };

    static Result<std::unique_ptr<HttpServer>> start(const Options& options, Handler handler);
    virtual ~HttpServer() = default;

    /// The port that was really bound.
    [[nodiscard]] virtual std::uint16_t port() const = 0;
};

}  // namespace tw::net
