#include "platform/socket.h"

#include <winsock2.h>

namespace tw::platform {

bool await_socket(SocketHandle socket, SocketUse use, Duration time_limit) {
    WSAPOLLFD watched{socket, use == SocketUse::Read ? short{POLLRDNORM} : short{POLLWRNORM}, 0};
    return WSAPoll(&watched, 1, static_cast<int>(time_limit.count())) != 0;
}

void finish_sending(SocketHandle socket) {
    shutdown(socket, SD_SEND);
}

}  // namespace tw::platform
