#include "platform/socket.h"

#include <poll.h>
#include <sys/socket.h>

#include "platform/posix/descriptor.h"

namespace tw::platform {

bool await_socket(SocketHandle socket, SocketUse use, Duration time_limit) {
    pollfd watched{static_cast<int>(socket), use == SocketUse::Read ? short{POLLIN} : short{POLLOUT}, 0};
    return uninterrupted([&] { return poll(&watched, 1, static_cast<int>(time_limit.count())); }) != 0;
}

void finish_sending(SocketHandle socket) {
    shutdown(static_cast<int>(socket), SHUT_WR);
}

}  // namespace tw::platform
