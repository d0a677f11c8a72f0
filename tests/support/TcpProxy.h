// A TCP proxy on 127.0.0.1 between the programs under test and a database
// server, for what a network does to a connection: drop it right after the
// client sent a message (a COMMIT that reached the server, whose answer
// never comes back), hold it open without relaying anything (a server that
// froze), or refuse new connections (a server that is gone).
//
// The proxy runs on threads of its own until it is destroyed; its settings
// may change at any time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace helmsor::test {

class TcpProxy {
 public:
  // Listens on a free port of 127.0.0.1 and forwards to host:port.
  TcpProxy(const std::string& host, const std::string& port);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  std::string Port() const { return std::to_string(port_); }

  // What happens at the cut: every connection is closed after the message
  // was forwarded (before the server's answer is relayed), or before it was
  // (the server never sees it), or held open with nothing more relayed.
  enum class Cut { AfterForwarding, BeforeForwarding, Freeze };
  // Cuts at the nth client message (counted over every connection) that
  // holds text; counting begins with the first client message that holds
  // after (at once when it is empty).
  void CutAt(const std::string& text, int nth, Cut how, const std::string& after = "");
  // New connections are closed at once (refuse) or held without relaying
  // (hold: a server that accepts and never answers); false takes them again.
  void RefuseNew(bool refuse);
  void HoldNew(bool hold);
  // What becomes of new connections once the cut happened: as RefuseNew or
  // HoldNew (a server that went away, or froze, for good).
  void AfterCut(bool refuse, bool hold) {
    refuseAfterCut_ = refuse;
    holdAfterCut_ = hold;
  }
  // Runs hook once, on the proxy's thread, when the first connection after a
  // cut arrives and before it is relayed to the server: what another
  // connection does to the database while the client reconnects. The client
  // waits for its login meanwhile. What the hook threw is HookFailure().
  void BeforeReconnecting(std::function<void()> hook);
  std::string HookFailure();
  // How many times the cut happened.
  int Cuts() const { return cuts_; }

 private:
  struct Link;
  void Accept();
  void Pump(std::shared_ptr<Link> link);
  void CutAll();
  void RunHookAfterCut();

  std::string host_, targetPort_;
  long long listener_ = -1;  // a net::Socket (TcpSockets.h)
  int port_ = 0;
  std::atomic<bool> stop_{false}, refuse_{false}, hold_{false}, refuseAfterCut_{false}, holdAfterCut_{false};
  std::mutex mutex_;
  std::string trigger_, after_;
  std::function<void()> beforeReconnecting_;
  std::string hookFailure_;
  int triggerLeft_ = 0;
  Cut how_ = Cut::AfterForwarding;
  std::atomic<int> cuts_{0};
  std::vector<std::shared_ptr<Link>> links_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace helmsor::test
