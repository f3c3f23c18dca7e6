#include "base/text.h"
#include "terminal_ui/views.h"
#include "terminal_ui/widgets.h"

namespace tw::terminal_ui {
namespace {

Line tool_list_item(const ToolPair& pair, bool selected) {
    Line line = {
        {selected ? "▶ " : "  ", kPlain}, {pair.module_name + ' ', kCyanBold}, {"· ", kGray}, {pair.tool.name, kWhite}};
    if (!selected) return line;
    for (auto& span : line) {
        span.style.bold = true;
        span.style.highlighted = true;
    }
    return line;
}

void draw_tool_list(Canvas& canvas, Rect box, const App& app) {
    auto index = first_visible_row(app.selected, box.height);
    for (int y = 0; y < box.height && index < app.tool_pairs.size(); ++y, ++index) {
        const auto row = box.rows(y, 1);
        const bool selected = index == app.selected;
        canvas.fill(row, U' ', {.bold = selected, .highlighted = selected});
        draw_line(canvas, row, tool_list_item(app.tool_pairs[index], selected));
    }
}

std::vector<Line> field_summary(const json::Value& schema) {
    const auto fields = parse_form_schema(schema);
    if (!fields) return {Line{{"(form_schema unparseable)", kRed}}};
    if (fields->empty()) return {Line{{"(no inputs)", kGray}}};

    std::vector<Line> lines;
    for (const auto& field : *fields) {
        lines.push_back({{field.required ? "* " : "", kRed},
                         {field.title, kWhite},
                         {fmt::format("  ({})", kind_label(field.kind)), kGray}});
    }
    return lines;
}

std::vector<Line> tool_details(const ToolPair& pair) {
    std::vector<Line> lines = {Line{{fmt::format("{} · {}", pair.module_name, pair.tool.name), kCyanBold}}, Line()};
    for (const auto line : split(pair.tool.description, '\n')) {
        lines.push_back({{std::string(trim(line)), kWhite}});
    }
    lines.emplace_back();
    lines.push_back({{"Fields:", kYellow}});
    const auto fields = field_summary(pair.tool.form_schema);
    lines.insert(lines.end(), fields.begin(), fields.end());
    return lines;
}

}  // namespace

void draw_tool_browser(Canvas& canvas, Rect area, const App& app) {
    const Rect left{area.x, area.y, percent_of(area.width, 45), area.height};
    draw_tool_list(canvas, draw_block(canvas, left, {" Installed tools ", kCyan}), app);

    const auto box = draw_block(canvas, area.indented(left.width), {" Tool ", kCyan});
    if (const auto* pair = selected_tool(app)) {
        draw_lines(canvas, box, wrap(tool_details(*pair), box.width));
    } else {
        canvas.write(box, "  No tool selected. Install a module in the desktop app first.", kGray);
    }
}

}  // namespace tw::terminal_ui
