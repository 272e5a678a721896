// Plain HTTP over a socket of the test's own, so that a test sends exactly the bytes it means
// (encoded paths, oversized headers, nothing at all) and sees exactly what comes back.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

namespace sky::test {

class HttpConnection {
 public:
  HttpConnection(const std::string& host, int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~HttpConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // False when the server no longer takes bytes.
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Everything until the server closes, or empty when it has not closed within the deadline.
  std::optional<std::string> ReadToClose(std::chrono::milliseconds deadline) {
    std::string all;
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[65536];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return all;
      all.append(buffer, static_cast<size_t>(n));
    }
  }

 private:
  int fd_ = -1;
};

struct HttpAnswer {
  int status = 0;  // 0: the server closed without an answer
  std::string head;
  std::string body;
  bool Has(const std::string& header) const {
    return head.find("\r\n" + header) != std::string::npos;
  }
};

inline HttpAnswer ParseAnswer(const std::string& bytes) {
  HttpAnswer answer;
  const size_t end = bytes.find("\r\n\r\n");
  if (!bytes.starts_with("HTTP/1.") || end == std::string::npos) return answer;
  answer.status = std::stoi(bytes.substr(9, 3));
  answer.head = bytes.substr(0, end + 2);
  answer.body = bytes.substr(end + 4);
  return answer;
}

// One request of raw bytes; the server closes after each answer (no keep-alive).
inline HttpAnswer Exchange(const std::string& host, int port, const std::string& request) {
  HttpConnection connection(host, port);
  if (!connection.Connected() || !connection.Send(request)) return {};
  const auto bytes = connection.ReadToClose(std::chrono::seconds(60));
  return bytes ? ParseAnswer(*bytes) : HttpAnswer{};
}

inline HttpAnswer Get(const std::string& host, int port, const std::string& target,
                      const std::string& headers = "") {
  return Exchange(host, port,
                  "GET " + target + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                      "\r\n" + headers + "\r\n");
}

}  // namespace sky::test
