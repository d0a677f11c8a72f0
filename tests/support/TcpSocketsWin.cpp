// winsock, started once for the process (WSAStartup); a SOCKET is held as a
// Socket (INVALID_SOCKET is kNoSocket).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "platform/values/WinText.h"
#include "support/TcpSockets.h"

namespace helmsor::test::net {

namespace {

// The static is initialised once, even when several threads arrive together, and keeps its
// outcome: after a failed start every later call throws too. Listen and Connect call this first;
// the other functions work on sockets that came from those two.
void Started() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("winsock cannot start");
}

SOCKET S(Socket s) { return static_cast<SOCKET>(s); }
// INVALID_SOCKET is the highest unsigned value. In a 32-bit build it would widen to 4294967295 and
// not to -1, so it is mapped by name.
Socket Held(SOCKET s) { return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s); }

}  // namespace

Socket Listen(int* port) {
  Started();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, 64) != 0)
    throw std::runtime_error("proxy cannot listen: " + win::ErrorText(static_cast<DWORD>(WSAGetLastError())));
  int len = sizeof addr;
  // The port in addr was 0 at bind, which lets the system pick one; this reads back its choice.
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return Held(s);
}

Socket Connect(const std::string& host, const std::string& port) {
  Started();
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return kNoSocket;
  SOCKET s = socket(found->ai_family, found->ai_socktype, 0);
  // As on POSIX, only the first address found is tried. A failed connect closes the socket here
  // and turns it into INVALID_SOCKET, which Held hands on as kNoSocket.
  if (s != INVALID_SOCKET && connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
    closesocket(s);
    s = INVALID_SOCKET;
  }
  freeaddrinfo(found);
  return Held(s);
}

Socket Accept(Socket listener) { return Held(accept(S(listener), nullptr, nullptr)); }

int Readable(Socket a, Socket b, int ms) {
  // Without b the second entry merely repeats a as a filler: the count of 1 keeps WSAPoll from
  // looking at it, and bit 2 is masked out below.
  WSAPOLLFD fds[2] = {{S(a), POLLRDNORM, 0}, {S(b == kNoSocket ? a : b), POLLRDNORM, 0}};
  if (WSAPoll(fds, b == kNoSocket ? 1 : 2, ms) <= 0) return 0;
  // A closed or failed connection counts as readable, so the caller goes on to Receive and learns
  // of it there.
  const short ready = POLLRDNORM | POLLHUP | POLLERR;
  return ((fds[0].revents & ready) ? 1 : 0) | ((b != kNoSocket && (fds[1].revents & ready)) ? 2 : 0);
}

long Receive(Socket s, char* buf, size_t n) { return recv(S(s), buf, static_cast<int>(n), 0); }

bool SendAll(Socket s, const char* data, size_t n) {
  while (n > 0) {
    // Windows has no SIGPIPE, so no flag is needed: a lost connection shows as SOCKET_ERROR, which
    // is below 0.
    int w = send(S(s), data, static_cast<int>(n), 0);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void Shutdown(Socket s) { shutdown(S(s), SD_BOTH); }
void Close(Socket s) {
  if (s != kNoSocket) closesocket(S(s));
}

}  // namespace helmsor::test::net
