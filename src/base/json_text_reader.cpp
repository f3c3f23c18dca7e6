/*
 * Parses JSON straight from its text as values are asked for, without building a tree. `at_` is
 * the single cursor: `next_token` looks at the byte there, `take_byte` consumes it, and `position`
 * turns it into the line and column of an error. Arrays and objects recurse through `read_items`
 * and the caller's callbacks under a depth limit, while `skip` keeps its own stack of closers.
 * `read_text` runs the callback, then `finish`, and turns a thrown `Refusal` into a failed
 * `Result`.
 */
#include <algorithm>
#include <charconv>

#include "base/json_reader.h"
#include "base/json_writer.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tw::json {
namespace {

// Up to 127 arrays and objects may be open at once; `read_items` refuses the 128th.
constexpr int kMaxDepth = 127;

// These complete "EOF while parsing ..." and so name what was still open when the text ended.
constexpr std::string_view kValue = "a value";
constexpr std::string_view kString = "a string";
constexpr std::string_view kList = "a list";
constexpr std::string_view kObject = "an object";

/// Tells a number too close to zero for a double from one too large for it.
bool is_tiny(std::string_view number) {
    const auto e = std::min(number.find_first_of("eE"), number.size());
    const auto mantissa = number.substr(0, e);
    // Without an exponent `e` is the whole length, and the clamp keeps `substr` from starting past
    // the end, where it would throw.
    auto exponent = number.substr(std::min(e + 1, number.size()));
    if (exponent.starts_with('+')) exponent.remove_prefix(1);

    const auto power = exponent.empty() ? 0 : parse_integer<std::int32_t>(exponent);
    // An exponent too long for 32 bits outweighs the mantissa, so its sign alone decides.
    if (!power) return exponent.starts_with('-');
    const auto point = static_cast<std::int64_t>(std::min(mantissa.find('.'), mantissa.size()));
    // Adds the place of the first nonzero digit, relative to the point, to the exponent. For
    // 0.001e-400 that is 1 - 4 - 400 = -403, so tiny; for 123e400 it is 3 - 0 + 400 = 403, so too
    // large. A leading minus shifts both places by one and cancels out.
    return point - static_cast<std::int64_t>(mantissa.find_first_of("123456789")) + *power < 0;
}

// Borrows the text, which must outlive it. `at_` stays within the text, and moves ahead of what is
// consumed only to place an error.
class TextReader final : public Reader {
public:
    explicit TextReader(std::string_view text) : text_(text) {}

    // White space may follow the value, but nothing else: "1 2" is refused at column 3.
    void finish() {
        skip_white_space();
        if (at_ < text_.size()) refuse_next("trailing characters");
    }

    // Judges by the first byte alone and consumes no more than white space, so it can be repeated.
    // A byte that starts no value counts as `Plain` and is refused by `scalar`.
    Kind peek() override {
        const char next = next_token(kValue);
        if (next == '[') return Kind::Array;
        if (next == '{') return Kind::Object;
        return next == 'n' ? Kind::Null : Kind::Plain;
    }

    Scalar scalar() override {
        const char next = next_token(kValue);
        if (next == '"') return read_string();
        if (next == '-' || is_ascii_digit(next)) return read_number();
        if (next == 'n') return read_word("null", nullptr);
        if (next == 't') return read_word("true", true);
        if (next == 'f') return read_word("false", false);
        refuse_next("expected value");
    }

    /// Straight from the text, for the many strings of a long list.
    std::string text(std::string_view expected) override {
        if (next_token(kValue) == '"') return read_string();
        // Reached for anything but a string; the base looks at the same token again and words the
        // refusal.
        return Reader::text(expected);
    }

    void elements(FunctionRef<void()> read_element) override { read_items(']', kList, read_element); }

    void members(FunctionRef<void(const std::string&)> on_key, FunctionRef<void()> read_value) override {
        // `read_value` must consume exactly one value, because `read_items` expects a comma or the
        // closer right after it.
        read_items('}', kObject, [&] {
            on_key(read_key());
            read_colon();
            read_value();
        });
    }

    bool read_if_takeable(FunctionRef<void()> read) override {
        const auto start = at_;
        const auto depth = depth_;
        try {
            read();
            return true;
        } catch (const Refusal& refusal) {
            if (!refusal.is_untakeable) throw;
        }
        // Goes back to the start of the value, since `read` may have thrown from deep inside it.
        // The depth is restored as well, because `read_items` lowers it only when it closes
        // normally.
        at_ = start;
        depth_ = depth;
        // Lets `skip` pass the numbers, surrogates and bytes that cannot be taken, while broken
        // syntax still ends the reading.
        lenient_ = true;
        skip();
        lenient_ = false;
        return false;
    }

