#include "tools/patch_tool.h"

#include "base/text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "tools/escape.h"
#include "tools/path_guard.h"
#include "tools/path_rules.h"

namespace tw::tools {
namespace {

constexpr std::string_view kUpdateHeader = "*** Update File:";
constexpr std::string_view kOldHeader = "--- ";
constexpr std::string_view kNewHeader = "+++ ";
constexpr std::string_view kNoFile = "/dev/null";

/// Whole lines, each with its line feed.
struct Hunk {
    std::string old_text;
    std::string new_text;
};

/// The first place where `lines` stand at the start of a line, so that "x = 1" is not found in "max = 1".
std::size_t find_lines(std::string_view text, const std::string& lines) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const auto first_line = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    if (text.substr(first_line).starts_with(lines)) return first_line;
    if (text.starts_with(lines)) return 0;
    const auto line_feed = text.find('\n' + lines);
    return line_feed == std::string_view::npos ? line_feed : line_feed + 1;
}

Result<void> apply_hunks(const Path& file, const std::vector<Hunk>& hunks) {
    TW_CHECK(assert_path_allowed(file, Quoting::Escaped));
    const auto shown = escaped_path(file);
    TW_TRY(auto text, context(platform::read_text_file(file), "apply_patch: cannot read " + shown));
    if (hunks.empty()) return fail("apply_patch: no hunks in patch");
    for (const auto& hunk : hunks) {
        const auto at = find_lines(text, hunk.old_text);
        if (at == std::string::npos) {
            return fail("apply_patch: old text not found in {}. Aborting, no changes written.", shown);
        }
        text.replace(at, hunk.old_text.size(), hunk.new_text);
    }
    return context(platform::replace_file(file, text), "apply_patch: cannot write " + shown);
}

/// The path in a "+++ " line.
std::string_view header_path(std::string_view line) {
    const auto path = trim(line.substr(kNewHeader.size()));
    return path.starts_with("a/") || path.starts_with("b/") ? path.substr(2) : path;
}

bool names_a_file(std::string_view path) {
    // Linux takes any "x: y" for a drive, which is far more likely to be a line of text.
    if (platform::kSystem == platform::System::Linux) return path.starts_with('/') || starts_with_drive(path);
    return path == kNoFile || is_absolute(map_drive(path, platform::kSystem), platform::kSystem);
}

/// Takes a patch line by line, and writes each file as soon as its hunks are complete.
class Patcher {
public:
    Result<void> take(std::string_view line, std::string_view next_line) {
        if (line.starts_with(kUpdateHeader)) return begin_file(line.substr(kUpdateHeader.size()));
        if (is_new_header(line)) return take_new_header(line);
        if (line.starts_with("*** Begin Patch")) return {};
        if (line.starts_with("*** End Patch")) return finish_file();

        if (line.starts_with(kOldHeader) && next_line.starts_with(kNewHeader)) {
            state_ = State::BetweenHunks;
        } else if (line.starts_with("@@")) {
            state_ = State::HunkStart;
        } else if (state_ != State::BetweenHunks) {
            return take_body_line(line);
        }
        return {};
    }

    Result<void> finish_file() {
        if (file_) {
            TW_CHECK(apply_hunks(*file_, hunks_));
            applied_any_ = true;
        }
        file_.reset();
        hunks_.clear();
        state_ = State::BetweenHunks;
        return {};
    }

    [[nodiscard]] bool applied_any() const { return applied_any_; }

private:
    enum class State { BetweenHunks, HunkStart, HunkBody };

    /// Inside a hunk the same line may be one that adds "++ ...".
    [[nodiscard]] bool is_new_header(std::string_view line) const {
        return line.starts_with(kNewHeader) && (state_ == State::BetweenHunks || names_a_file(header_path(line)));
    }

    Result<void> take_new_header(std::string_view line) {
        if (trim(line.substr(kNewHeader.size())) == kNoFile) {
            return fail("apply_patch: file deletion via unified-diff '+++ /dev/null' not implemented");
        }
        return begin_file(header_path(line));
    }

    Result<void> begin_file(std::string_view path) {
        TW_CHECK(finish_file());
        TW_TRY(file_, normalize_user_path(path, Quoting::Escaped));
        return {};
    }

    Result<void> take_body_line(std::string_view line) {
        if (line.find_first_of(" -+") != 0) return fail("apply_patch: malformed line: \"{}\"", shown_input(line));
        if (state_ == State::HunkStart) hunks_.emplace_back();
        state_ = State::HunkBody;

        const auto text = std::string(line.substr(1)) + '\n';
        if (line[0] != '+') hunks_.back().old_text += text;
        if (line[0] != '-') hunks_.back().new_text += text;
        return {};
    }

    std::optional<Path> file_;
    std::vector<Hunk> hunks_;
    State state_ = State::BetweenHunks;
    bool applied_any_ = false;
};

}  // namespace

Reply apply_patch(const Params& params) {
    TW_TRY(const auto patch, params.required_text("patch"));
    const auto lines = split_lines(patch);

    Patcher patcher;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TW_CHECK(patcher.take(lines[i], i + 1 < lines.size() ? lines[i + 1] : ""));
    }
    TW_CHECK(patcher.finish_file());
    if (!patcher.applied_any()) {
        return fail(
            "apply_patch: patch parsed but no file modified. Expected either openai-style '*** Update File: path' or "
            "unified-diff '+++ path' header.");
    }
    return "apply_patch: applied";
}

}  // namespace tw::tools
