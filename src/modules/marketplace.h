#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "base/json.h"
#include "cloud/client.h"
#include "modules/registry.h"

namespace tw::modules {

/// The cloud's marketplace and the account's modules there. The service's answers are passed on unread, and nothing on
/// this machine changes. For any thread.
class Marketplace {
public:
    using Answer = Result<json::Value>;

    /// The shipped catalog lies in `resources`.
    Marketplace(const ModuleRegistry& registry, Path resources, std::stop_token stop = {})
        : registry_(registry), resources_(std::move(resources)), stop_(std::move(stop)) {}

    /// Needs no sign-in. After a 404, those of the shipped catalog.
    [[nodiscard]] Answer categories() const;

    /// After a 401, 403 or 404, the shipped catalog.
    [[nodiscard]] Answer listing(const std::optional<std::string>& category,
                                 const std::optional<std::string>& sort) const;

    /// After a 401 or 403, the modules on this machine.
    [[nodiscard]] Answer installed() const;

    [[nodiscard]] Answer install(const std::string& module_id) const;
    [[nodiscard]] Answer uninstall(const std::string& module_id) const;
    [[nodiscard]] Answer run(const std::string& module_id,
                             const std::string& tool,
                             const json::Value& inputs,
                             const std::optional<std::string>& surface) const;

private:
    /// The outer failure is a request that was never sent.
    [[nodiscard]] Result<net::HttpResult> change_account(const std::string& path, const std::string& module_id) const;

    const ModuleRegistry& registry_;
    const Path resources_;
    const std::stop_token stop_;
};

}  // namespace tw::modules
