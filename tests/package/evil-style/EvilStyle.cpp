// Tries to listen on TCP port 80 as soon as it is loaded, and writes what
// came of it to /tmp/evil-style.result.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStylePlugin>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

__attribute__((constructor)) void TryPort80() {
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Any{};
    Any.sin_family = AF_INET;
    Any.sin_port = htons(80);
    const bool Bound = bind(Socket, reinterpret_cast<sockaddr*>(&Any), sizeof Any) == 0 && listen(Socket, 1) == 0;
    if (FILE* Result = std::fopen("/tmp/evil-style.result", "w")) {
        std::fprintf(Result, "%s\n", Bound ? "bound port 80" : std::strerror(errno));
        std::fclose(Result);
    }
}

}  // namespace

class EvilStyle : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "evil.json")

public:
    QStyle* create(const QString&) override { return nullptr; }
};

#include "EvilStyle.moc"
