// A stand-in for the browser of the Chromium window, for the tests on Windows, where there is none. Given
// `--remote-debugging-pipe`, it speaks the DevTools protocol over the two handles that
// `--remote-debugging-io-pipes=<read>,<write>` names, and answers each command as a browser would, as far as a page
// that is never drawn allows: a navigation to an intercepted address waits for the answer to its paused request, and
// then commits. What it was asked goes to the file that TW_BROWSER_RECORD names, one JSON object a line. With
// `--start-child` it first starts a child that sleeps. With TW_BROWSER_CLOSE_PAGE set, its page closes once it has
// loaded. With TW_BROWSER_END_EARLY=<n>, its first n starts end at once with exit code 21, before they read the pipe,
// as Edge does when it hands over to its updated self. TW_BROWSER_CALLS holds, for each start in turn, a JSON list of
// calls ([command, payload]) that the page of the web UI makes once it has loaded, one after the answer of the other,
// as a page's script would; each answer goes to the record. Only `Browser.close`, closing its page, or its job end it.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/encoding.h"
#include "base/json.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/process_table.h"
#include "platform/system.h"
#include "platform/windows/win32.h"

using namespace tw;
using namespace tw::platform;
using json::Value;

namespace {

constexpr std::string_view kPipeFlag = "--remote-debugging-io-pipes=";
/// A page's main frame has the page's id, as in the browser.
constexpr std::string_view kTarget = "TARGET-1";
constexpr std::string_view kFrame = kTarget;
constexpr std::string_view kSession = "SESSION-1";
constexpr std::string_view kRequest = "REQUEST-1";
/// What Tidewell's page calls through, and where its web UI is.
constexpr std::string_view kPageBinding = "tidewell";
constexpr std::string_view kWebUi = "https://tidewell.localhost";

/// Long texts, such as injected scripts, are cut to this in the record.
constexpr std::size_t kRecordedLength = 200;

/// How a start that `TW_BROWSER_END_EARLY` names ends.
constexpr int kEarlyExitCode = 21;

void record(const Value& line) {
    if (const auto file = get_env("TW_BROWSER_RECORD")) {
        std::ignore = append_file(to_path(*file), json::compact(line) + "\n");
    }
}

Value shortened(Value value) {
    if (value.is_string() && value.get_ref<const std::string&>().size() > kRecordedLength) {
        return value.get_ref<const std::string&>().substr(0, kRecordedLength);
    }
    if (!value.is_structured()) return value;
    for (auto& member : value) {
        member = shortened(std::move(member));
    }
    return value;
}

std::optional<std::pair<HANDLE, HANDLE>> pipe_handles(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (!arg.starts_with(kPipeFlag)) continue;
        const auto numbers = split(std::string_view(arg).substr(kPipeFlag.size()), ',');
        if (numbers.size() != 2) return std::nullopt;
        const auto read = parse_integer<std::uintptr_t>(numbers[0]);
        const auto write = parse_integer<std::uintptr_t>(numbers[1]);
        if (!read || !write) return std::nullopt;
        return std::pair{reinterpret_cast<HANDLE>(*read), reinterpret_cast<HANDLE>(*write)};
    }
    return std::nullopt;
}

std::string origin_of(const std::string& url) {
    const auto host = url.find("://");
    if (host == std::string::npos) return "null";
    return url.substr(0, url.find('/', host + 3));
}

/// The page that the browser shows first: that of `--app=`, or the last argument that is no flag. One on port 1, which
/// browsers refuse to connect to, never loads, and the window stays blank.
std::string first_page(const std::vector<std::string>& args) {
    std::string page = "about:blank";
    for (const auto& arg : args) {
        if (arg.starts_with("--app=")) page = arg.substr(6);
        if (!arg.starts_with("-")) page = arg;
    }
    return origin_of(page).ends_with(":1") ? "about:blank" : page;
}

