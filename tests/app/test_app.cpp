#include "app/test_app.h"

#include <future>

#include "app/commands/commands.h"
#include "app/exit.h"
#include "support/memory_credentials.h"

namespace tw::app {
namespace {

/// Clearing the real port would end the gateway of whoever runs the tests.
constexpr std::uint16_t kUnusedPort = 1;

class FakeWindow final : public shell::Window {
public:
    explicit FakeWindow(Guarded<WindowRecord>& record) : record_(record) {}

    Result<void> run() override { return {}; }
    void quit() override {}
    [[nodiscard]] std::optional<std::string> current_url() const override { return record_.lock()->url; }
    void navigate(const std::string& url) override { record_.lock()->url = url; }
    void present() override { ++record_.lock()->presented; }
    void write_clipboard(const std::string& text) override { record_.lock()->clipboard = text; }

    void emit(const std::string& event, const std::string& payload, const std::vector<std::string>& origins) override {
        const auto record = record_.lock();
        record->events.push_back(event + " " + payload);
        record->audience = origins;
    }

private:
    Guarded<WindowRecord>& record_;
};

}  // namespace

std::string call(Dispatcher& dispatcher, std::string command, std::string payload, std::string_view origin) {
    const auto answered = std::make_shared<std::promise<shell::Reply>>();
    auto answer = answered->get_future();
    dispatcher.invoke_handler(
        {std::string(origin), std::move(command), std::move(payload), [answered](shell::Reply reply) {
             answered->set_value(std::move(reply));
         }});
    const auto reply = answer.get();
    return reply.ok ? reply.json : "rejected: " + reply.json;
}

TestApp::TestApp()
    : state({home / "resources", std::make_unique<test::MemoryCredentials>(), kUnusedPort}),
      dispatcher(all_commands(state)) {}

TestApp::~TestApp() {
    run_exit_steps(state);
}

std::string TestApp::call(std::string command, std::string payload, std::string_view origin) {
    return app::call(dispatcher, std::move(command), std::move(payload), origin);
}

WindowFactory TestApp::window_factory() {
    return [this](shell::WindowOptions options) -> Result<std::unique_ptr<shell::Window>> {
        window.lock()->url = options.start_url;
        window_options = std::move(options);
        return std::make_unique<FakeWindow>(window);
    };
}

}  // namespace tw::app
