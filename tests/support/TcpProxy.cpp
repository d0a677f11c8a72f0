/*
 * Relays TCP connections to a target server and breaks them when a chosen text passes from client
 * to server. One acceptor thread makes a Link for each connection it relays and starts a pump
 * thread that copies bytes both ways. The pump that sees the trigger calls CutAll, which closes or
 * freezes the links of all connections, not just its own. mutex_ guards the links, threads,
 * trigger and hook.
 */
#include "support/TcpProxy.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "support/TcpSockets.h"

namespace helmsor::test {

struct TcpProxy::Link {
  net::Socket client = net::kNoSocket, server = net::kNoSocket;
  std::atomic<bool> frozen{false}, closed{false};
  // Closes both ends once; the pump thread sees it at its next poll.
  void Close() {
    // Sockets are only shut down here; the destructor closes them after the pumps are joined, so
    // no pump is left using a closed descriptor.
    if (closed.exchange(true)) return;
    net::Shutdown(client);
    net::Shutdown(server);
  }
};

TcpProxy::TcpProxy(const std::string& host, const std::string& port) : host_(host), targetPort_(port) {
  listener_ = net::Listen(&port_);
  acceptor_ = std::thread([this] { Accept(); });
}

TcpProxy::~TcpProxy() {
  stop_ = true;
  // Joined first, so links_ and threads_ can no longer grow while they are walked below.
  acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& l : links_) l->Close();
  }
  for (auto& t : threads_) t.join();
  for (auto& l : links_) {
    net::Close(l->client);
    net::Close(l->server);
  }
  net::Close(listener_);
}

// Counts received chunks that contain text, not occurrences: with nth 2 the first match leaves 1
// and the second cuts. If after is given, counting starts with the chunk that contains it.
void TcpProxy::CutAt(const std::string& text, int nth, Cut how, const std::string& after) {
  std::lock_guard<std::mutex> lock(mutex_);
  trigger_ = text;
  after_ = after;
  triggerLeft_ = nth;
  how_ = how;
}

void TcpProxy::BeforeReconnecting(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  beforeReconnecting_ = std::move(hook);
}

std::string TcpProxy::HookFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return hookFailure_;
}

void TcpProxy::RunHookAfterCut() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cuts_ == 0) return;
    // Swapped out, so the hook runs once, and called without the lock, so it may itself use
    // methods that take mutex_.
    hook.swap(beforeReconnecting_);
  }
  if (!hook) return;
  try {
    hook();
  } catch (const std::exception& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    hookFailure_ = e.what();
  }
}

void TcpProxy::RefuseNew(bool refuse) { refuse_ = refuse; }
void TcpProxy::HoldNew(bool hold) { hold_ = hold; }

void TcpProxy::Accept() {
  // Asked every 50 ms, so the destructor's stop is seen without closing
  // the socket under a waiting accept.
  while (!stop_) {
    if (!net::Readable(listener_, net::kNoSocket, 50)) continue;
    net::Socket client = net::Accept(listener_);
    if (client == net::kNoSocket) continue;
    if (refuse_) {
      net::Close(client);
      continue;
    }
    // Runs before the server is contacted, so the hook has finished when the reconnecting client's
    // link is made.
    RunHookAfterCut();
    auto link = std::make_shared<Link>();
    link->client = client;
    link->frozen = hold_.load();
    link->server = net::Connect(host_, targetPort_);
    if (link->server == net::kNoSocket) {
      net::Close(client);
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    links_.push_back(link);
    threads_.emplace_back([this, link] { Pump(link); });
  }
}

void TcpProxy::CutAll() {
  // Called with mutex_ held.
  ++cuts_;
  // Set before the links are broken, so a client that reconnects at once already meets the new
  // state.
  if (refuseAfterCut_) refuse_ = true;
  if (holdAfterCut_) hold_ = true;
  for (auto& l : links_) {
    if (how_ == Cut::Freeze)
      l->frozen = true;
    else
      l->Close();
  }
}

void TcpProxy::Pump(std::shared_ptr<Link> link) {
  char buf[65536];
  while (!stop_ && !link->closed) {
    if (link->frozen) {
      // A frozen server relays nothing; the client waits for an answer.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    int ready = net::Readable(link->client, link->server, 50);
    for (int i = 0; i < 2; ++i) {
      // Bit 0 stands for the client and bit 1 for the server; 3 means both have data.
      if (!(ready & (1 << i))) continue;
      long n = net::Receive(i == 0 ? link->client : link->server, buf, sizeof buf);
      if (n <= 0) {
        link->Close();
        return;
      }
      net::Socket to = i == 0 ? link->server : link->client;
      bool cut = false;
      if (i == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string message(buf, static_cast<size_t>(n));
        // Cleared before the trigger test, so one chunk can satisfy both.
        if (!after_.empty() && message.find(after_) != std::string::npos) after_.clear();
        if (after_.empty() && triggerLeft_ > 0 && message.find(trigger_) != std::string::npos && --triggerLeft_ == 0)
          cut = true;
      }
      // The server never gets this message. In the other modes it is forwarded first and the cut
      // follows.
      if (cut && how_ == Cut::BeforeForwarding) {
        std::lock_guard<std::mutex> lock(mutex_);
        CutAll();
        return;
      }
      if (!net::SendAll(to, buf, static_cast<size_t>(n))) {
        link->Close();
        return;
      }
      if (cut) {
        std::lock_guard<std::mutex> lock(mutex_);
        CutAll();
        // Skips the server's pending data, so an answer already waiting is not relayed after the
        // cut.
        break;
      }
    }
  }
}

}  // namespace helmsor::test
