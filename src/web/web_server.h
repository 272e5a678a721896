// The HTTP side of the web page: civetweb, listening on one address, with a fixed number of
// threads of lowered priority, bounded requests, a deadline for every request and no files of
// its own (no document root, no listings). Every request goes to the WebSite.
#pragma once

#include <memory>
#include <string>

#include "web/listen_address.h"
#include "web/web_site.h"

struct mg_context;
struct mg_connection;

namespace sky {

struct WebServerLimits {
  int threads = 8;              // requests served at once
  int queuedConnections = 64;   // accepted connections that wait for a thread
  int listenBacklog = 256;      // connections the system holds before they are accepted
  int requestBytes = 8192;      // request line and headers together
  int requestTimeoutMs = 5000;  // to receive a whole request, and for each write
};

class WebServer {
 public:
  // The thread that starts recording. The site must outlive the server. Null with the reason
  // in error when the address cannot be served (in use, not this machine's, ...).
  static std::unique_ptr<WebServer> Start(WebSite& site, const ListenAddress& address,
                                          const WebServerLimits& limits, std::string* error);
  // Waits for the requests under way to end.
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  int Port() const { return port_; }

 private:
  explicit WebServer(WebSite& site) : site_(site) {}
  static int Serve(mg_connection* connection, void* server);

  WebSite& site_;
  mg_context* context_ = nullptr;
  int port_ = 0;
};

}  // namespace sky
