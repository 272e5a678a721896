/*
 * Puts civetweb in front of a WebSite. Start builds civetweb's options, starts its threads and
 * registers Serve for every path. On those threads Serve has RequestOf copy the request into plain
 * strings, hands them to WebSite::Handle and sends the reply: from its body, or through SendFile
 * when it names a file. Calls to Handle may overlap, as nothing here serialises them. The
 * WebServer owns the civetweb context; the site is only referenced.
 */
#include "web/web_server.h"

#include <civetweb.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "web/byte_range.h"

namespace sky {
namespace {

// Only these parameters are looked up, so a new one read by WebSite must be named here too.
constexpr const char* kQueryNames[] = {"since", "last", "days", "mode", "token"};
// Room for one decoded value and its closing zero: at most 511 characters get through, for the
// token cookie too.
constexpr size_t kMaxQueryValue = 512;

// The server's threads yield to the recorder: a flood of requests slows the page, not the
// recording.
void* LowerPriority(const mg_context*, int) {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  return nullptr;
}

// civetweb's own messages may quote a request, and a request may hold the token: none is kept.
int DropMessage(const mg_connection*, const char*) { return 1; }

WebRequest RequestOf(mg_connection* connection) {
  const mg_request_info* info = mg_get_request_info(connection);
  WebRequest request;
  request.method = info->request_method ? info->request_method : "";
  request.path = info->local_uri_raw ? info->local_uri_raw : "";
  if (const char* query = info->query_string) {
    const size_t length = std::strlen(query);
    std::array<char, kMaxQueryValue> value{};
    for (const char* name : kQueryNames) {
      // A value too long for the buffer is refused by the library, and so left out.
      if (mg_get_var(query, length, name, value.data(), value.size()) >= 0) {
        request.query[name] = value.data();
      }
    }
  }
  if (const char* host = mg_get_header(connection, "Host")) request.host = host;
  if (const char* header = mg_get_header(connection, std::string(kTokenHeader).c_str())) {
    // Each source of a token adds its own entry instead of the first one winning, so an outdated
    // cookie does not hide a good header.
    request.offeredTokens.emplace_back(header);
  }
  if (const char* header = mg_get_header(connection, "Authorization")) {
    const std::string_view text = header;
    if (text.starts_with("Bearer ")) request.offeredTokens.emplace_back(text.substr(7));
  }
  if (const char* cookies = mg_get_header(connection, "Cookie")) {
    std::array<char, kMaxQueryValue> value{};
    if (mg_get_cookie(cookies, std::string(kTokenCookie).c_str(), value.data(), value.size()) >=
        0) {
      request.offeredTokens.emplace_back(value.data());
    }
  }
  return request;
}

// The status comes from the argument, not from reply.status: only SendFile knows whether the file
// gives 200, 206, 404 or 416.
void SendHead(mg_connection* connection, const WebReply& reply, int status,
              const std::vector<std::pair<std::string, std::string>>& more) {
  mg_response_header_start(connection, status);
  for (const auto& [name, value] : reply.headers) {
    mg_response_header_add(connection, name.c_str(), value.c_str(), -1);
  }
  for (const auto& [name, value] : more) {
    mg_response_header_add(connection, name.c_str(), value.c_str(), -1);
  }
  mg_response_header_send(connection);
}

// Closes the descriptor on every way out of SendFile. A failed open does not throw: fd() is then
// negative and the caller has to test it.
class OpenFile {
 public:
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
  explicit OpenFile(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The server's threads. The site has found the file by an event's name; its bytes are sent here
// so that every form of Range (a suffix too) gets its proper answer.
int SendFile(mg_connection* connection, const WebRequest& request, const WebReply& reply) {
  const OpenFile file(*reply.file);
  struct stat info {};
  // Type and size are asked of the open descriptor, not of the path, so they belong to the file
  // whose bytes follow even if the name has passed to another one.
  if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
    WebReply missing;
    missing.headers = SecurityHeaders();
    SendHead(connection, missing, 404, {{"Content-Length", "0"}});
    return 404;
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  const char* range = mg_get_header(connection, "Range");
  const ByteRangeAnswer chosen =
      ChooseByteRange(range ? std::optional<std::string_view>(range) : std::nullopt, size);
  const std::string total = std::to_string(size);
  if (chosen.kind == ByteRangeAnswer::Kind::kUnsatisfiable) {
    SendHead(connection, reply, 416,
             {{"Content-Range", "bytes */" + total}, {"Content-Length", "0"}});
    return 416;
  }
  const bool part = chosen.kind == ByteRangeAnswer::Kind::kPart;
  const uint64_t first = part ? chosen.first : 0;
  const uint64_t length = part ? chosen.length : size;
  std::vector<std::pair<std::string, std::string>> more = {
      {"Content-Type", reply.contentType},
      {"Accept-Ranges", "bytes"},
      {"Content-Length", std::to_string(length)}};
  if (part) {
    // The last position is inclusive: 50 bytes from 100 of a 1000-byte file give "bytes
    // 100-149/1000". A part must therefore hold at least one byte.
    more.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                           std::to_string(first + length - 1) + "/" + total);
  }
  const int status = part ? 206 : 200;
  SendHead(connection, reply, status, more);
  if (request.method == "HEAD") return status;
  std::vector<char> buffer(64 * 1024);
  uint64_t offset = first;
  uint64_t left = length;
  while (left > 0) {
    const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
    // pread may return less than wanted, so offset and left move by what was read, not by what was
    // asked.
    const ssize_t got = ::pread(file.fd(), buffer.data(), want, static_cast<off_t>(offset));
    // A file cut short while it is sent ends the answer early; the client sees fewer bytes than
    // announced, never other bytes.
    if (got <= 0) break;
    if (mg_write(connection, buffer.data(), static_cast<size_t>(got)) <= 0) break;
    offset += static_cast<uint64_t>(got);
    left -= static_cast<uint64_t>(got);
  }
  return status;
}

}  // namespace

std::unique_ptr<WebServer> WebServer::Start(WebSite& site, const ListenAddress& address,
                                            const WebServerLimits& limits, std::string* error) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mg_init_library(0); });

  std::string securityLines;
  for (const auto& [name, value] : SecurityHeaders()) {
    // Joined without a closing line break, as one option value. civetweb puts these lines into
    // errors it writes itself, which do not pass through Handle.
    if (!securityLines.empty()) securityLines += "\r\n";
    securityLines += name + ": " + value;
  }
  const std::string ports = address.Text();
  const std::string threads = std::to_string(limits.threads);
  const std::string queue = std::to_string(limits.queuedConnections);
  const std::string backlog = std::to_string(limits.listenBacklog);
  const std::string requestBytes = std::to_string(limits.requestBytes);
  const std::string timeout = std::to_string(limits.requestTimeoutMs);
  // Names and values in turn, closed by a null pointer. The c_str() pointers need the strings
  // above alive until mg_start2 has returned.
  const char* options[] = {"listening_ports",
                           ports.c_str(),
                           "num_threads",
                           threads.c_str(),
                           "connection_queue",
                           queue.c_str(),
                           "listen_backlog",
                           queue.c_str(),
                           "max_request_size",
                           requestBytes.c_str(),
                           "request_timeout_ms",
                           timeout.c_str(),
                           "enable_keep_alive",
                           "no",
                           "enable_directory_listing",
                           "no",
                           "decode_url",
                           "no",
                           "allow_sendfile_call",
                           "no",
                           "additional_header",
                           securityLines.c_str(),
                           nullptr};

  mg_callbacks callbacks{};
  callbacks.init_thread = LowerPriority;
  callbacks.log_message = DropMessage;
  // Made before the context because its address goes to civetweb as user data; the private
  // constructor rules out make_unique.
  std::unique_ptr<WebServer> server(new WebServer(site));
  mg_init_data init{&callbacks, server.get(), options};
  std::array<char, 256> text{};
  unsigned code = 0;
  mg_error_data failure{&code, text.data(), text.size()};
  server->context_ = mg_start2(&init, &failure);
  if (!server->context_) {
    if (error) *error = "the web server cannot listen on " + ports + ": " + text.data();
    return nullptr;
  }
  mg_set_request_handler(server->context_, "/", &WebServer::Serve, server.get());
  std::array<mg_server_port, 4> listening{};
  // Asked back from civetweb, since listening on port 0 lets the system choose; only the first
  // port is kept.
  if (mg_get_server_ports(server->context_, static_cast<int>(listening.size()), listening.data()) >
      0) {
    server->port_ = listening[0].port;
  }
  return server;
}

WebServer::~WebServer() {
  // mg_stop returns after the server's threads have ended, so no Serve is left with a pointer to
  // this object. The context is null when Start failed.
  if (context_) mg_stop(context_);
}

// A result other than zero tells civetweb that the request is dealt with; zero would make it look
// for an answer of its own.
int WebServer::Serve(mg_connection* connection, void* data) {
  auto* server = static_cast<WebServer*>(data);
  const WebRequest request = RequestOf(connection);
  const WebReply reply = server->site_.Handle(request);
  if (reply.file) return SendFile(connection, request, reply);
  mg_response_header_start(connection, reply.status);
  for (const auto& [name, value] : reply.headers) {
    mg_response_header_add(connection, name.c_str(), value.c_str(), -1);
  }
  if (!reply.contentType.empty()) {
    mg_response_header_add(connection, "Content-Type", reply.contentType.c_str(), -1);
  }
  mg_response_header_add(connection, "Content-Length", std::to_string(reply.body.size()).c_str(),
                         -1);
  mg_response_header_send(connection);
  if (request.method != "HEAD" && !reply.body.empty()) {
    mg_write(connection, reply.body.data(), reply.body.size());
  }
  return reply.status;
}

}  // namespace sky
