#include "shell/gtk/channel.h"

#include <fmt/format.h>

#include <string_view>

#include "base/text.h"
#include "base/utf8.h"
#include "shell/embedded.h"

namespace tw::shell::gtk {
namespace {

constexpr const char* kRelayWorld = "tidewell-relay";

void inject(WebKitUserContentManager* content, WebKitUserScript* script) {
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void inject_scripts(WebKitUserContentManager* content) {
    constexpr auto kFrames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    constexpr auto kTime = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    inject(content,
           webkit_user_script_new_for_world(embedded::relay_script(), kFrames, kTime, kRelayWorld, nullptr, nullptr));
    for (const char* source : {embedded::api_script(), embedded::host_bridge_script()}) {
        inject(content, webkit_user_script_new(source, kFrames, kTime, nullptr, nullptr));
    }
}

}  // namespace

Channel::Channel(WebKitWebView* view, std::function<void(PageCall)> on_call)
    : view_(view),
      content_(g_object_ref(webkit_web_view_get_user_content_manager(view))),
      on_call_(std::move(on_call)) {
    connect<&Channel::on_message>(content_.get(), "script-message-with-reply-received::tidewell", this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), "tidewell", kRelayWorld);
    inject_scripts(content_.get());
}

Channel::~Channel() {
    g_signal_handlers_disconnect_by_data(content_.get(), this);
}

void Channel::emit(const std::string& event, const std::string& payload_json, const std::vector<std::string>& origins) {
    // As arguments, so that no text is ever read as script.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "origins", "s", fmt::to_string(fmt::join(origins, " ")).c_str());
    g_variant_dict_insert(&arguments, "event", "s", utf8::lossy(event).c_str());
    g_variant_dict_insert(&arguments, "payload", "s", utf8::lossy(payload_json).c_str());
    webkit_web_view_call_async_javascript_function(view_,
                                                   "self.deliverEvent?.(origins, event, payload)",
                                                   -1,
                                                   g_variant_dict_end(&arguments),
                                                   kRelayWorld,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr);
}

gboolean Channel::on_message(JSCValue* message, WebKitScriptMessageReply* reply) {
    const auto number = ++calls_;
    pending_[number].reset(webkit_script_message_reply_ref(reply));

    const Owned<char, g_free> text(jsc_value_to_string(message));
    std::string_view rest = text ? text.get() : "";
    PageCall call;
    call.origin = take_line(rest);
    call.command = take_line(rest);
    call.payload = rest;
    call.answer = [this, number, sender = mailbox_.sender()](Reply result) {
        sender.post([this, number, result = std::move(result)]() mutable { answer(number, std::move(result)); });
    };
    on_call_(std::move(call));
    return TRUE;
}

void Channel::answer(std::uint64_t number, Reply reply) {
    const auto call = pending_.extract(number);
    if (call.empty()) return;
    // WebKit turns a text that is not UTF-8 into nothing at all. Answers run to megabytes, so they are not copied.
    std::string text = utf8::is_valid(reply.json) ? std::move(reply.json) : utf8::lossy(reply.json);
    text.insert(0, reply.ok ? "ok\n" : "error\n");
    // Every answer travels as an error's message, which is plain text. WebKit reads a value in a script context of its
    // own, which it replaces after ten idle seconds: the value of a slow call would belong to another heap.
    webkit_script_message_reply_return_error_message(call.mapped().get(), text.c_str());
}

}  // namespace tw::shell::gtk
