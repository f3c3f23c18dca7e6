#include "net/peer_stream.h"

#include <algorithm>

namespace tw::net {
namespace {

using platform::SocketUse;

constexpr std::size_t kLargestHead = 32 * 1024;

/// The library matches some headers with recursive regular expressions, and a longer one could exhaust the stack.
constexpr std::size_t kLongestHeadLine = 2048;

/// What a body may weigh on the wire for each of its bytes: sent in chunks of one byte, it weighs six.
constexpr std::size_t kWireBytesPerBodyByte = 8;

/// Nothing wakes a waiting socket on every system, so a wait looks this often for a stop.
constexpr Duration kStopCheckPeriod = std::chrono::milliseconds(50);

constexpr Duration kLingerTime = std::chrono::seconds(1);

}  // namespace

PeerStream::PeerStream(socket_t socket, Duration head_limit, Duration time_limit, std::stop_token stop)
    : socket_(socket), time_limit_(time_limit), stop_(std::move(stop)), bytes_left_(kLargestHead) {
    allow(std::min(head_limit, time_limit));
}

PeerStream::~PeerStream() {
    // Closing a socket that holds unread bytes resets the connection, and the peer could lose the answer.
    platform::finish_sending(socket_);
    allow(kLingerTime);
    while (receive()) {
    }
    httplib::detail::close_socket(socket_);
}

void PeerStream::begin_body(std::size_t size) {
    in_head_ = false;
    bytes_left_ += size * kWireBytesPerBodyByte;
    deadline_ = accepted_ + time_limit_;
}

void PeerStream::begin_answer() {
    allow(time_limit_);
}

ssize_t PeerStream::read(char* bytes, std::size_t size) {
    if (unread_.empty() && !receive()) return -1;
    const auto piece = unread_.substr(0, size);
    if (!is_within_limits(piece)) return -1;
    std::ranges::copy(piece, bytes);
    unread_.remove_prefix(piece.size());
    return static_cast<ssize_t>(piece.size());
}

ssize_t PeerStream::write(const char* bytes, std::size_t size) {
    // In small pieces, because a larger one could block although the socket was ready.
    for (std::string_view rest(bytes, size); !rest.empty();) {
        if (!await(SocketUse::Write)) return -1;
        const auto sent = httplib::detail::send_socket(socket_, rest.data(), std::min(rest.size(), buffer_.size()), 0);
        if (sent <= 0) return -1;
        rest.remove_prefix(sent);
    }
    return static_cast<ssize_t>(size);
}

void PeerStream::allow(Duration time) {
    deadline_ = std::chrono::steady_clock::now() + time;
}

bool PeerStream::await(SocketUse use) const {
    while (!stop_.stop_requested() && std::chrono::steady_clock::now() < deadline_) {
        if (platform::await_socket(socket_, use, kStopCheckPeriod)) return true;
    }
    return false;
}

bool PeerStream::receive() {
    if (!await(SocketUse::Read)) return false;
    const auto received = httplib::detail::read_socket(socket_, buffer_.data(), buffer_.size(), 0);
    if (received <= 0) return false;
    unread_ = {buffer_.data(), static_cast<std::size_t>(received)};
    return true;
}

bool PeerStream::is_within_limits(std::string_view piece) {
    // The library reads the head byte by byte.
    if (in_head_) line_length_ = piece == "\n" ? 0 : line_length_ + piece.size();
    if (line_length_ > kLongestHeadLine || piece.size() > bytes_left_) return false;
    bytes_left_ -= piece.size();
    return true;
}

}  // namespace tw::net
