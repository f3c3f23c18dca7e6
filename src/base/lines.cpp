#include "base/lines.h"

#include <algorithm>

#include "base/utf8.h"

namespace tw {

LineSplitter::LineSplitter(OnLine on_line, std::size_t longest_line)
    : on_line_(std::move(on_line)), longest_line_(std::max<std::size_t>(longest_line, 4)) {}

void LineSplitter::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto size = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
        pending_.append(bytes.substr(0, size));
        bytes.remove_prefix(size);
        while (pending_.size() > longest_line_) {
            pass_on(utf8::first_bytes(pending_, longest_line_).size());
        }
        if (pending_.ends_with('\n')) flush();
    }
}

void LineSplitter::flush() {
    if (!pending_.empty()) pass_on(pending_.size());
}

void LineSplitter::pass_on(std::size_t size) {
    auto line = utf8::lossy(std::string_view(pending_).substr(0, size));
    pending_.erase(0, size);
    on_line_(std::move(line));
}

}  // namespace tw
