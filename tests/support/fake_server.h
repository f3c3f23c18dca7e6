#pragma once

#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "base/guarded.h"
#include "net/http_server.h"

namespace tw::test {

/// A real HTTP server on loopback that answers as a test tells it to, and remembers what it was asked.
/// A route is a method and a path without its query, such as "GET /v1/tasks". Any other request gets a 404.
class FakeServer {
public:
    FakeServer();
    ~FakeServer();

    void on(const std::string& route, net::HttpServer::Handler handler);
    void on(const std::string& route, int status, std::string body);

    /// Leaves requests unanswered for as long as this server lives.
    void stall(const std::string& route);

    /// "http://127.0.0.1:port".
    [[nodiscard]] std::string url() const;
    [[nodiscard]] std::uint16_t port() const { return server_->port(); }

    [[nodiscard]] std::vector<net::IncomingRequest> requests() const { return requests_.copy(); }
    [[nodiscard]] std::vector<net::IncomingRequest> requests(const std::string& route) const;

private:
    net::HttpResponse answer(const net::IncomingRequest& request);

    Guarded<std::map<std::string, net::HttpServer::Handler>> routes_;
    Guarded<std::vector<net::IncomingRequest>> requests_;
    std::stop_source closing_;
    std::unique_ptr<net::HttpServer> server_;
};

/// An address at which nothing listens.
inline const std::string kDeadUrl = "http://127.0.0.1:1";

}  // namespace tw::test
