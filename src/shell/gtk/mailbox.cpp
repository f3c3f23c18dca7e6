#include "shell/gtk/mailbox.h"

#include <glib.h>

namespace tw::shell::gtk {
namespace {

struct Letter {
    std::weak_ptr<void> mailbox;
    std::function<void()> work;
};

gboolean deliver(gpointer data) {
    // The mailbox is destroyed on this same thread, so it cannot go between the test and the work.
    const auto& letter = *static_cast<Letter*>(data);
    if (!letter.mailbox.expired()) letter.work();
    return G_SOURCE_REMOVE;
}

}  // namespace

void Mailbox::Sender::post(std::function<void()> work) const {
    // Not the idle priority: an answer would then wait for every redraw.
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new Letter{mailbox_, std::move(work)}, [](gpointer letter) {
        delete static_cast<Letter*>(letter);
    });
}

}  // namespace tw::shell::gtk
