// The user's own machine: memory files, the file browser, attachments, terminals and voice.

#include "app/app_state.h"
#include "app/commands/commands.h"
#include "workspace/attachments.h"
#include "workspace/file_browser.h"
#include "workspace/memory_files.h"

namespace tw::app {

using workspace::Terminals;
using workspace::Voice;

CommandTable file_commands(AppState& state) {
    const auto failures = state.window.open_failures();
    CommandTable table;
    table.add("tw_list_memory_files", keys(), workspace::list_memory_files);
    table.add("tw_read_memory_file", keys("path"), workspace::read_memory_file);
    table.add("tw_write_memory_file", keys("path", "content"), workspace::write_memory_file);
    table.add("tw_open_data_folder", keys(), [failures] { return workspace::open_data_folder(failures); });

    table.add("tw_ui_list_allowed_roots", keys(), workspace::list_allowed_roots);
    table.add("tw_ui_list_dir", keys("path", "offset", "limit"), workspace::list_dir);
    table.add("tw_ui_read_file", keys("path", "maxBytes"), workspace::read_preview);
    table.add("tw_ui_read_image", keys("path"), workspace::read_image);
    table.add("tw_ui_open_externally", keys("path"), [failures](const std::string& path) {
        return workspace::open_file_externally(path, failures);
    });
    return table;
}

CommandTable attachment_commands(AppState& state) {
    const workspace::ChatHandover chat{
        .copy_to_clipboard = [&](const std::string& message) { return state.window.write_clipboard(message); },
        .open_chat = [&] { return state.navigator.open_chat_in_main_window().map([](const std::string&) {}); },
    };
    const auto send = [chat](const std::optional<std::string>& text) {
        return workspace::send_attachments_to_chat(text, chat);
    };

    CommandTable table;
    table.add("tw_stage_attachment", keys("args"), [](const workspace::StageAttachmentArgs& args) {
        return workspace::stage_attachment(args);
    });
    table.add("tw_list_attachments", keys(), workspace::list_attachments);
    table.add("tw_remove_attachment", keys("id"), workspace::remove_attachment);
    table.add("tw_clear_attachments", keys(), workspace::clear_attachments);
    table.add("tw_send_attachments_to_chat", keys("userMessage"), send).asynchronous();
    return table;
}

CommandTable terminal_commands(AppState& state) {
    CommandTable table;
    table.add("tw_terminal_start", keys("shell"), state.terminals, &Terminals::start);
    table.add("tw_terminal_write", keys("id", "input"), state.terminals, &Terminals::write);
    // A write waits for as long as the shell does not read. These must not queue behind it: a kill is the way out.
    table.add("tw_terminal_poll", keys("id", "sinceSeq"), state.terminals, &Terminals::poll).asynchronous();
    table.add("tw_terminal_kill", keys("id"), state.terminals, &Terminals::kill).asynchronous();
    table.add("tw_terminal_list", keys(), state.terminals, &Terminals::list).asynchronous();
    return table;
}

CommandTable voice_commands(AppState& state) {
    CommandTable table;
    table.add("voice_diagnostics", keys(), state.voice, &Voice::diagnostics);
    table.add("voice_open_sound_settings", keys(), state.voice, &Voice::open_sound_settings);
    table.add("voice_open_windows_update", keys(), state.voice, &Voice::open_windows_update);
    // It listens for up to a minute, and the voice page's checks and its way to the sound settings must not wait for
    // it. It shares nothing with them.
    table.add("tw_voice_native_capture", keys("timeoutMs"), state.voice, &Voice::native_capture).asynchronous();
    return table;
}

}  // namespace tw::app
