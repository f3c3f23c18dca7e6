#pragma once

#include <glib-object.h>

#include <memory>

namespace tw::shell::gtk {

template <auto release>
struct Releaser {
    template <class T>
    void operator()(T* pointer) const {
        release(pointer);
    }
};

/// Owns one reference, and gives it up through `release`.
template <class T, auto release = g_object_unref>
using Owned = std::unique_ptr<T, Releaser<release>>;

namespace detail {

template <auto member>
struct SignalThunk;

template <class Self, class Return, class... Arguments, Return (Self::*member)(Arguments...)>
struct SignalThunk<member> {
    static Return call(gpointer /*emitter*/, Arguments... arguments, gpointer self) {
        return (static_cast<Self*>(self)->*member)(arguments...);
    }
};

}  // namespace detail

/// Connects a signal to a member function, which takes exactly the signal's arguments, without the emitter.
/// `self` has to outlive the emitter's last signal.
template <auto member, class Self>
void connect(gpointer emitter, const char* signal, Self* self) {
    g_signal_connect(emitter, signal, G_CALLBACK(&detail::SignalThunk<member>::call), self);
}

}  // namespace tw::shell::gtk
