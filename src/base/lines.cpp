/*
 * Buffers incoming bytes until a line feed or the length limit, then hands each piece to the
 * callback. An unfinished line waits for more bytes or a flush.
 */
#include "base/lines.h"

#include <algorithm>

#include "base/utf8.h"

namespace tw {

// A UTF-8 character takes up to four bytes, so a smaller limit might not hold one.
LineSplitter::LineSplitter(OnLine on_line, std::size_t longest_line, Text text)
    : on_line_(std::move(on_line)), longest_line_(std::max<std::size_t>(longest_line, 4)), text_(text) {}

void LineSplitter::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without a line feed, `find` gives `npos` and the minimum takes all the bytes.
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
    const auto bytes = std::string_view(pending_).substr(0, size);
    auto line = text_ == Text::Repaired ? utf8::lossy(bytes) : std::string(bytes);
    // `bytes` points into `pending_`, so the copy in `line` must come first.
    pending_.erase(0, size);
    on_line_(std::move(line));
}

}  // namespace tw
