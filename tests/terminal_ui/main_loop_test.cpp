#include "terminal_ui/main_loop.h"

#include <deque>

#include "support/fake_server.h"
#include "terminal_ui/fixtures.h"

namespace tw::terminal_ui {
namespace {

/// Gives the keys of a script, one read at a time, where an empty one is a wait that ends without a key; then Ctrl+C.
class ScriptedTerminal final : public Terminal {
public:
    explicit ScriptedTerminal(std::deque<std::optional<Key>> script) : script_(std::move(script)) {}

    [[nodiscard]] Canvas blank_canvas() const override { return {80, 24}; }

    Result<void> show(const Canvas& /*canvas*/) override {
        ++frames;
        return {};
    }

    Result<std::optional<Key>> read_key(Duration /*wait*/) override {
        if (script_.empty()) return std::exchange(interrupt_, std::nullopt);
        auto key = script_.front();
        script_.pop_front();
        return key;
    }

    int frames = 0;

private:
    std::deque<std::optional<Key>> script_;
    std::optional<Key> interrupt_ = Key{Code::Interrupt};
};

TEST(MainLoop, PaintsOnlyWhatHasChanged) {
    test::FakeServer cloud;
    cloud.on("GET /v1/modules/installed",
             200,
             R"({"modules":[{"module_id":"kit-1","name":"Kit","client_manifest":{"tools":[
                 {"name":"go","description":"Goes.","form_schema":{"type":"object","properties":{}}}]}}]})");
    std::deque<std::optional<Key>> script(100, std::nullopt);
    script.emplace_back(Key{Code::Enter});
    script.insert(script.end(), 100, std::nullopt);

    ScriptedTerminal terminal(std::move(script));
    must(run_main_loop(terminal, {.token = "t", .nimbra_base = cloud.url()}, {}));
    // While the modules load, when they have, and when the form opens.
    EXPECT_LE(terminal.frames, 3);
}

}  // namespace
}  // namespace tw::terminal_ui
