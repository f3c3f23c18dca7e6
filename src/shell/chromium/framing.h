#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The DevTools pipe carries one JSON message after another, each ended by a NUL byte.
namespace tw::shell::chromium {

/// `message` as it goes on the pipe.
std::string frame(std::string_view message);

/// Collects the bytes that arrive, in pieces of any size, and gives back whole messages.
class MessageReader {
public:
    void add(std::string_view bytes) { buffer_.append(bytes); }

    /// The next whole message, without its NUL; none until one has arrived.
    std::optional<std::string> next();

private:
    std::string buffer_;
    std::size_t start_ = 0;
};

}  // namespace tw::shell::chromium
