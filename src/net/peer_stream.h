#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/time.h"
#include "platform/socket.h"

namespace tw::net {

/// An accepted connection, as the server library reads and writes it. The library's own stream would let a peer take
/// any amount of time and memory, and would not notice a stop. For this folder only.
class PeerStream final : public httplib::Stream {
public:
    /// Owns `socket`. The peer has `head_limit` to send the head of its request, and `time_limit` for the whole.
    PeerStream(socket_t socket, Duration head_limit, Duration time_limit, std::stop_token stop);
    PeerStream(const PeerStream&) = delete;
    PeerStream& operator=(const PeerStream&) = delete;
    ~PeerStream() override;

    /// The head has been read; a body of up to `size` bytes may follow.
    void begin_body(std::size_t size);

    /// Gives the peer the time limit afresh, to take the answer.
    void begin_answer();

    [[nodiscard]] bool is_readable() const override { return true; }
    [[nodiscard]] bool is_writable() const override { return true; }
    ssize_t read(char* bytes, std::size_t size) override;
    ssize_t write(const char* bytes, std::size_t size) override;
    void get_remote_ip_and_port(std::string& /*ip*/, int& /*port*/) const override {}
    void get_local_ip_and_port(std::string& /*ip*/, int& /*port*/) const override {}
    [[nodiscard]] socket_t socket() const override { return socket_; }

private:
    void allow(Duration time);
    [[nodiscard]] bool await(platform::SocketUse use) const;
    [[nodiscard]] bool receive();
    [[nodiscard]] bool is_within_limits(std::string_view piece);

    const socket_t socket_;
    const Duration time_limit_;
    const std::stop_token stop_;
    const std::chrono::steady_clock::time_point accepted_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point deadline_;

    std::array<char, 4096> buffer_{};
    std::string_view unread_;  ///< Within `buffer_`.
    std::size_t bytes_left_;
    std::size_t line_length_ = 0;
    bool in_head_ = true;
};

}  // namespace tw::net
