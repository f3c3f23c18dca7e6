#pragma once

#include <string>
#include <string_view>

namespace tw::json {

enum class Layout { Compact, Pretty };

/// The length of the run at the start of `text` that a JSON string holds as it is: no control character, quotation
/// mark or backslash, and with `ascii_only` no byte from 0x80 on either.
std::size_t plain_prefix(std::string_view text, bool ascii_only = false);

/// Builds JSON text piece by piece. Only a `Codec` deals with this.
class Writer {
public:
    explicit Writer(Layout layout) : layout_(layout) {}

    /// A literal or an integer, already in its JSON form.
    void raw(std::string_view token) { out_ += token; }

    /// Bytes that are not UTF-8 are written as U+FFFD, so that the result is always JSON.
    void text(std::string_view text);
    void floating(double value);

    void open(char bracket);
    void close(char bracket);

    /// One of these goes before each value inside the brackets.
    void element();
    void key(std::string_view key);

    [[nodiscard]] std::string finish() && { return std::move(out_); }

private:
    void new_line();

    Layout layout_;
    std::string out_;
    std::size_t depth_ = 0;
    bool is_empty_ = true;  ///< Of the innermost open array or object.
};

}  // namespace tw::json
