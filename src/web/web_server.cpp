#include "web/web_server.h"

#include <civetweb.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace sky {
namespace {

constexpr const char* kQueryNames[] = {"since", "last", "days", "mode", "token"};
constexpr size_t kMaxQueryValue = 512;

// The server's threads yield to the recorder: a flood of requests slows the page, not the
// recording.
void* LowerPriority(const mg_context*, int) {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  return nullptr;
}

// civetweb's own messages may quote a request, and a request may hold the token: none is kept.
int DropMessage(const mg_connection*, const char*) { return 1; }

std::string AllHeaders(const WebReply& reply) {
  std::string lines;
  for (const auto& [name, value] : reply.headers) lines += name + ": " + value + "\r\n";
  return lines;
}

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
  if (const char* header = mg_get_header(connection, std::string(kTokenHeader).c_str())) {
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

}  // namespace

std::unique_ptr<WebServer> WebServer::Start(WebSite& site, const ListenAddress& address,
                                            const WebServerLimits& limits, std::string* error) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mg_init_library(0); });

  std::string securityLines;
  for (const auto& [name, value] : SecurityHeaders()) {
    if (!securityLines.empty()) securityLines += "\r\n";
    securityLines += name + ": " + value;
  }
  const std::string ports = address.Text();
  const std::string threads = std::to_string(limits.threads);
  const std::string queue = std::to_string(limits.queuedConnections);
  const std::string backlog = std::to_string(limits.listenBacklog);
  const std::string requestBytes = std::to_string(limits.requestBytes);
  const std::string timeout = std::to_string(limits.requestTimeoutMs);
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
  if (mg_get_server_ports(server->context_, static_cast<int>(listening.size()), listening.data()) >
      0) {
    server->port_ = listening[0].port;
  }
  return server;
}

WebServer::~WebServer() {
  if (context_) mg_stop(context_);
}

int WebServer::Serve(mg_connection* connection, void* data) {
  auto* server = static_cast<WebServer*>(data);
  const WebRequest request = RequestOf(connection);
  const WebReply reply = server->site_.Handle(request);
  if (reply.file) {
    // The library answers Range requests and HEAD; the security headers come with its
    // additional_header setting.
    WebReply headers = reply;
    headers.headers.clear();
    for (const auto& header : reply.headers) {
      bool security = false;
      for (const auto& [name, value] : SecurityHeaders()) security |= header.first == name;
      if (!security) headers.headers.push_back(header);
    }
    const std::string extra = AllHeaders(headers);
    mg_send_mime_file2(connection, reply.file->c_str(), reply.contentType.c_str(),
                       extra.empty() ? nullptr : extra.c_str());
    return 200;
  }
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