    /// Checks what it throws away as strictly as what it reads, unless it is lenient, but without recursion, so that
    /// its nesting needs no limit.
    void skip() override {
        std::string closers;  // Of the arrays and objects that are open, innermost last.
        // Each turn starts at a value. For [1,{"a":2}] it opens the list, reads 1, passes the
        // comma, opens the object and its key, and reads 2; `close_skipped` then closes both and
        // ends the loop.
        for (;;) {
            const char next = next_token(kValue);
            if (next == '[' || next == '{') {
                ++at_;
                closers += next == '[' ? ']' : '}';
                // An empty container is closed at once and counts as a finished value. Otherwise
                // the loop goes on to its first value, past the key if it is an object.
                if (next_token(container_of(closers.back())) != closers.back()) {
                    if (closers.back() == '}') skip_key();
                    continue;
                }
                ++at_;
                closers.pop_back();
            } else {
                scalar();
            }
            if (!close_skipped(closers)) return;
        }
    }

private:
    [[nodiscard]] std::string position() const override {
        const auto read = text_.substr(0, at_);
        // A line feed that is itself the offending byte belongs to the line that it ends.
        const auto before = read.substr(0, std::max<std::size_t>(read.size(), 1) - 1);
        const auto line_start = before.rfind('\n') + 1;
        return fmt::format(" at line {} column {}", std::ranges::count(before, '\n') + 1, read.size() - line_start);
    }

    void point_at_next() override { ++at_; }

    [[nodiscard]] std::string extra_element_reason() const override { return "trailing characters"; }

    // For a byte that was only looked at. After `take_byte` the byte is already counted, and plain
    // `refuse` gives the right column.
    [[noreturn]] void refuse_next(const std::string& reason) {
        point_at_next();
        refuse(reason);
    }

    /// For what is well-formed, but cannot be taken.
    [[noreturn]] void refuse_untakeable(const std::string& reason) const { throw Refusal{reason + position(), true}; }

    void skip_white_space() {
        // Byte by byte: `find_first_not_of` searches the four bytes anew for each byte of an indented file.
        const auto is_space = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
        while (at_ < text_.size() && is_space(text_[at_])) {
            ++at_;
        }
    }

    char next_byte(std::string_view inside) const {
        if (at_ == text_.size()) refuse(fmt::format("EOF while parsing {}", inside));
        return text_[at_];
    }

    char next_token(std::string_view inside) {
        skip_white_space();
        return next_byte(inside);
    }

    char take_byte(std::string_view inside) {
        const char byte = next_byte(inside);
        ++at_;
        return byte;
    }

    // Reaching the end is no error here, as a number may be the last thing in the text.
    bool take_one_of(std::string_view bytes) {
        if (at_ == text_.size() || bytes.find(text_[at_]) == std::string_view::npos) return false;
        ++at_;
        return true;
    }

    static std::string_view container_of(char close) { return close == ']' ? kList : kObject; }

    /// After a skipped value: closes what it completes, and reads up to the next value. False when nothing is open.
    bool close_skipped(std::string& closers) {
        // Loops because one closer may complete the value around it: after the 1 in [[1]] both
        // brackets are taken in one call.
        while (!closers.empty()) {
            const char close = closers.back();
            if (next_token(container_of(close)) == close) {
                ++at_;
                closers.pop_back();
                continue;
            }
            // Consumes the byte before judging it, so the error points at the wrong byte itself.
            if (take_byte(container_of(close)) != ',') refuse(fmt::format("expected `,` or `{}`", close));
            if (next_token(kValue) == close) refuse_next("trailing comma");
            if (close == '}') skip_key();
            return true;
        }
        return false;
    }

    std::string read_key() {
        if (next_token(kObject) != '"') refuse_next("key must be a string");
        return read_string();
    }

    void read_colon() {
        if (next_token(kObject) != ':') refuse_next("expected `:`");
        ++at_;
    }

    void skip_key() {
        read_key();
        read_colon();
    }

    /// Every array and object that is read passes through here, so the depth limit bounds all recursion.
    void read_items(char close, std::string_view inside, FunctionRef<void()> read_item) {
        // Steps over the opening bracket, which is not checked: the caller must have peeked at it.
        ++at_;
        if (++depth_ > kMaxDepth) refuse_untakeable("recursion limit exceeded");
        for (bool first = true; next_token(inside) != close; first = false) {
            if (!first) {
                if (take_byte(inside) != ',') refuse(fmt::format("expected `,` or `{}`", close));
                // Checked before the loop could take the closer for a normal end, which would let
                // [1,] pass.
                if (next_token(kValue) == close) refuse_next("trailing comma");
            }
            read_item();
        }
        ++at_;
        --depth_;
    }

    Scalar read_word(std::string_view word, Scalar value) {
        for (const char letter : word) {
            // Stops at the first wrong letter, and does not look past the word: the x of nullx is
            // left for whatever reads next to refuse.
            if (take_byte(kValue) != letter) refuse("expected ident");
        }
        return value;
    }

    void read_digits() {
        // Demands at least one digit, so "1.x" is an invalid number and "1." at the end of the
        // text an unexpected end.
        if (!is_ascii_digit(take_byte(kValue))) refuse("invalid number");
        at_ = std::min(text_.find_first_not_of("0123456789", at_), text_.size());
    }

