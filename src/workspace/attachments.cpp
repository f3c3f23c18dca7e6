#include "workspace/attachments.h"

#include <algorithm>

#include "base/text.h"
#include "platform/entry_info.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "workspace/memory_files.h"

namespace tw::workspace {
namespace {

using Kind = platform::FileInfo::Kind;

constexpr std::uint64_t kSizeCap = std::uint64_t{100} * 1024 * 1024;

Result<Path> inbox_dir() {
    TW_TRY(const auto root, workspace_root());
    auto inbox = root / "inbox";
    if (!platform::path_exists(inbox)) TW_CHECK(context(platform::create_folders(inbox), "create " + to_text(inbox)));
    return inbox;
}

std::optional<StagedAttachment> attachment_from_dir_entry(const Path& entry) {
    const auto info = platform::entry_info(entry);
    if (!info || info->is_folder) return std::nullopt;
    const auto name = to_text(entry.filename());
    StagedAttachment attachment{.staged_path = to_text(entry),
                                .original_name = name,
                                .size = info->size,
                                .status = info->size > 0 ? "staged" : "missing"};
    if (const auto hyphen = name.find('-'); hyphen != std::string::npos) {
        attachment.id = name.substr(0, hyphen);
        attachment.original_name = name.substr(hyphen + 1);
    }
    return attachment;
}

Result<std::vector<StagedAttachment>> collect_attachments() {
    TW_TRY(const auto inbox, inbox_dir());
    TW_TRY(const auto entries, context(platform::list_folder(inbox), "read dir"));
    std::vector<StagedAttachment> attachments;
    for (const auto& entry : entries) {
        if (auto attachment = attachment_from_dir_entry(entry)) attachments.push_back(std::move(*attachment));
    }
    return attachments;
}

/// Tidewell's own folders, as they really lie: the gateway's configuration (with the key in `chat.json`) and the
/// application data (the vault, the pairing identity, tasks, the browser's storage).
std::vector<Path> own_folders() {
    std::vector<Path> folders{platform::gateway_state_dir()};
    for (const auto& folder : {platform::app_data_dir(), platform::local_app_data_dir()}) {
        if (folder) folders.push_back(*folder);
    }
    for (auto& folder : folders)
        folder = platform::canonical_path(folder).value_or(folder);
    return folders;
}

bool lies_within(const Path& path, const Path& folder) {
    return std::ranges::mismatch(folder, path).in1 == folder.end();
}

struct Stageable {
    Path file;  ///< With every link resolved, so that what is checked is what is copied.
    std::uint64_t size = 0;
};

Result<Stageable> stageable(const std::string& source) {
    TW_TRY(const auto file, context(platform::canonical_path(to_path(source)), "cannot stat " + source));
    for (const auto& folder : own_folders()) {
        if (!lies_within(file, folder)) continue;
        const auto shown =
            to_text(file) == source ? source : fmt::format("{} leads to {}, which", source, to_text(file));
        return fail("{} lies in Tidewell's own folder {}, which holds its keys and settings, so it is not attached",
                    shown,
                    to_text(folder));
    }
    TW_TRY(const auto info, context(platform::file_info(file), "cannot stat " + source));
    if (info.kind == Kind::Folder) return fail("{} is a directory (drop a file, not a folder)", source);
    if (info.kind != Kind::File) return fail("{} is not a regular file", source);
    if (info.size > kSizeCap) return fail("{} is too large: {} bytes (cap {} bytes)", source, info.size, kSizeCap);
    return Stageable{file, info.size};
}

std::string free_id(std::uint64_t first) {
    const auto staged = list_attachments();
    for (auto number = first;; ++number) {
        auto id = std::to_string(number);
        if (std::ranges::find(staged, id, &StagedAttachment::id) == staged.end()) return id;
    }
}

std::string stored_name(std::string name) {
    constexpr std::string_view kReserved = R"(/\:*?"<>|)";
    std::ranges::replace_if(name, [&](char c) { return kReserved.find(c) != std::string_view::npos; }, '_');
    return name;
}

}  // namespace

Result<StagedAttachment> stage_attachment(const StageAttachmentArgs& args, Instant time) {
    TW_TRY(const auto source, stageable(args.src_path));
    TW_TRY(const auto inbox, inbox_dir());
    // The name that the user dropped, not that of the file that a link leads to.
    const auto name = args.original_name.value_or(to_text(to_path(args.src_path).filename()));
    const auto id = free_id(unix_millis(time));
    const auto target = inbox / to_path(id + "-" + stored_name(name));
    TW_CHECK(context(platform::copy_new_file(source.file, target),
                     fmt::format("copy {} -> {}", args.src_path, to_text(target))));
    return StagedAttachment{id, to_text(target), name, source.size, "staged"};
}

std::vector<StagedAttachment> list_attachments() {
    auto attachments = collect_attachments().value_or(std::vector<StagedAttachment>());
    std::ranges::sort(attachments, std::greater(), &StagedAttachment::id);
    return attachments;
}

Result<void> remove_attachment(std::string_view id) {
    TW_TRY(const auto attachments, collect_attachments());
    const auto found = std::ranges::find(attachments, id, &StagedAttachment::id);
    if (id.empty() || found == attachments.end()) return fail("no attachment with id {}", id);
    TW_CHECK(context(platform::remove_file(to_path(found->staged_path)), "delete " + found->staged_path));
    return {};
}

Result<std::uint64_t> clear_attachments() {
    TW_TRY(const auto attachments, collect_attachments());
    std::uint64_t deleted = 0;
    for (const auto& attachment : attachments) {
        if (platform::remove_file(to_path(attachment.staged_path)).value_or(false)) ++deleted;
    }
    return deleted;
}

std::string build_attachment_message(const std::vector<StagedAttachment>& attachments,
                                     const std::optional<std::string>& user_text) {
    std::string message;
    if (user_text && !is_blank(*user_text)) message.append(trim(*user_text)).append("\n\n");
    message += "Attached files:\n";
    for (const auto& attachment : attachments) {
        message += fmt::format("- `{}` ({} bytes)\n", replace_all(attachment.staged_path, "`", "\\`"), attachment.size);
    }
    return message;
}

Result<std::string> send_attachments_to_chat(const std::optional<std::string>& user_text, const ChatHandover& chat) {
    const auto attachments = list_attachments();
    if (attachments.empty()) return fail("no staged attachments to send");
    auto message = build_attachment_message(attachments, user_text);

    // First, because the page that asked is gone once the chat has opened, and cannot do it then.
    TW_CHECK(context(chat.copy_to_clipboard(message), "could not copy the message"));
    if (const auto opened = chat.open_chat(); !opened) {
        platform::print_error("[tidewell] vavorodo_open_window failed: {}", opened.error());
        return tl::unexpected(opened.error());
    }
    return message;
}

}  // namespace tw::workspace
