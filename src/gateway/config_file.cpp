#include "gateway/config_file.h"

#include "platform/files.h"

namespace tw::gateway {

using platform::Access;

Result<void> ConfigFile::Edit::save() {
    // Every start saves the file, mostly as it was. Left alone, it neither wakes the gateway's reload nor needs a disk
    // with room to spare.
    const auto text = json::pretty(document_);
    if (text == original_) return {};
    // An empty file, as a crash or a full disk may leave, has lost the sign-in too: the user is told why they are
    // signed out, but an earlier backup is not replaced by nothing.
    const bool replaces_damage = existed_ && !was_object_;
    std::optional<Path> backup;
    if (replaces_damage && !original_.empty()) backup = owner_->backup_path();
    if (backup) TW_CHECK(context(platform::replace_file(*backup, original_, Access::OwnerOnly), to_text(*backup)));
    TW_CHECK(platform::replace_file(owner_->path(), text, Access::OwnerOnly));
    const bool told = std::exchange(owner_->told_empty_, false) && original_.empty();
    // Said only once the damaged content is no longer in its place, so that the user hears of it once.
    if (replaces_damage && !told && owner_->on_set_aside_) owner_->on_set_aside_(owner_->path(), backup);
    return {};
}

void ConfigFile::tell_if_empty() {
    const auto looked = edit();
    if (!looked || !looked->existed_ || !looked->original_.empty() || told_empty_) return;
    told_empty_ = true;
    if (on_found_empty_) on_found_empty_(file_);
}

Path ConfigFile::backup_path() const {
    return Path(file_).concat(".bad");
}

json::Value ConfigFile::read() const {
    return platform::read_file(file_).and_then(json::parse_json_value).value_or(json::Value());
}

Result<ConfigFile::Edit> ConfigFile::edit() {
    Edit edit(*this);
    TW_TRY(auto content, platform::read_if_present(file_));
    edit.existed_ = content.has_value();
    edit.original_ = std::move(content).value_or("");

    auto document = json::parse_json_value(edit.original_);
    edit.parsed_ = document.has_value();
    edit.was_object_ = document && document->is_object();
    if (edit.was_object_) edit.document_ = std::move(*document);
    return edit;
}

}  // namespace tw::gateway
