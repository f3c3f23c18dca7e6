/*
 * Walks an already parsed `Value` through the same `Reader` interface that serves text, and builds
 * or writes generic values through `Codec<Value>`. `read_parsed` drives a `ValueReader`, whose
 * `elements` and `members` move `current_` before each value callback, so that nested reads see
 * the right value. A `Refusal` thrown during that becomes a failed `Result`. The lookups at the
 * end step down from a root with `find`, and answer with null or nothing when the path leads
 * nowhere.
 */
#include "base/json.h"

namespace tw::json {
namespace {

/// Feeds a parsed value to the code that otherwise reads text.
class ValueReader final : public Reader {
public:
    explicit ValueReader(const Value& value) : current_(&value) {}

    Kind peek() override {
        if (current_->is_array()) return Kind::Array;
        if (current_->is_object()) return Kind::Object;
        return current_->is_null() ? Kind::Null : Kind::Plain;
    }

    Scalar scalar() override {
        if (current_->is_boolean()) return current_->get<bool>();
        if (current_->is_string()) return current_->get<std::string>();
        if (current_->is_number_float()) return current_->get<double>();
        if (!current_->is_number()) return nullptr;
        // Keeps the rule of `Scalar`: a 5 stored as signed leaves as unsigned, while -5 stays
        // signed. `Reader::unsigned_integer` would refuse a 5 that came as `std::int64_t`.
        if (!current_->is_number_unsigned() && current_->get<std::int64_t>() < 0) return current_->get<std::int64_t>();
        return current_->get<std::uint64_t>();
    }

    void elements(FunctionRef<void()> read_element) override {
        // Held apart, since `current_` moves onto the elements while the loop still needs the
        // array.
        const Value& array = *current_;
        for (const auto& element : array) {
            current_ = &element;
            // Set anew for each element, because reading a nested array overwrites it: in
            // [[1,2,3],4] it is 2 again before the 4 is read.
            array_size_ = array.size();
            read_element();
        }
    }

    void members(FunctionRef<void(const std::string&)> on_key, FunctionRef<void()> read_value) override {
        for (const auto& [key, value] : current_->get_ref<const Value::object_t&>()) {
            on_key(key);
            current_ = &value;
            read_value();
        }
    }

    void skip() override {}

private:
    [[nodiscard]] std::string extra_element_reason() const override {
        return fmt::format("invalid length {}, expected fewer elements in array", array_size_);
    }

    const Value* current_;
    std::size_t array_size_ = 0;
};

}  // namespace

Result<void> read_parsed(const Value& value, FunctionRef<void(Reader&)> read) {
    try {
        ValueReader reader(value);
        read(reader);
        return {};
    } catch (Refusal& refusal) {
        return fail(std::move(refusal.text));
    }
}

void Codec<Value>::read(Reader& reader, Value& out) {
    switch (reader.peek()) {
        case Reader::Kind::Array:
            out = Value::array();
            reader.elements([&] { read(reader, out.emplace_back()); });
            break;
        case Reader::Kind::Object: {
            out = Value::object();
            // Carries the place for the value from the key callback to the value callback. A
            // repeated key finds its member again, so the last value wins.
            Value* member = nullptr;
            reader.members([&](const std::string& key) { member = &out[key]; }, [&] { read(reader, *member); });
            break;
        }
        default:
            std::visit([&](auto&& scalar) { out = std::forward<decltype(scalar)>(scalar); }, reader.scalar());
    }
}

void Codec<Value>::write(Writer& writer, const Value& value) {
    if (value.is_object()) {
        json::write(writer, value.get_ref<const Value::object_t&>());
    } else if (value.is_array()) {
        json::write(writer, value.get_ref<const Value::array_t&>());
    } else {
        std::visit([&](const auto& scalar) { json::write(writer, scalar); }, ValueReader(value).scalar());
    }
}

Result<Value> parse_json_value(std::string_view text) {
    return parse<Value>(text);
}

const Value* find(const Value& root, KeyPath path) {
    const Value* value = &root;
    for (const auto key : path) {
        // A value that is no object gives `end()` here, so a path through a number or an array
        // ends in null. An empty path gives the root itself. The result points into `root` and
        // lives no longer than it.
        const auto member = value->find(key);
        if (member == value->end()) return nullptr;
        value = &*member;
    }
    return value;
}

std::optional<std::string> text_at(const Value& root, KeyPath path) {
    const Value* value = find(root, path);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::vector<std::string> texts_at(const Value& root, KeyPath path) {
    std::vector<std::string> texts;
    const Value* array = find(root, path);
    if (array == nullptr || !array->is_array()) return texts;
    for (const auto& element : *array) {
        if (element.is_string()) texts.push_back(element.get<std::string>());
    }
    return texts;
}

}  // namespace tw::json