    Scalar read_number() {
        const auto start = at_;
        take_one_of("-");
        // A leading zero must stand alone: 0.5 passes, 01 is refused, and 10 goes through
        // `read_digits`.
        if (!take_one_of("0")) {
            read_digits();
        } else if (take_one_of("0123456789")) {
            refuse("invalid number");
        }
        if (take_one_of(".")) read_digits();
        if (take_one_of("eE")) {
            take_one_of("+-");
            read_digits();
        }
        return convert_number(text_.substr(start, at_ - start));
    }

    Scalar convert_number(std::string_view number) const {
        // Negative zero is no integer: no integer type holds its sign.
        if (number == "-0") return -0.0;
        // Unsigned is tried first, so that `std::int64_t` is left for negative numbers, as
        // `Scalar` promises. 7 comes out unsigned, -7 signed, and 18446744073709551616, which fits
        // neither, as a double.
        if (const auto value = parse_integer<std::uint64_t>(number)) return *value;
        if (const auto value = parse_integer<std::int64_t>(number)) return *value;
        double value = 0;
        const char* first = number.data();
        const bool fits = std::from_chars(first, first + number.size(), value).ec == std::errc{};
        // 1e-400 does not fit either, but is taken as the 0 that `value` started with, since
        // `from_chars` leaves it alone when out of range. 1e400 is refused, or skipped when
        // lenient.
        if (!fits && !is_tiny(number) && !lenient_) refuse_untakeable("number out of range");
        return value;
    }

    std::string read_string() {
        ++at_;
        // Most strings are plain ASCII, which is taken in one piece and needs no check of its UTF-8.
        if (const auto ascii = plain_prefix(text_.substr(at_), true);
            at_ + ascii < text_.size() && text_[at_ + ascii] == '"') {
            std::string text(text_.substr(at_, ascii));
            // The extra byte is the closing quote.
            at_ += ascii + 1;
            return text;
        }
        // The attempt above has not moved `at_`, so this starts again at the first byte of the
        // string.
        std::string text;
        for (;;) {
            // Runs of plain bytes in one piece: a state file or an argument may run to megabytes.
            const auto rest = text_.substr(at_);
            const auto plain = plain_prefix(rest);
            text.append(rest.substr(0, plain));
            at_ += plain;
            const char byte = take_byte(kString);
            if (byte == '"') break;
            // A plain run ends at a quote, a backslash or a control character, and the first two
            // are dealt with.
            if (byte != '\\') refuse(R"(control character (\u0000-\u001F) found while parsing a string)");
            utf8::append(text, read_escape());
        }
        // Checked once over the finished text, after the closing quote has been taken.
        if (!utf8::is_valid(text) && !lenient_) refuse_untakeable("invalid unicode code point");
        return text;
    }

    char32_t read_escape() {
        constexpr std::string_view kLetters = "\"\\/bfnrt";
        constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
        const char letter = take_byte(kString);
        if (letter == 'u') return read_unicode_escape();
        // The two tables run in parallel and must keep the same order: n is at index 5, where the
        // other holds a line feed.
        const auto index = kLetters.find(letter);
        if (index == std::string_view::npos) refuse("invalid escape");
        return static_cast<char32_t>(kMeanings[index]);
    }

    char32_t read_unicode_escape() {
        const auto is_trailing = [](char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
        const char32_t first = read_code_unit();
        // Skipped text is thrown away, so halves need no pairing: each escape stands alone, though
        // its four digits have been checked.
        if (lenient_) return U'\uFFFD';
        if (is_trailing(first)) refuse_untakeable("lone trailing surrogate in hex escape");
        if (first < 0xD800 || first > 0xDBFF) return first;

        if (take_byte(kString) != '\\' || take_byte(kString) != 'u') refuse_untakeable("unexpected end of hex escape");
        const char32_t second = read_code_unit();
        if (!is_trailing(second)) refuse_untakeable("lone leading surrogate in hex escape");
        // Each half gives ten bits. For D83D and DE00: 0x3D shifted by 10 is 0xF400, plus 0x200
        // and 0x10000 makes 0x1F600.
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    char32_t read_code_unit() {
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char byte = take_byte(kString);
            const auto digit = parse_integer<std::uint8_t>({&byte, 1}, 16);
            if (!digit) refuse("invalid escape");
            // Four digits, highest first: 00e9 runs through 0, 0, 14 and 14 * 16 + 9 = 233.
            unit = unit * 16 + *digit;
        }
        return unit;
    }

    std::string_view text_;
    std::size_t at_ = 0;  ///< The number of bytes read.
    int depth_ = 0;
    bool lenient_ = false;  ///< While a value that cannot be taken is skipped.
};

}  // namespace

Result<void> read_text(std::string_view text, FunctionRef<void(Reader&)> read) {
    try {
        TextReader reader(text);
        read(reader);
        // Comes after the callback, so one that leaves the value unread, or stops short of its
        // end, is refused for trailing characters.
        reader.finish();
        return {};
    } catch (Refusal& refusal) {
        return fail(std::move(refusal.text));
    }
}

}  // namespace tw::json
