#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "base/time.h"

/// Files for the chat. They are copied into the workspace's inbox, where the agent's tools can read them, as
/// "<id>-<name>". That folder is the only store.
namespace tw::workspace {

struct StageAttachmentArgs {
    std::string src_path;
    std::optional<std::string> original_name;

    static constexpr auto kJson = json::record("StageAttachmentArgs",
                                               json::field("src_path", &StageAttachmentArgs::src_path),
                                               json::field("original_name", &StageAttachmentArgs::original_name));
};

struct StagedAttachment {
    std::string id;
    std::string staged_path;
    std::string original_name;
    std::uint64_t size = 0;
    std::string status;  ///< "staged"; in a listing, "missing" for an empty file.

    static constexpr auto kJson = json::record("StagedAttachment",
                                               json::field("id", &StagedAttachment::id),
                                               json::field("staged_path", &StagedAttachment::staged_path),
                                               json::field("original_name", &StagedAttachment::original_name),
                                               json::field("size", &StagedAttachment::size),
                                               json::field("status", &StagedAttachment::status));
};

/// Copies the file that `src_path` leads to, with links resolved, under the name that was dropped. A file in
/// Tidewell's own configuration or data folders (the key, the vault, the pairing identity) is refused.
/// The id is the time in milliseconds, or the next number that no staged file has. Calls must take turns.
Result<StagedAttachment> stage_attachment(const StageAttachmentArgs& args, Instant time = now());

/// Newest first. Empty when the inbox cannot be read.
std::vector<StagedAttachment> list_attachments();

Result<void> remove_attachment(std::string_view id);

/// Returns the number of files deleted. Folders stay.
Result<std::uint64_t> clear_attachments();

/// The user's text, if any, and then the path and size of each file.
std::string build_attachment_message(const std::vector<StagedAttachment>& attachments,
                                     const std::optional<std::string>& user_text);

/// The way to the chat, which takes no message itself: the user pastes it.
struct ChatHandover {
    std::function<Result<void>(const std::string& message)> copy_to_clipboard;
    std::function<Result<void>()> open_chat;
};

/// Returns the message that names the staged files. They stay in the inbox, for the agent to read.
Result<std::string> send_attachments_to_chat(const std::optional<std::string>& user_text, const ChatHandover& chat);

}  // namespace tw::workspace
