#include "agents/device_id.h"

#include "base/text.h"
#include "crypto/hash.h"
#include "platform/environment.h"
#include "platform/system.h"

namespace tw::agents {

std::string agent_device_id(const Path& tasks_folder) {
    if (const auto chosen = platform::non_blank_env("TW_DEVICE_ID")) return std::string(trim(*chosen));

    // Linux shells seldom export HOSTNAME, and without it two machines of one user would share an id.
    auto host = platform::get_env("HOSTNAME");
    if (!host && platform::kSystem == platform::System::Linux) host = platform::host_name();
    auto user = platform::get_env("USER");
    if (!user) user = platform::get_env("USERNAME");

    std::string identity;
    for (const auto& part : {host, user, std::optional(to_text(tasks_folder))}) {
        if (part) identity += *part + '\xFF';
    }
    return fmt::format("tw-{:016x}", crypto::siphash13(identity));
}

}  // namespace tw::agents
