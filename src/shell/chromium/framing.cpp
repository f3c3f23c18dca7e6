#include "shell/chromium/framing.h"

namespace tw::shell::chromium {

std::string frame(std::string_view message) {
    std::string framed(message);
    framed.push_back('\0');
    return framed;
}

std::optional<std::string> MessageReader::next() {
    const auto end = buffer_.find('\0', start_);
    if (end == std::string::npos) {
        // What has been handed out is dropped only now, so that a burst of messages is not copied once for each.
        buffer_.erase(0, start_);
        start_ = 0;
        return std::nullopt;
    }
    std::string message = buffer_.substr(start_, end - start_);
    start_ = end + 1;
    return message;
}

}  // namespace tw::shell::chromium
