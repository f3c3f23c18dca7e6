#pragma once

#include <functional>
#include <memory>

namespace tw::shell::gtk {

/// Carries work from any thread to the window's thread, in the order of posting.
class Mailbox {
public:
    /// May be copied to any thread, and may outlive the mailbox: its work is then dropped.
    class Sender {
    public:
        void post(std::function<void()> work) const;

    private:
        friend Mailbox;
        explicit Sender(std::weak_ptr<void> mailbox) : mailbox_(std::move(mailbox)) {}

        std::weak_ptr<void> mailbox_;
    };

    [[nodiscard]] Sender sender() const { return Sender(alive_); }
    void post(std::function<void()> work) const { sender().post(std::move(work)); }

private:
    std::shared_ptr<void> alive_ = std::make_shared<bool>();
};

}  // namespace tw::shell::gtk
