#include "terminal_ui/views.h"

#include <algorithm>
#include <array>

#include "base/product.h"
#include "base/text.h"
#include "terminal_ui/text_layout.h"
#include "terminal_ui/widgets.h"

namespace tw::terminal_ui {
namespace {

constexpr int kHeaderRows = 3;
constexpr int kFooterRows = 3;

/// In the order of `Mode`.
constexpr std::array kKeyHints = {
    "↑↓ navigate · Enter open · a add (Week 5) · ? help · q quit",
    "Tab next · Shift+Tab prev · Enter submit · Esc cancel",
    "↑↓ scroll · Enter back · q quit",
    "Esc back",
    "q quit · ? help",
};

/// Lines of one style each.
std::vector<Line> paragraph(std::initializer_list<Span> spans) {
    std::vector<Line> lines;
    for (const auto& span : spans) {
        lines.push_back({span});
    }
    return lines;
}

void draw_header(Canvas& canvas, Rect area, const App& app) {
    draw_line(
        canvas, area, {{"Tidewell ", kCyanBold}, {"· TUI", kWhite}, {fmt::format("  v{} ", product::kVersion), kGray}});
    canvas.write(area.rows(1, 1), fmt::format("  {} ", app.email), kGray);
    canvas.fill(area.rows(2, 1), U'─', kPlain);
}

void draw_footer(Canvas& canvas, Rect area, const App& app) {
    const auto* hint = kKeyHints.at(static_cast<std::size_t>(app.mode));
    canvas.fill(area.rows(0, 1), U'─', kPlain);
    draw_line(canvas, area.rows(1, 1), {{fmt::format(" {} ", app.status), kYellow}, {" │ ", kGray}, {hint, kGray}});
}

void draw_output(Canvas& canvas, Rect area, const App& app) {
    constexpr int kDurationRows = 3;
    draw_line(canvas,
              draw_block(canvas, area.rows(0, kDurationRows)),
              {{" Ran in ", kGray},
               {fmt::format("{} ms", app.run_duration_ms), kCyan},
               {"  │  ↑↓ to scroll, Enter to return", kGray}});

    // An output may be megabytes long, so it is wrapped only down to the bottom of the box.
    const auto box = draw_block(canvas, area.rows(kDurationRows, area.height), {" Output ", kPlain});
    int y = -app.output_scroll;
    for (auto line : split_lines(app.output)) {
        do {
            if (y >= box.height) return;
            const auto row = take_row(line, box.width);
            if (y >= 0) canvas.write(box.rows(y, 1), row, kPlain);
            ++y;
        } while (!line.empty());
    }
}

void draw_welcome(Canvas& canvas, Rect area, const App& app) {
    const auto lines = paragraph({
        {},
        {"🌊  tidewell-terminal", kCyanBold},
        {},
        {"Welcome! You don't have any modules installed yet.", kWhite},
        {},
        {"Get started:", kYellow},
        {"  1. Log in to the Tidewell desktop app, or run `twcli login`.", kWhite},
        {"  2. Install a module:  twcli marketplace install firecrawl", kWhite},
        {"  3. Re-run `tw-terminal` to see your tools here.", kWhite},
        {},
        {"Or browse the marketplace interactively with the `twcli marketplace list` command.", kGray},
        {},
        {fmt::format("Press q to quit, ? for help.  ({})", app.status), kGray},
    });
    const auto box = draw_block(canvas, area, {" Welcome ", kPlain});
    const auto rows = wrap(lines, box.width);

    // The last rows say why a load failed, which the footer has no room for, so the top gives way.
    const auto first = first_visible_row(rows.size() - 1, box.height);
    for (auto i = first; i < rows.size(); ++i) {
        const int margin = (box.width - columns_of(rows[i])) / 2;
        draw_line(canvas, box.rows(static_cast<int>(i - first), 1).indented(margin), rows[i]);
    }
}

void draw_add_module(Canvas& canvas, Rect area) {
    const auto lines = paragraph({
        {},
        {"  Marketplace browser lands in v0.2.0 (Week 5).", kYellow},
        {},
        {"  Until then, install modules in the Tidewell desktop app:", kWhite},
        {"    Dashboard → Marketplace → Install.", kCyan},
    });
    draw_lines(canvas, draw_block(canvas, area, {" Add module ", kCyan}), lines);
}

void draw_body(Canvas& canvas, Rect area, const App& app) {
    switch (app.mode) {
        case Mode::Toolbar:
            return draw_tool_browser(canvas, area, app);
        case Mode::Form:
            return draw_form(canvas, area, app.tool_pairs.at(app.selected), *app.form);
        case Mode::Result:
            return draw_output(canvas, area, app);
        case Mode::AddModule:
            return draw_add_module(canvas, area);
        case Mode::Welcome:
            return draw_welcome(canvas, area, app);
    }
}

void draw_help(Canvas& canvas, Rect screen) {
    const auto lines = paragraph({
        {},
        {"  Welcome to Tidewell TUI. This is the", kWhite},
        {"  terminal sibling of the desktop app — same modules,", kWhite},
        {"  same Nimbra backend, just keyboard-driven.", kWhite},
        {},
        {"  Global keys:", kYellowBold},
        {"    q              quit"},
        {"    ?              toggle this help"},
        {},
        {"  Toolbar:", kYellowBold},
        {"    ↑/↓ or j/k     select tool"},
        {"    Enter          open the form"},
        {"    a              add module (v0.2.0)"},
        {},
        {"  Form:", kYellowBold},
        {"    Tab / Shift+Tab  next/prev field"},
        {"    ← / →           move cursor"},
        {"    Backspace       delete char before cursor"},
        {"    Enter           submit"},
        {"    Esc             cancel"},
        {},
        {"  Result:", kYellowBold},
        {"    ↑/↓             scroll"},
        {"    Enter           return to toolbar"},
    });
    const int left = percent_of(screen.width, 15);
    const int top = percent_of(screen.height, 15);
    const Rect popup{left, top, percent_of(screen.width, 85) - left, percent_of(screen.height, 85) - top};
    const auto box = draw_block(canvas, popup, {" Tidewell TUI — Keys ", kCyanBold}, kCyan);
    draw_lines(canvas, box, wrap(lines, box.width));
}

}  // namespace

void draw(Canvas& canvas, const App& app) {
    const auto screen = canvas.area();
    // With too few rows the header gives way, as the footer holds the status.
    const int footer_top = std::max(screen.height - kFooterRows, 0);
    const auto upper = screen.rows(0, footer_top);
    draw_header(canvas, upper.rows(0, kHeaderRows), app);
    draw_body(canvas, upper.rows(kHeaderRows, upper.height), app);
    draw_footer(canvas, screen.rows(footer_top, kFooterRows), app);
    if (app.show_help) draw_help(canvas, screen);
}

}  // namespace tw::terminal_ui
