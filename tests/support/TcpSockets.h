// The few TCP calls the test proxy (TcpProxy.cpp) makes, on POSIX sockets
// (TcpSocketsPosix.cpp) or winsock (TcpSocketsWin.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace helmsor::test::net {

using Socket = long long;
inline constexpr Socket kNoSocket = -1;

// A socket listening on a free port of 127.0.0.1, its port in *port;
// throws std::runtime_error with the system's reason.
Socket Listen(int* port);
// A connection to host:port, or kNoSocket.
Socket Connect(const std::string& host, const std::string& port);
// A connection waiting on the listener, or kNoSocket.
Socket Accept(Socket listener);
// What of a and b (b may be kNoSocket) can be read without waiting (data,
// or its end) within ms milliseconds: bit 1 for a, bit 2 for b.
int Readable(Socket a, Socket b, int ms);
// Bytes read, 0 at the end, below 0 on failure.
long Receive(Socket s, char* buf, size_t n);
bool SendAll(Socket s, const char* data, size_t n);
// Ends both directions; the socket stays to be closed.
void Shutdown(Socket s);
void Close(Socket s);

}  // namespace helmsor::test::net
