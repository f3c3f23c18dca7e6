#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/function_ref.h"
#include "base/result.h"

namespace tw::json {

using Value = nlohmann::json;

/// An integer is `std::int64_t` only when it is negative.
using Scalar = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string>;

/// Carries a reader's error up to `read_text` or `read_parsed`, and never further.
struct Refusal {
    std::string text;
    bool is_untakeable = false;  ///< Well-formed JSON that holds what no value can: see `read_if_takeable`.
};

/// JSON, pulled one value at a time from text or from a parsed value. Only a `Codec` deals with this.
class Reader {
public:
    enum class Kind { Null, Plain, Array, Object };

    struct FieldRule {
        std::string_view key;
        bool required = true;
        bool required_in_array = true;  ///< An array of the fields that ends before this one is too short.
    };

    virtual ~Reader() = default;

    /// The kind of the next value. Each of the four calls below consumes that value, and needs it to be of its kind.
    virtual Kind peek() = 0;
    virtual Scalar scalar() = 0;
    virtual void elements(FunctionRef<void()> read_element) = 0;
    virtual void members(FunctionRef<void(const std::string&)> on_key, FunctionRef<void()> read_value) = 0;
    virtual void skip() = 0;

    /// Lets `read` consume the next value, unless that holds what cannot be taken, though it is well-formed: nesting
    /// past the limit, a number out of range, a lone surrogate or bytes that are not UTF-8. Such a value is skipped
    /// whole, and the answer is false; whatever `read` had made of it is the caller's to throw away. Anything else
    /// that is wrong ends the reading as usual.
    virtual bool read_if_takeable(FunctionRef<void()> read) {
        read();
        return true;
    }

    /// Ends the reading; in text, the position of the last byte read is added.
    [[noreturn]] void refuse(const std::string& reason) const { throw Refusal{reason + position()}; }

    // These take any next value, and refuse one of the wrong kind. `expected` names the right kind in the error.
    void expect(Kind kind, std::string_view expected);
    bool boolean();
    virtual std::string text(std::string_view expected = "a string");
    std::string text_or_integer(std::string_view expected);  ///< An integer as its decimal digits.
    double floating();
    std::int64_t signed_integer(int bits);
    std::uint64_t unsigned_integer(int bits);

    /// The index of the next value among `names`: a text, or an object whose one key is that text and whose value is
    /// null.
    std::size_t variant(std::span<const std::string_view> names);

    /// A record, as an object or as an array of its fields. `read_field` is given an index into `fields`.
    void record(std::string_view name, std::span<const FieldRule> fields, FunctionRef<void(std::size_t)> read_field);

protected:
    /// What follows the reason in an error.
    [[nodiscard]] virtual std::string position() const { return {}; }

    /// Moves the position of a coming error onto the next byte.
    virtual void point_at_next() {}

    /// Why the next element, one more than a record has fields, is refused.
    [[nodiscard]] virtual std::string extra_element_reason() const = 0;

private:
    Scalar scalar_expecting(std::string_view expected);
    [[noreturn]] void refuse_type(const Scalar& found, std::string_view expected);
    [[noreturn]] void refuse_integer(const Scalar& found, std::string_view expected);
    std::size_t variant_from_object(std::span<const std::string_view> names);
    std::size_t index_of_variant(const std::string& name, std::span<const std::string_view> names) const;
    void record_from_array(std::string_view name,
                           std::span<const FieldRule> fields,
                           FunctionRef<void(std::size_t)> read_field);
};

/// Lets `read` consume the one value that `text` holds. Survives any bytes.
Result<void> read_text(std::string_view text, FunctionRef<void(Reader&)> read);

/// The same for a parsed value; errors carry no position.
Result<void> read_parsed(const Value& value, FunctionRef<void(Reader&)> read);

}  // namespace tw::json
