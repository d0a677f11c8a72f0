#include "support/TcpProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace helmsor::test {

struct TcpProxy::Link {
  int client = -1, server = -1;
  std::atomic<bool> frozen{false}, closed{false};
  // Closes both ends once; the pump thread sees it at its next poll.
  void Close() {
    if (closed.exchange(true)) return;
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
  }
};

namespace {

int ConnectTo(const std::string& host, const std::string& port) {
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = socket(found->ai_family, found->ai_socktype, 0);
  if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  return fd;
}

bool SendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

TcpProxy::TcpProxy(const std::string& host, const std::string& port) : host_(host), targetPort_(port) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 64) != 0)
    throw std::runtime_error(std::string("proxy cannot listen: ") + std::strerror(errno));
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

TcpProxy::~TcpProxy() {
  stop_ = true;
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& l : links_) l->Close();
  }
  for (auto& t : threads_) t.join();
  for (auto& l : links_) {
    close(l->client);
    close(l->server);
  }
  close(listener_);
}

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
  while (!stop_) {
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) {
      if (stop_) return;
      continue;
    }
    if (refuse_) {
      close(client);
      continue;
    }
    RunHookAfterCut();
    auto link = std::make_shared<Link>();
    link->client = client;
    link->frozen = hold_.load();
    link->server = ConnectTo(host_, targetPort_);
    if (link->server < 0) {
      close(client);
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
    pollfd fds[2] = {{link->client, POLLIN, 0}, {link->server, POLLIN, 0}};
    if (link->frozen) {
      // A frozen server relays nothing; the client waits for an answer.
      poll(nullptr, 0, 50);
      continue;
    }
    if (poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
      if (n <= 0) {
        link->Close();
        return;
      }
      int to = i == 0 ? link->server : link->client;
      bool cut = false;
      if (i == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string message(buf, static_cast<size_t>(n));
        if (!after_.empty() && message.find(after_) != std::string::npos) after_.clear();
        if (after_.empty() && triggerLeft_ > 0 && message.find(trigger_) != std::string::npos && --triggerLeft_ == 0)
          cut = true;
      }
      if (cut && how_ == Cut::BeforeForwarding) {
        std::lock_guard<std::mutex> lock(mutex_);
        CutAll();
        return;
      }
      if (!SendAll(to, buf, static_cast<size_t>(n))) {
        link->Close();
        return;
      }
      if (cut) {
        std::lock_guard<std::mutex> lock(mutex_);
        CutAll();
        break;
      }
    }
  }
}

}  // namespace helmsor::test
