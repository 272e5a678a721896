// CLIENTS threads ask a web server on 127.0.0.1:PORT for /api/status as fast as it answers, for
// SECONDS; every tenth request of a client is the page's list of the last 50 events instead.
// Prints the number of answers, the failures, and the latency of /api/status (median, 99th
// percentile, largest). Each request is its own connection, as the server keeps none open; the
// client ends it with a reset once the answer is in, so that no port waits in TIME_WAIT.
//   bench_web_load PORT [CLIENTS [SECONDS]]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Sends request and reads the whole answer (its Content-Length); true for a 200.
bool Ask(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    std::string answer;
    char buffer[16384];
    size_t needed = std::string::npos;
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
      if (needed == std::string::npos) {
        const size_t end = answer.find("\r\n\r\n");
        const size_t length = answer.find("Content-Length: ");
        if (end != std::string::npos && length != std::string::npos && length < end) {
          needed = end + 4 + std::strtoul(answer.c_str() + length + 16, nullptr, 10);
        }
      }
      if (answer.size() >= needed) break;
    }
    ok = answer.starts_with("HTTP/1.1 200") && answer.size() >= needed;
  }
  const linger reset{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_web_load PORT [CLIENTS [SECONDS]]\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int clients = argc > 2 ? std::atoi(argv[2]) : 200;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
  const std::string status = "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string events = "GET /api/events?last=50 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  std::vector<std::vector<float>> latencies(static_cast<size_t>(clients));
  std::atomic<uint64_t> answers{0}, failures{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      auto& mine = latencies[static_cast<size_t>(c)];
      for (uint64_t i = 0; Clock::now() < end; ++i) {
        const bool list = i % 10 == 9;
        const auto begin = Clock::now();
        const bool ok = Ask(port, list ? events : status);
        const auto took = std::chrono::duration<float, std::milli>(Clock::now() - begin).count();
        (ok ? answers : failures).fetch_add(1);
        if (!list && ok) mine.push_back(took);
      }
    });
  }
  for (auto& t : threads) t.join();
  std::vector<float> all;
  for (const auto& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
  std::sort(all.begin(), all.end());
  auto at = [&](double q) {
    return all.empty() ? 0.0f : all[std::min(all.size() - 1, static_cast<size_t>(q * all.size()))];
  };
  std::printf(
      "%d clients, %d s: %llu answers (%.0f/s), %llu failed; /api/status latency: median %.2f "
      "ms, p99 %.2f ms, max %.2f ms\n",
      clients, seconds, static_cast<unsigned long long>(answers.load()),
      static_cast<double>(answers.load()) / seconds,
      static_cast<unsigned long long>(failures.load()), at(0.5), at(0.99),
      all.empty() ? 0.0f : all.back());
  return failures.load() == 0 ? 0 : 1;
}
