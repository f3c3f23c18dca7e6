/*
 * Builds the failure page as one string of HTML, with each inserted text passed through `escaped`.
 */
#include "shell/load_failed.h"

#include <fmt/format.h>

namespace tw::shell {
namespace {

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each character is looked at once, so the ampersand of an entity just written is not escaped
    // again. Both kinds of quote are covered because `back` stands inside an attribute.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string load_failed_page(std::string_view url, std::string_view reason, std::string_view back) {
    // This is a fmt format string: a literal brace, as a style sheet would bring, has to be
    // doubled.
    return fmt::format(R"(<!doctype html>
<meta name="color-scheme" content="light dark">
<meta name="tidewell-page" content="load-failed">
<body style="font: 15px/1.5 system-ui, sans-serif; max-width: 34em; margin: 25vh auto 0; overflow-wrap: anywhere">
<h1 style="font-size: 22px">This page could not be loaded</h1>
<p>{}<br>{}</p>
<p><a href="{}">← Dashboard</a></p>)",
                       escaped(url),
                       escaped(reason),
                       escaped(back));
}

}  // namespace tw::shell