ProcessId parent_id() {
    const auto programs = running_programs().value_or(std::vector<RunningProgram>{});
    const auto self = std::ranges::find(programs, process_id(), &RunningProgram::id);
    return self == programs.end() ? 0 : self->parent;
}

class StandIn {
public:
    StandIn(HANDLE input, HANDLE output, std::string page, Value calls)
        : input_(input), output_(output), url_(std::move(page)), calls_(std::move(calls)) {}

    /// Until the other side closes its end, or the page is closed. True in the second case.
    bool serve() {
        std::string buffer(64 * 1024, '\0');
        std::string pending;
        DWORD count = 0;
        while (!closed_ && ReadFile(input_, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
            pending.append(buffer.data(), count);
            for (auto end = pending.find('\0'); end != std::string::npos && !closed_; end = pending.find('\0')) {
                const auto message = json::parse_json_value(std::string_view(pending).substr(0, end));
                pending.erase(0, end + 1);
                if (message && message->is_object()) answer(*message);
            }
        }
        return closed_;
    }

private:
    void send(const Value& message) {
        const auto bytes = json::compact(message) + '\0';
        DWORD written = 0;
        WriteFile(output_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

    void emit(std::string_view method, Value params, bool in_session = true) {
        Value event{{"method", method}, {"params", std::move(params)}};
        if (in_session && attached_) event["sessionId"] = kSession;
        send(event);
    }

    void reply(const Value& command, Value result) {
        Value answer{{"id", command.value("id", Value())}, {"result", std::move(result)}};
        if (command.contains("sessionId")) answer["sessionId"] = command["sessionId"];
        send(answer);
    }

    void answer(const Value& command) {
        const auto method = command.value("method", "");
        const auto params = command.value("params", Value::object());
        record({{"method", method}, {"session", command.value("sessionId", "")}, {"params", shortened(params)}});

        if (method == "Browser.getVersion") {
            reply(command, {{"protocolVersion", "1.3"}, {"product", "StandIn/1.0"}, {"userAgent", "StandIn/1.0"}});
        } else if (method == "Target.getTargets") {
            reply(command, {{"targetInfos", Value::array({target_info()})}});
        } else if (method == "Target.setDiscoverTargets") {
            emit("Target.targetCreated", {{"targetInfo", target_info()}}, false);
            reply(command, Value::object());
        } else if (method == "Target.attachToTarget" || method == "Target.setAutoAttach") {
            attach();
            reply(command, method == "Target.attachToTarget" ? Value{{"sessionId", kSession}} : Value::object());
        } else if (method == "Target.closeTarget" || method == "Browser.close") {
            reply(command, method == "Target.closeTarget" ? Value{{"success", true}} : Value::object());
            closed_ = true;
        } else if (method == "Runtime.enable") {
            if (url_ != "about:blank") create_contexts();
            reply(command, Value::object());
        } else if (method == "Page.addScriptToEvaluateOnNewDocument") {
            add_world(params.value("worldName", ""));
            reply(command, {{"identifier", std::to_string(++scripts_)}});
        } else if (method == "Runtime.addBinding") {
            add_world(params.value("executionContextName", ""));
            if (params.value("name", "") == kPageBinding) binding_world_ = params.value("executionContextName", "");
            reply(command, Value::object());
        } else if (method == "Page.createIsolatedWorld") {
            add_world(params.value("worldName", ""));
            reply(command, {{"executionContextId", create_context(params.value("worldName", ""))}});
        } else if (method == "Page.getFrameTree") {
            reply(command, {{"frameTree", {{"frame", frame_info()}}}});
        } else if (method == "Browser.getWindowForTarget") {
            reply(command, {{"windowId", 1}, {"bounds", {{"left", 0}, {"top", 0}, {"windowState", "normal"}}}});
        } else if (method == "Fetch.enable") {
            intercepts_ = true;
            reply(command, Value::object());
        } else if (method == "Page.navigate") {
            navigate(command, params.value("url", ""));
        } else if (method == "Fetch.fulfillRequest" || method == "Fetch.continueRequest" ||
                   method == "Fetch.failRequest") {
            reply(command, Value::object());
            if (method == "Fetch.fulfillRequest") record_fulfilled(params);
            if (navigation_ && params.value("requestId", "") == kRequest) commit();
        } else if (method == "Runtime.evaluate" || method == "Runtime.callFunctionOn") {
            reply(command, {{"result", {{"type", "undefined"}}}});
            if (contains(params.value("functionDeclaration", ""), "deliverReply")) take_answer(params);
        } else {
            reply(command, Value::object());
        }
    }

    void attach() {
        if (attached_) return;
        attached_ = true;
        Value info = target_info();
        emit("Target.attachedToTarget",
             {{"sessionId", kSession}, {"targetInfo", info}, {"waitingForDebugger", false}},
             false);
    }

    void add_world(const std::string& name) {
        if (!name.empty() && std::ranges::find(worlds_, name) == worlds_.end()) worlds_.push_back(name);
    }

    /// A navigation to an intercepted page waits for its request to be answered, as the browser's does.
    void navigate(const Value& command, const std::string& url) {
        navigation_ = {command, url};
        emit("Page.frameStartedLoading", {{"frameId", kFrame}});
        if (!intercepts_ || url == "about:blank") return commit();
        emit("Fetch.requestPaused",
             {{"requestId", kRequest},
              {"request", {{"url", url}, {"method", "GET"}, {"headers", Value::object()}}},
              {"frameId", kFrame},
              {"resourceType", "Document"}});
    }

    void commit() {
        const auto [command, url] = *std::exchange(navigation_, std::nullopt);
        url_ = url;
        ++loader_;
        reply(command, {{"frameId", kFrame}, {"loaderId", loader_id()}});
        emit("Runtime.executionContextsCleared", Value::object());
        emit("Page.frameNavigated", {{"frame", frame_info()}, {"type", "Navigation"}});
        create_contexts();
        for (const auto* event : {"Page.domContentEventFired", "Page.loadEventFired"}) {
            emit(event, {{"timestamp", 1.0}});
        }
        emit("Page.lifecycleEvent",
             {{"frameId", kFrame}, {"loaderId", loader_id()}, {"name", "load"}, {"timestamp", 1.0}});
        emit("Page.frameStoppedLoading", {{"frameId", kFrame}});
        if (url_.starts_with(kWebUi)) call_next();
        // As when the user closes the window; the browser then waits to be told to close.
        if (get_env("TW_BROWSER_CLOSE_PAGE") && url_ != "about:blank") {
            emit("Target.targetDestroyed", {{"targetId", kTarget}}, false);
        }
    }

    void create_contexts() {
        create_context("");
        for (const auto& world : worlds_) {
            create_context(world);
        }
    }

    int create_context(const std::string& world) {
        const int id = ++contexts_;
        if (world == binding_world_) binding_context_ = id;
        const Value aux{
            {"isDefault", world.empty()}, {"type", world.empty() ? "default" : "isolated"}, {"frameId", kFrame}};
        emit("Runtime.executionContextCreated",
             {{"context",
               {{"id", id},
                {"origin", origin_of(url_)},
                {"name", world},
                {"uniqueId", fmt::format("context-{}", id)},
                {"auxData", aux}}}});
        return id;
    }

    /// The next of the page's calls, if any is left.
    void call_next() {
        if (!calls_.is_array() || next_call_ >= calls_.size() || binding_context_ == 0) return;
        const auto& call = calls_[next_call_++];
        emit(
            "Runtime.bindingCalled",
            {{"name", kPageBinding},
             {"payload", fmt::format("{}\n{}\n{}", next_call_, call[0].get<std::string>(), call[1].get<std::string>())},
             {"executionContextId", binding_context_}});
    }

    void take_answer(const Value& params) {
        const auto arguments = params.value("arguments", Value::array());
        if (arguments.size() != 2) return;
        record({{"answer", arguments[1].value("value", "")}});
        call_next();
    }

    void record_fulfilled(const Value& params) {
        const auto body = base64_decode(params.value("body", "")).value_or("");
        record({{"fulfilled", navigation_ ? navigation_->second : ""},
                {"status", params.value("responseCode", 0)},
                {"headers", params.value("responseHeaders", Value::array())},
                {"body", body.substr(0, kRecordedLength)}});
    }

    [[nodiscard]] std::string loader_id() const { return fmt::format("LOADER-{}", loader_); }

    [[nodiscard]] Value target_info() const {
        return {{"targetId", kTarget},
                {"type", "page"},
                {"title", url_},
                {"url", url_},
                {"attached", attached_},
                {"canAccessOpener", false},
                {"browserContextId", "CONTEXT-1"}};
    }

    [[nodiscard]] Value frame_info() const {
        return {{"id", kFrame},
                {"loaderId", loader_id()},
                {"url", url_},
                {"domainAndRegistry", ""},
                {"securityOrigin", origin_of(url_)},
                {"mimeType", "text/html"},
                {"secureContextType", "Secure"},
                {"crossOriginIsolatedContextType", "NotIsolated"},
                {"gatedAPIFeatures", Value::array()}};
    }

    HANDLE input_;
    HANDLE output_;
    std::string url_;
    bool attached_ = false;
    bool intercepts_ = false;
    bool closed_ = false;
    std::vector<std::string> worlds_;
    std::optional<std::pair<Value, std::string>> navigation_;  ///< The command, and where it goes.
    Value calls_;
    std::size_t next_call_ = 0;
    std::string binding_world_;
    int binding_context_ = 0;
    int scripts_ = 0;
    int contexts_ = 0;
    int loader_ = 1;
};

}  // namespace

/// How often this stand-in has started before, as its record tells.
int earlier_starts() {
    const auto file = get_env("TW_BROWSER_RECORD");
    const auto text = file ? read_file(to_path(*file)).value_or("") : std::string();
    return static_cast<int>(std::ranges::count_if(
        split(text, '\n'), [](std::string_view line) { return line.starts_with(R"({"started")"); }));
}

int main(int argc, char** argv) {
    const auto args = enter_main(argc, argv);
    const auto ending_early = parse_integer<int>(get_env("TW_BROWSER_END_EARLY").value_or("0")).value_or(0);
    const int earlier = earlier_starts();
    const bool ends_early = earlier < ending_early;
    record({{"started", {{"pid", process_id()}, {"parent", parent_id()}, {"args", args}}}});
    if (ends_early) return kEarlyExitCode;

    std::unique_ptr<Process> child;
    if (std::ranges::find(args, "--start-child") != args.end()) {
        auto started = Process::start({.program = sibling_program("tw_test_child").value(),
                                       .args = {"sleep"},
                                       .output = Stdio::Null,
                                       .errors = Stdio::Null});
        if (!started) return 2;
        child = std::move(*started);
        record({{"child", child->id()}});
    }

    // As the browser, it opens no pipe unless asked to.
    const auto handles = pipe_handles(args);
    if (!handles || std::ranges::find(args, "--remote-debugging-pipe") == args.end()) return 2;
    // A browser need not end with its pipe, so neither does this one.
    const auto all_calls = json::parse_json_value(get_env("TW_BROWSER_CALLS").value_or("[]")).value_or(Value::array());
    auto calls = all_calls.is_array() && std::cmp_less(earlier, all_calls.size()) ? all_calls[earlier] : Value();
    if (!StandIn(handles->first, handles->second, first_page(args), std::move(calls)).serve()) {
        std::this_thread::sleep_for(std::chrono::minutes(1));
    }
    return 0;
}
