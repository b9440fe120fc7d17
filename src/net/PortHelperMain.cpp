// kerrowan-bind: binds UDP port 162 on all local IPv4 addresses, hands the
// socket (or the bind's error) to its parent over the Unix socket it finds
// as its standard input, gives up every capability and exits. It takes no
// arguments and reads no environment or files, so whoever starts it can
// steer nothing but whether it runs; it never starts anything.
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "net/PortHelper.h"
#include "net/SocketPlatform.h"

namespace {

// Empties the permitted, effective and inheritable sets, and with the
// permitted one the ambient set: the right ends with the bind.
void DropCapabilities() {
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct None[_LINUX_CAPABILITY_U32S_3]{};
    syscall(SYS_capset, &Header, None);
}

}  // namespace

int main() {
    const int Bound = kerrowan::platform::CreateUdpSocket();
    int32_t Error = Bound < 0 ? errno : 0;
    if (Error == 0) {
        sockaddr_in Any{};
        Any.sin_family = AF_INET;
        Any.sin_port = htons(kerrowan::HelperPort);
        Any.sin_addr.s_addr = htonl(INADDR_ANY);
        if (bind(Bound, reinterpret_cast<const sockaddr*>(&Any), sizeof Any) != 0) Error = errno;
    }
    DropCapabilities();
    return kerrowan::SendBoundSocket(STDIN_FILENO, Bound, Error) ? 0 : 1;
}
