#include "app/dispatcher.h"

#include <algorithm>
#include <stdexcept>

#include "app/panic.h"

namespace tw::app {
namespace {

constexpr std::size_t kMostOverlappingCalls = 32;

shell::Reply rejection(const std::string& text) {
    return {false, json::compact(text)};
}

shell::Reply run_body(const Command& command, const shell::PageCall& call) {
    try {
        return command.body(Arguments(command.name, call.payload, call.origin));
    } catch (...) {
        const auto message = log_panic(std::current_exception(), command.row);
        return rejection(fmt::format("internal error in {}: {}", command.name, message));
    }
}

}  // namespace

Dispatcher::Dispatcher(std::vector<CommandTable> tables)
    : tables_(std::move(tables)), permissions_(build_manifest(command_names())) {
    auto& overlapping = queues_.emplace_back(kMostOverlappingCalls);
    for (const auto& table : tables_) {
        auto& in_order = queues_.emplace_back(1);
        for (const auto& command : table.commands()) {
            const Route route{&command, command.is_asynchronous ? &overlapping : &in_order};
            if (!routes_.emplace(command.name, route).second) {
                throw std::logic_error(fmt::format("two commands are called {}", command.name));
            }
        }
    }
}

void Dispatcher::invoke_handler(shell::PageCall call) {
    if (!permissions_.allows(call.origin, call.command)) {
        return call.answer(rejection(fmt::format("Command {} not allowed by ACL", call.command)));
    }
    const auto route = routes_.find(call.command);
    if (route == routes_.end()) return call.answer(rejection(fmt::format("Command {} not found", call.command)));

    const auto [row, queue] = route->second;
    queue->post([command = row, call = std::move(call)] { call.answer(run_body(*command, call)); });
}

bool Dispatcher::wait_until_idle(Duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    return std::ranges::all_of(queues_, [&](WorkQueue& queue) { return queue.wait_until_idle(deadline); });
}

std::vector<std::string_view> Dispatcher::command_names() const {
    std::vector<std::string_view> names;
    for (const auto& table : tables_) {
        for (const auto& command : table.commands()) {
            names.push_back(command.name);
        }
    }
    return names;
}

}  // namespace tw::app
