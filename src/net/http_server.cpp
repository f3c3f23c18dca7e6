#include "net/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "net/peer_stream.h"
#include "platform/log.h"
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

/// The library listens with room for five connections that have not yet been accepted, and the system drops any
/// further caller's first packet, which it sends again only a second later: a burst of callers would delay a phone.
/// Listening again on Linux gives the room that the system allows; on Windows it changes nothing.
void make_room_for_bursts(socket_t socket) {
    if (socket != INVALID_SOCKET) ::listen(socket, SOMAXCONN);
}

/// A thread for each connection, up to a number. A connection beyond it is handed back to the listening thread, which
/// closes it: the library's own pool would queue it without bound behind peers who say nothing.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t limit) : limit_(limit) {}

    void enqueue(std::function<void()> connection) override {
        if (!take_place()) return connection();
        try {
            // A copy, since a thread that cannot be started leaves the connection to this one.
            std::thread([this, task = connection]() mutable {
                task();
                task = nullptr;
                leave_place();
            }).detach();
        } catch (const std::system_error&) {
            leave_place();
            connection();
        }
    }

    /// Waits for the connections that have a thread.
    void shutdown() override {
        std::unique_lock lock(mutex_);
        all_left_.wait(lock, [this] { return running_ == 0; });
    }

private:
    bool take_place() {
        const std::scoped_lock lock(mutex_);
        if (running_ >= limit_) return false;
        ++running_;
        return true;
    }

    void leave_place() {
        // Told under the lock, so that `shutdown` cannot return, and this object go, before the thread is done with it.
        const std::scoped_lock lock(mutex_);
        --running_;
        all_left_.notify_all();
    }

    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable all_left_;
    std::size_t running_ = 0;
};

/// One request and its answer. The library only parses and writes: routing, and what headers mean, is left to the
/// handler.
class Exchange final : httplib::Server {
public:
    Exchange(PeerStream& peer, const HttpServer::Handler& handler, std::size_t max_body_size)
        : peer_(peer), handler_(handler), max_body_size_(max_body_size) {
        Get("/", [this](const httplib::Request&, httplib::Response& out) { answer(out); });
        Post("/", [this](const httplib::Request&, httplib::Response& out, const httplib::ContentReader& reader) {
            read_body(reader);
            answer(out);
        });
        set_exception_handler(
            [](const auto&, auto&, const std::exception_ptr& error) { std::rethrow_exception(error); });
        set_error_handler(HandlerWithResponse([this](const httplib::Request& in, httplib::Response& out) {
            if (!request_) answer_malformed(in, out);
            return HandlerResponse::Unhandled;
        }));
    }

    void run() {
        bool closed = false;
        process_request(peer_, true, closed, [this](httplib::Request& in) { take_head(in); });
    }

private:
    /// Keeps the head for the handler, and leaves the library only what it needs to find the end of the body. Else it
    /// would unpack bodies, parse forms, and compress or cut up the answer.
    void take_head(httplib::Request& in) {
        request_ = {in.method, in.target, Headers(in.headers.begin(), in.headers.end())};
        peer_.begin_body(max_body_size_);

        const bool has_body = in.has_header("Content-Length") || in.has_header("Transfer-Encoding");
        if (in.method != "HEAD") in.method = has_body ? "POST" : "GET";
        in.path = "/";
        in.ranges.clear();
        for (const auto* name : {"Accept-Encoding", "Content-Encoding", "Content-Type"}) {
            in.headers.erase(name);
        }
    }

    void read_body(const httplib::ContentReader& reader) {
        auto& body = request_->body;
        const bool complete = reader([&](const char* bytes, std::size_t size) {
            body.append(bytes, std::min(size, max_body_size_ - body.size()));
            return body.size() < max_body_size_;
        });
        if (!complete && body.size() < max_body_size_) request_->failure = "it is malformed, incomplete or too slow";
    }

    void answer(httplib::Response& out) {
        auto response = handler_(*request_);
        out.status = response.status;
        out.body = std::move(response.body);
        out.headers.insert(response.headers.begin(), response.headers.end());
        peer_.begin_answer();
    }

    void answer_malformed(const httplib::Request& in, httplib::Response& out) {
        request_ = {.method = in.method, .target = in.target, .failure = "the request's head is malformed"};
        answer(out);
        out.set_header("Content-Length", std::to_string(out.body.size()));
    }

    PeerStream& peer_;
    const HttpServer::Handler& handler_;
    const std::size_t max_body_size_;
    std::optional<IncomingRequest> request_;
};

class Listener final : public HttpServer, httplib::Server {
public:
    Listener(HttpServer::Options options, HttpServer::Handler handler)
        : options_(std::move(options)), handler_(std::move(handler)) {
        set_socket_options([this](socket_t socket) {
            allow_quick_rebinding(socket);
            listening_socket_ = socket;
        });
        new_task_queue = [limit = options_.max_connections] { return new ConnectionThreads(limit); };
    }

    ~Listener() override {
        stopping_.request_stop();
        // A stop is lost on a server that has not yet begun to listen.
        while (thread_.joinable() && !is_running() && !ended_) {
            std::this_thread::yield();
        }
        stop();
        // Joined here, while the threads can still call this class's members.
        if (thread_.joinable()) thread_.join();
    }

    Result<void> open() {
        const int port = options_.port == 0                              ? bind_to_any_port(options_.address)
                         : bind_to_port(options_.address, options_.port) ? options_.port
                                                                         : -1;
        if (port < 0) return fail("the address is in use or not available");
        make_room_for_bursts(listening_socket_);
        port_ = static_cast<std::uint16_t>(port);
        thread_ = std::jthread([this] {
            listening_thread_ = std::this_thread::get_id();
            listen_after_bind();
            ended_ = true;
        });
        return {};
    }

    [[nodiscard]] std::uint16_t port() const override { return port_; }

private:
    bool process_and_close_socket(socket_t socket) override {
        // One more than `ConnectionThreads` has room for.
        if (std::this_thread::get_id() == listening_thread_) {
            httplib::detail::close_socket(socket);
            return false;
        }
        PeerStream peer(socket, options_.head_timeout, options_.io_timeout, stopping_.get_token());
        try {
            Exchange(peer, handler_, options_.max_body_size).run();
            return true;
        } catch (const std::exception& error) {
            // It would otherwise end the program, at a stranger's request.
            platform::print_error("[tidewell] HTTP server dropped a connection: {}", error.what());
            return false;
        }
    }

    const HttpServer::Options options_;
    const HttpServer::Handler handler_;
    std::uint16_t port_ = 0;
    socket_t listening_socket_ = INVALID_SOCKET;  ///< As the library made it, before it was bound.
    std::stop_source stopping_;
    std::atomic<bool> ended_ = false;
    std::thread::id listening_thread_;  ///< Set by that thread before it accepts anything.
    std::jthread thread_;
};

}  // namespace

Result<std::unique_ptr<HttpServer>> HttpServer::start(const Options& options, Handler handler) {
    auto server = std::make_unique<Listener>(options, std::move(handler));
    TW_CHECK(server->open());
    return server;
}

}  // namespace tw::net
