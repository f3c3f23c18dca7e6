#include "net/http_server.h"

#include <httplib.h>

#include <atomic>
#include <thread>

#include "platform/system.h"

namespace tw::net {
namespace {

/// The library's default would let a second server bind a port that is in use. So would this option on Windows, where
/// a closed port is free again without it.
void allow_quick_rebinding(socket_t socket) {
    if (platform::kSystem == platform::System::Windows) return;
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
}

class LibraryServer final : public HttpServer {
public:
    LibraryServer(const Options& options, Handler handler) : handler_(std::move(handler)) {
        server_.set_socket_options(allow_quick_rebinding);
        server_.set_read_timeout(options.io_timeout);
        server_.set_write_timeout(options.io_timeout);
        server_.set_keep_alive_max_count(1);
        server_.set_payload_max_length(options.max_body_size);

        const auto serve = [this](const httplib::Request& in, httplib::Response& out) { answer(in, out); };
        server_.Get(".*", serve).Post(".*", serve).Put(".*", serve).Patch(".*", serve).Delete(".*", serve);
    }

    ~LibraryServer() override {
        // A stop is lost on a server that has not yet begun to listen.
        while (thread_.joinable() && !server_.is_running() && !ended_) {
            std::this_thread::yield();
        }
        server_.stop();
    }

    Result<void> listen(const Options& options) {
        const int port = options.port == 0 ? server_.bind_to_any_port(options.address)
                         : server_.bind_to_port(options.address, options.port) ? options.port
                                                                               : -1;
        if (port < 0) return fail("the address is in use or not available");
        port_ = static_cast<std::uint16_t>(port);
        thread_ = std::jthread([this] {
            server_.listen_after_bind();
            ended_ = true;
        });
        return {};
    }

    [[nodiscard]] std::uint16_t port() const override { return port_; }

private:
    void answer(const httplib::Request& in, httplib::Response& out) const {
        auto response = handler_({in.method, in.target, Headers(in.headers.begin(), in.headers.end()), in.body});
        out.status = response.status;
        out.body = std::move(response.body);
        out.headers.insert(response.headers.begin(), response.headers.end());
    }

    Handler handler_;
    httplib::Server server_;
    std::uint16_t port_ = 0;
    std::atomic<bool> ended_ = false;
    std::jthread thread_;
};

}  // namespace

Result<std::unique_ptr<HttpServer>> HttpServer::start(const Options& options, Handler handler) {
    auto server = std::make_unique<LibraryServer>(options, std::move(handler));
    TW_CHECK(server->listen(options));
    return server;
}

}  // namespace tw::net
