/*
 * Blocking IPv4 TCP on plain file descriptors, each widened to a Socket, so the system's -1 is
 * kNoSocket as it stands. Listen makes the listener that Accept takes connections from, and
 * Connect makes the outgoing ones. A relay waits in Readable, reads with Receive and passes the
 * bytes on with SendAll. Shutdown ends the traffic but keeps the descriptor, which only Close
 * gives back.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/TcpSockets.h"

namespace helmsor::test::net {

Socket Listen(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0)
    throw std::runtime_error(std::string("proxy cannot listen: ") + std::strerror(errno));
  socklen_t len = sizeof addr;
  // addr left the port at 0, so bind chose a free one; only the system can tell which.
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

Socket Connect(const std::string& host, const std::string& port) {
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return kNoSocket;
  int fd = socket(found->ai_family, found->ai_socktype, 0);
  // Only the first address found is tried.
  if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  return fd;
}

Socket Accept(Socket listener) {
  int fd = accept(static_cast<int>(listener), nullptr, nullptr);
  return fd < 0 ? kNoSocket : fd;
}

int Readable(Socket a, Socket b, int ms) {
  pollfd fds[2] = {{static_cast<int>(a), POLLIN, 0}, {static_cast<int>(b), POLLIN, 0}};
  // A timeout and a failed poll both give 0.
  if (poll(fds, b == kNoSocket ? 1 : 2, ms) <= 0) return 0;
  const short ready = POLLIN | POLLHUP | POLLERR;
  // A hang-up or error counts as readable, so that Receive gets to report it. With data on a and b
  // hung up the result is 3.
  return ((fds[0].revents & ready) ? 1 : 0) | ((b != kNoSocket && (fds[1].revents & ready)) ? 2 : 0);
}

long Receive(Socket s, char* buf, size_t n) { return recv(static_cast<int>(s), buf, n, 0); }

bool SendAll(Socket s, const char* data, size_t n) {
  while (n > 0) {
    // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, writing to a
    // connection the peer closed would raise SIGPIPE and end the process.
    ssize_t w = send(static_cast<int>(s), data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void Shutdown(Socket s) { shutdown(static_cast<int>(s), SHUT_RDWR); }
void Close(Socket s) {
  if (s != kNoSocket) close(static_cast<int>(s));
}

}  // namespace helmsor::test::net
