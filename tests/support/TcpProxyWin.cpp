// The TCP proxy is POSIX sockets for now: on Windows it cannot be made, and
// the tests that use it are listed as not run there (tests/WindowsTests.cmake).
#include <stdexcept>

#include "support/TcpProxy.h"

namespace helmsor::test {

TcpProxy::TcpProxy(const std::string&, const std::string&) {
  throw std::runtime_error("the TCP proxy of the tests is not built for Windows");
}

TcpProxy::~TcpProxy() = default;

void TcpProxy::CutAt(const std::string&, int, Cut, const std::string&) {}
void TcpProxy::RefuseNew(bool) {}
void TcpProxy::HoldNew(bool) {}
void TcpProxy::BeforeReconnecting(std::function<void()>) {}
std::string TcpProxy::HookFailure() { return {}; }

}  // namespace helmsor::test
