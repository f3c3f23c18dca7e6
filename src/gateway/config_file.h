#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "platform/path.h"

namespace tw::gateway {

/// The one owner of `chat.json`, the gateway's configuration. The file holds the user's key, so it is owner-only.
class ConfigFile {
public:
    /// One read, change and replacement of the file. No other edit begins while this one exists.
    class Edit {
    public:
        /// What the file holds; an empty object when that is not a JSON object.
        json::Value& document() { return document_; }

        /// False when the file is missing, empty or not JSON.
        [[nodiscard]] bool parsed() const { return parsed_; }
        [[nodiscard]] bool was_object() const { return was_object_; }

        /// Replaces the file in one step, unless it holds the same text already. Content that was not a JSON object is
        /// first kept in `backup_path`, and then told to the handler of `on_set_aside`; so is an empty file, of which
        /// nothing is kept.
        Result<void> save();

    private:
        friend class ConfigFile;
        explicit Edit(ConfigFile& owner) : owner_(&owner), lock_(owner.mutex_) {}

        ConfigFile* owner_;
        std::unique_lock<std::mutex> lock_;
        std::string original_;
        json::Value document_ = json::Value::object();
        bool existed_ = false;
        bool parsed_ = false;
        bool was_object_ = false;
    };

    explicit ConfigFile(Path file) : file_(std::move(file)) {}

    [[nodiscard]] const Path& path() const { return file_; }
    [[nodiscard]] Path backup_path() const;

    /// The document as it stands; null when the file is missing, unreadable or not JSON.
    [[nodiscard]] json::Value read() const;

    /// Fails when the file exists but cannot be read.
    Result<Edit> edit();

    /// `backup` is where the content went; none for an empty file.
    using SetAsideHandler = std::function<void(const Path& file, const std::optional<Path>& backup)>;
    /// Set before the first edit. Told of each time that a file which held no settings was written afresh.
    void on_set_aside(SetAsideHandler handler) { on_set_aside_ = std::move(handler); }

    using FoundEmptyHandler = std::function<void(const Path& file)>;
    /// Set before the first edit.
    void on_found_empty(FoundEmptyHandler handler) { on_found_empty_ = std::move(handler); }

    /// Tells the handler of `on_found_empty` when the file is there but empty, as a crash or a full disk may leave it,
    /// which has lost the sign-in; writes nothing. The save that then writes it afresh tells `on_set_aside` nothing
    /// more of it.
    void tell_if_empty();

private:
    Path file_;
    std::mutex mutex_;
    SetAsideHandler on_set_aside_;
    FoundEmptyHandler on_found_empty_;
    /// Whether the file's emptiness has been told since it was last written. Under `mutex_`.
    bool told_empty_ = false;
};

}  // namespace tw::gateway
