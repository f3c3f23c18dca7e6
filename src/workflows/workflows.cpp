#include "workflows/workflows.h"

#include "base/text.h"
#include "base/utf8.h"
#include "crypto/random.h"
#include "workflows/friendly_error.h"

namespace tw::workflows {

Workflows::Workflows(Path resources, EventSink emit, std::stop_token stop)
    : resources_(std::move(resources)), emit_(std::move(emit)), stop_(std::move(stop)) {}

Result<ProseSession> Workflows::run(std::string_view file_or_slug, const std::optional<std::string>& goal) {
    TW_TRY(const auto file, resolve_workflow(file_or_slug, resources_));
    if (!platform::path_exists(runtime_.node)) {
        return fail("Could not find the bundled runtime. Please reinstall Tidewell.");
    }
    if (!platform::path_exists(runtime_.script)) {
        return fail("Could not find the VavoRodo runtime. Please reinstall Tidewell.");
    }
    TW_TRY(auto prepared, prepare_workflow_file(file, goal));

    const auto id = crypto::random_uuid().text();
    TW_TRY(auto started, ProseRun::start(id, runtime_, std::move(prepared), emit_));
    runs_.lock()->emplace(id, std::move(started));
    return ProseSession{id, to_text(file)};
}

Result<ProsePoll> Workflows::poll(const std::string& session_id, std::uint64_t last_seq) const {
    const auto found = find(session_id);
    if (!found) return fail("That workflow has finished. Open it from the Workflow Center.");
    return found->poll(last_seq);
}

void Workflows::kill(const std::string& session_id) {
    if (const auto found = find(session_id)) found->cancel();
}

void Workflows::kill_all() {
    for (const auto& [id, started] : runs_.copy())
        started->cancel();
}

Result<ProseCompileResult> Workflows::compile(std::string_view file_or_slug) const {
    TW_TRY(const auto file, resolve_workflow(file_or_slug, resources_));
    TW_TRY(const auto checked,
           context(platform::run(runtime_.command({"prose", "compile", to_text(file)}), {.stop = stop_}),
                   "Couldn't compile"));
    const auto remarks = utf8::lossy(checked.errors.bytes);
    ProseCompileResult result{.ok = checked.exit_code == 0};
    if (!result.ok) {
        result.errors.push_back(friendly_prose_error(remarks));
    } else if (!remarks.empty()) {
        result.warnings.emplace_back(trim(remarks));
    }
    return result;
}

std::shared_ptr<ProseRun> Workflows::find(const std::string& session_id) const {
    const auto runs = runs_.lock();
    const auto entry = runs->find(session_id);
    return entry == runs->end() ? nullptr : entry->second;
}

}  // namespace tw::workflows
