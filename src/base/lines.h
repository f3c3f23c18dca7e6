#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tw {

/// Cuts a stream that arrives in arbitrary pieces into lines.
class LineSplitter {
public:
    /// Given each line with its line end. Only the last line of a stream, and the pieces of one longer than the limit,
    /// have no line end.
    using OnLine = std::function<void(std::string line)>;

    /// Whether a line that is not valid UTF-8 is passed on with its faults replaced, or as it came.
    enum class Text { Repaired, AsReceived };

    static constexpr std::size_t kLongestLine = 64 * 1024;

    explicit LineSplitter(OnLine on_line, std::size_t longest_line = kLongestLine, Text text = Text::Repaired);

    void feed(std::string_view bytes);

    /// Passes on a line that was left unfinished.
    void flush();

private:
    void pass_on(std::size_t size);

    OnLine on_line_;
    std::size_t longest_line_;
    Text text_;
    std::string pending_;
};

}  // namespace tw
