#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/arguments.h"
#include "base/record.h"
#include "shell/window.h"

namespace tw::app {

struct Command {
    std::string_view name;
    std::function<shell::Reply(const Arguments&)> body;
    std::source_location row;  ///< Named in the log when an exception escapes the body.
    bool is_asynchronous = false;

    /// Lets calls of this command overlap with any others, instead of waiting their turn.
    void asynchronous() { is_asynchronous = true; }
};

/// The payload keys of a body's parameters, in their order.
template <class... Keys>
constexpr std::array<std::string_view, sizeof...(Keys)> keys(const Keys&... names) {
    return {names...};
}

namespace detail {

/// What is decoded for a parameter of type `T`.
template <class T>
using Decoded = std::conditional_t<std::is_same_v<std::decay_t<T>, std::string_view>, std::string, std::decay_t<T>>;

// Declared only for their result types: the decoded parameters of a function, member function or lambda.
template <class R, class... Args>
std::tuple<Decoded<Args>...> parameters_of(R (*)(Args...));
template <class R, class Class, class... Args>
std::tuple<Decoded<Args>...> parameters_of(R (Class::*)(Args...));
template <class R, class Class, class... Args>
std::tuple<Decoded<Args>...> parameters_of(R (Class::*)(Args...) const);
template <class Lambda>
auto parameters_of(const Lambda&) -> decltype(parameters_of(&Lambda::operator()));

template <class T>
shell::Reply to_reply(const T& value) {
    return {true, json::compact(value)};
}

template <class T, class E>
shell::Reply to_reply(const Result<T, E>& result) {
    if (!result) {
        if constexpr (requires { E::kJson; }) {
            return {false, json::compact(result.error())};
        } else {
            return {false, json::compact(result.error().text)};
        }
    }
    if constexpr (std::is_void_v<T>) {
        return to_reply(nullptr);
    } else {
        return to_reply(*result);
    }
}

template <class Parameters, class Body, std::size_t... I>
shell::Reply decode_and_call(const Body& body,
                             [[maybe_unused]] const Arguments& arguments,
                             [[maybe_unused]] const std::array<std::string_view, sizeof...(I)>& keys,
                             std::index_sequence<I...> /*indices*/) {
    [[maybe_unused]] Parameters values;
    Result<void> decoded;
    ((decoded = decoded ? arguments.read(keys[I], std::get<I>(values)) : decoded), ...);
    if (!decoded) return to_reply(decoded);
    if constexpr (std::is_void_v<decltype(body(std::move(std::get<I>(values))...))>) {
        body(std::move(std::get<I>(values))...);
        return to_reply(nullptr);
    } else {
        return to_reply(body(std::move(std::get<I>(values))...));
    }
}

}  // namespace detail

/// The commands of one feature. Their calls run off the window's thread, one at a time in the order of arrival.
///
///     table.add("tw_terminal_write", keys("id", "input"), terminals, &Terminals::write);
///     table.add("tw_tasks_page", keys(), [&] { return tasks.page(); }).asynchronous();
///
/// A parameter is anything that "base/record.h" reads; a `std::optional` one may be left out. A body returns nothing,
/// anything that "base/record.h" writes, or a `Result` of either. An error rejects the call with its text, or with its
/// JSON form when it is a record.
class CommandTable {
public:
    template <std::size_t N, class Body>
    Command& add(std::string_view name,
                 std::array<std::string_view, N> keys,
                 Body body,
                 std::source_location row = std::source_location::current()) {
        return add_row<decltype(detail::parameters_of(body))>(name, keys, std::move(body), row);
    }

    /// `object` must outlive the table.
    template <std::size_t N, class Object, class Member>
        requires std::is_member_function_pointer_v<Member>
    Command& add(std::string_view name,
                 std::array<std::string_view, N> keys,
                 Object& object,
                 Member member,
                 std::source_location row = std::source_location::current()) {
        auto body = [&object, member](auto&&... args) {
            return (object.*member)(std::forward<decltype(args)>(args)...);
        };
        return add_row<decltype(detail::parameters_of(member))>(name, keys, body, row);
    }

    [[nodiscard]] const std::deque<Command>& commands() const { return commands_; }

private:
    template <class Parameters, std::size_t N, class Body>
    Command& add_row(std::string_view name, std::array<std::string_view, N> keys, Body body, std::source_location row) {
        static_assert(std::tuple_size_v<Parameters> == N, "a command needs one key for each parameter");
        auto call = [keys, body = std::move(body)](const Arguments& arguments) {
            return detail::decode_and_call<Parameters>(body, arguments, keys, std::make_index_sequence<N>());
        };
        return commands_.emplace_back(Command{name, std::move(call), row});
    }

    std::deque<Command> commands_;
};

}  // namespace tw::app
