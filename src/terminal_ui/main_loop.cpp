#include "terminal_ui/main_loop.h"

#include <deque>
#include <future>

#include "terminal_ui/key_handling.h"
#include "terminal_ui/views.h"

namespace tw::terminal_ui {
namespace {

constexpr Duration kIdleWait{250};
constexpr Duration kBusyWait{50};

class MainLoop {
public:
    MainLoop(Terminal& terminal, const TuiSession& session, std::stop_source quit)
        : terminal_(terminal), client_(service_of(session)), quit_(std::move(quit)), app_{.email = session.email} {}

    Result<void> run() {
        load_installed_modules(app_, await([&] { return fetch_installed_modules(client_, quit_.get_token()); }));
        while (!quit_.stop_requested()) {
            if (keys_.empty()) {
                paint_and_read_keys(kIdleWait);
            } else {
                handle_next_key();
            }
        }
        return outcome_;
    }

private:
    void handle_next_key() {
        const auto effect = handle_key(app_, keys_.front());
        keys_.pop_front();
        is_painted_ = false;
        if (std::holds_alternative<Quit>(effect)) quit_.request_stop();
        if (const auto* request = std::get_if<ToolRunRequest>(&effect)) {
            const auto start = std::chrono::steady_clock::now();
            const auto answer = await([&] { return run_tool(client_, *request, quit_.get_token()); });
            show_run(app_, answer, std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start));
        }
    }

    /// Keeps the screen alive while `request`, which must not touch the state, runs on a thread of its own.
    template <class Request>
    std::invoke_result_t<Request> await(Request request) {
        auto answer = std::async(std::launch::async, request);
        while (answer.wait_for(kBusyWait) != std::future_status::ready && !quit_.stop_requested()) {
            paint_and_read_keys(Duration::zero());
        }
        is_painted_ = false;
        return answer.get();
    }

    /// Paints only what has changed since the last frame, or a terminal of another size: an interface that nobody
    /// uses costs nothing.
    void paint_and_read_keys(Duration wait) {
        auto canvas = terminal_.blank_canvas();
        const auto size = canvas.area();
        if (!is_painted_ || size.width != painted_size_.width || size.height != painted_size_.height) {
            draw(canvas, app_);
            outcome_ = terminal_.show(canvas);
            is_painted_ = true;
            painted_size_ = size;
        }
        if (outcome_) outcome_ = read_keys(wait);
        if (!outcome_) quit_.request_stop();
    }

    /// Takes all that has arrived, so that a paste costs one frame rather than one for each character.
    Result<void> read_keys(Duration wait) {
        for (;; wait = Duration::zero()) {
            TW_TRY(const auto key, terminal_.read_key(wait));
            if (!key) return {};
            if (key->code == Key::Code::Interrupt) quit_.request_stop();
            keys_.push_back(*key);
        }
    }

    Terminal& terminal_;
    const cloud::Client client_;
    std::stop_source quit_;
    App app_;
    std::deque<Key> keys_;
    Result<void> outcome_;
    bool is_painted_ = false;  ///< Whether the screen shows the state as it is.
    Rect painted_size_;
};

}  // namespace

Result<void> run_main_loop(Terminal& terminal, const TuiSession& session, std::stop_source quit) {
    return MainLoop(terminal, session, std::move(quit)).run();
}

}  // namespace tw::terminal_ui
