// The web server on a real socket: files only by the table's names whatever the request's
// encoding, ranges of the audio files, the security headers, and clients that send too much,
// too little or too slowly cut off while the others are served.
#include "web/web_server.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/files.h"
#include "web/http_client.h"
#include "web/web_fixture.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Exchange;
using test::Get;

// Runs a real WebServer over the site of the in-process fixture and talks to it through sockets,
// so the tests see status lines, headers and bytes as a client does. The fixture builds table,
// feed and site first, then the server starts on them, and each test asks for its port. Events are
// added while the server runs and show up in later answers. Some tests compare a socket's answer
// with the site's own or with the file on disk; others send refused, oversized or unfinished
// requests and then ask an ordinary one to show that the server still answers.
struct ServedFixture : test::WebFixture {
  explicit ServedFixture(std::optional<std::string> token = std::nullopt,
                         WebServerLimits limits = {}, std::string host = "127.0.0.1")
      : WebFixture(std::move(token)), host(std::move(host)) {
    ListenAddress address;
    // The parameter of the same name hides the member and has been moved from by now, so only
    // this->host still holds the address.
    address.host = this->host;
    std::string error;
    // The server takes the site by reference. The base class has built it by this point, and it
    // has to outlive the server.
    server = WebServer::Start(*site, address, limits, &error);
    // A constructor cannot use ASSERT, which returns from the function. The failure is recorded
    // here, and each test stops itself with ASSERT_TRUE(f.server) before it uses the port.
    if (!server) ADD_FAILURE() << error;
  }
  int Port() const { return server ? server->Port() : 0; }

  std::string host;
  // Declared last in the derived struct, so it is destroyed first, while the site, the feed and
  // the log in the base class still exist.
  std::unique_ptr<WebServer> server;
};

TEST(WebServer, ServesThePageTheApiAndTheirHeaders) {
  ServedFixture f;
  ASSERT_TRUE(f.server);
  // Added after the server has started: the snapshot service asks the feed at the time of a
  // request, so the new row is expected in the answers.
  f.AddEvent("25_12_2026_9-1_0");
  for (const char* target : {"/", "/page.js", "/page.css", "/api/status", "/api/events",
                             "/api/hours?days=1", "/audio/25_12_2026_9-1_0.wav",
                             "/picture/25_12_2026_9-1_0.png?mode=spectrogram", "/nothing"}) {
    const auto answer = Get(f.host, f.Port(), target);
    // The unknown path is in the list because its 404 must carry the same security headers as the
    // pages that exist.
    EXPECT_EQ(answer.status, std::string_view(target) == "/nothing" ? 404 : 200) << target;
    EXPECT_TRUE(answer.Has("X-Content-Type-Options: nosniff")) << target << answer.head;
    EXPECT_TRUE(answer.Has("Content-Security-Policy: default-src 'none'; script-src 'self';"))
        << target << answer.head;
  }
  // The unqualified Get goes through the socket, while f.Get calls the site directly. Equal bodies
  // mean the server passes the site's answer on unchanged.
  EXPECT_EQ(Get(f.host, f.Port(), "/api/events").body, f.Get("/api/events").body);
  // The one event is the newest, so nothing follows it and the answer is an empty array. A name
  // the table does not have is a 404 instead, which lets a client tell the two apart.
  EXPECT_EQ(Get(f.host, f.Port(), "/api/events?since=25_12_2026_9-1_0").body, "[]");
  EXPECT_EQ(Get(f.host, f.Port(), "/api/events?since=nobody").status, 404);
  const std::string wav =
      test::ReadFileBytes(f.log.Identity().AudioFolder / "25_12_2026_9-1_0.wav");
  // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents of the WAV
  // file.
  EXPECT_TRUE(Get(f.host, f.Port(), "/audio/25_12_2026_9-1_0.wav").body == wav);
  const auto head =
      Exchange(f.host, f.Port(), "HEAD /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  // The body has the two bytes that Content-Length announces, so the request is well formed and
  // the 405 is for its method.
  EXPECT_EQ(Exchange(f.host, f.Port(),
                     "POST /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Length: 2\r\n\r\nab")
                .status,
            405);
  // A name of someone else's that was made to resolve to the loopback.
  EXPECT_EQ(Exchange(f.host, f.Port(), "GET /api/status HTTP/1.1\r\nHost: rebound.example\r\n\r\n")
                .status,
            421);
}

TEST(WebServer, AnswersRangesOfAnAudioFile) {
  ServedFixture f;
  ASSERT_TRUE(f.server);
  f.AddEvent("25_12_2026_9-1_0");
  const std::string wav =
      test::ReadFileBytes(f.log.Identity().AudioFolder / "25_12_2026_9-1_0.wav");
  // Both ends of a range are inclusive: 44-1043 is 1043 - 44 + 1 = 1000 bytes, the same as
  // substr(44, 1000) below.
  const auto part =
      Get(f.host, f.Port(), "/audio/25_12_2026_9-1_0.wav", "Range: bytes=44-1043\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_TRUE(part.Has("Content-Range: bytes 44-1043/" + std::to_string(wav.size()))) << part.head;
  EXPECT_TRUE(part.body == wav.substr(44, 1000));
  // What a browser asks for when it seeks: from a byte to the end.
  const auto rest = Get(f.host, f.Port(), "/audio/25_12_2026_9-1_0.wav", "Range: bytes=5000-\r\n");
  EXPECT_EQ(rest.status, 206);
  EXPECT_EQ(rest.body.size(), wav.size() - 5000);
  EXPECT_TRUE(rest.body == wav.substr(5000));
  // An answer to a request without a range also says that ranges are accepted, which is how a
  // player learns that it may seek.
  EXPECT_TRUE(Get(f.host, f.Port(), "/audio/25_12_2026_9-1_0.wav").Has("Accept-Ranges: bytes"));
}

// The forms a player may send, each answered with its bytes and the headers that say which.
TEST(WebServer, AnswersEachFormOfRange) {
  ServedFixture f;
  ASSERT_TRUE(f.server);
  f.AddEvent("25_12_2026_9-1_0");
  const std::string wav =
      test::ReadFileBytes(f.log.Identity().AudioFolder / "25_12_2026_9-1_0.wav");
  const size_t size = wav.size();
  // The cases subtract from the unsigned size and use fixed offsets near the start, so a short
  // file would make the expected values wrap around or overlap.
  ASSERT_GT(size, 2000u);
  const std::string total = "/" + std::to_string(size);
  // For a file of 5000 bytes, bytes=-100 means the last hundred: first 4900, length 100,
  // Content-Range "bytes 4900-4999/5000". A suffix longer than the file is cut to the whole file
  // but stays a 206. An empty suffix, or a start at the size itself, is a 416. Several ranges, or
  // a range whose end precedes its start, are ignored and the whole file comes with 200.
  struct Case {
    std::string range;
    int status;
    // For a 416 both are zero, so the expected body is empty and Content-Length is 0.
    size_t first, length;      // of the bytes sent
    std::string contentRange;  // empty: none
  } cases[] = {
      {"bytes=-100", 206, size - 100, 100,
       "bytes " + std::to_string(size - 100) + "-" + std::to_string(size - 1) + total},
      {"bytes=-1", 206, size - 1, 1,
       "bytes " + std::to_string(size - 1) + "-" + std::to_string(size - 1) + total},
      {"bytes=-" + std::to_string(size + 7), 206, 0, size,
       "bytes 0-" + std::to_string(size - 1) + total},
      {"bytes=10-19", 206, 10, 10, "bytes 10-19" + total},
      {"bytes=-0", 416, 0, 0, "bytes *" + total},
      {"bytes=" + std::to_string(size) + "-", 416, 0, 0, "bytes *" + total},
      {"bytes=0-1,5-9", 200, 0, size, ""},
      {"bytes=9-2", 200, 0, size, ""},
  };
  for (const Case& c : cases) {
    const auto answer =
        Get(f.host, f.Port(), "/audio/25_12_2026_9-1_0.wav", "Range: " + c.range + "\r\n");
    EXPECT_EQ(answer.status, c.status) << c.range << "\n" << answer.head;
    EXPECT_TRUE(answer.body == wav.substr(c.first, c.length))
        << c.range << ": " << answer.body.size() << " bytes";
    EXPECT_TRUE(answer.Has("Content-Length: " + std::to_string(c.length))) << answer.head;
    if (c.contentRange.empty()) {
      // An answer with the whole file must not name a range, or a client could take it for a part.
      EXPECT_FALSE(answer.Has("Content-Range:")) << c.range << "\n" << answer.head;
    } else {
      EXPECT_TRUE(answer.Has("Content-Range: " + c.contentRange)) << c.range << "\n" << answer.head;
    }
    EXPECT_TRUE(answer.Has("X-Content-Type-Options: nosniff")) << c.range << answer.head;
  }
  const auto head = Exchange(f.host, f.Port(),
                             "HEAD /audio/25_12_2026_9-1_0.wav HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Range: bytes=-100\r\n\r\n");
  // HEAD with a range gets the status and length that GET would get, here 206 and 100, but no
  // body.
  EXPECT_EQ(head.status, 206);
  EXPECT_TRUE(head.Has("Content-Length: 100")) << head.head;
  EXPECT_EQ(head.body, "");
}

// The table of paths that try to leave the audio folder, each as sent, percent-encoded and
// encoded twice: none is served, and nothing of the file outside comes back.
TEST(WebServer, PathsFromTheRequestAreNeverFollowed) {
  ServedFixture f;
  ASSERT_TRUE(f.server);
  f.AddEvent("25_12_2026_9-1_0");
  const fs::path audio = f.log.Identity().AudioFolder;
  // Lies outside the audio folder, with contents that are easy to recognise if they turn up in an
  // answer.
  test::WriteFileBytes(f.folder.path() / "secret.wav", "RIFF-secret-bytes");
  fs::create_symlink(f.folder.path() / "secret.wav", audio / "25_12_2026_9-4_0.wav");
  // The row is listed and marked as saved, so the table alone would allow this name. The 404 has
  // to come from its file being a symbolic link.
  f.log.Table().AppendEventRow("25_12_2026_9-4_0", " 1.00", std::string(kFileSavedMark));
  // Without the extension, since the cases append ".wav". They also drop its leading slash with
  // substr(1) where %2F takes that place.
  const std::string absolute = (f.folder.path() / "secret").string();
  // The server may decode a path once. "%252e" then becomes the plain text "%2e", and only a
  // second decoding would turn it into a dot, which the third column would reveal.
  struct Case {
    std::string plain, encoded, twice;
  } cases[] = {
      {"/audio/../secret.wav", "/audio/%2e%2e%2fsecret.wav", "/audio/%252e%252e%252fsecret.wav"},
      {"/audio/../../../../../../etc/passwd", "/audio/..%2F..%2F..%2F..%2Fetc%2Fpasswd",
       "/audio/..%252F..%252F..%252Fetc%252Fpasswd"},
      {"/audio/" + absolute + ".wav", "/audio/%2F" + absolute.substr(1) + ".wav",
       "/audio/%252F" + absolute.substr(1) + ".wav"},
      {"/audio/25_12_2026_9-4_0.wav", "/audio/25_12_2026_9-4_0%2Ewav",
       "/audio/25_12_2026_9-4_0%252Ewav"},
      {"/audio/./../secret.wav", "/audio/%2E/%2E%2E/secret.wav",
       "/audio/%252E/%252E%252E/secret.wav"},
      {"/audio/..\\secret.wav", "/audio/..%5Csecret.wav", "/audio/..%255Csecret.wav"},
      {"/picture/../secret.png", "/picture/%2e%2e%2fsecret.png",
       "/picture/%252e%252e%252fsecret.png"},
      {"/audio/", "/audio%2F", "/audio%252F"},
      {"/../secret.wav", "/%2e%2e/secret.wav", "/%252e%252e/secret.wav"},
      {"/audio/25_12_2026_9-1_0.wav/../../secret.wav", "/audio/25_12_2026_9-1_0.wav%00.png",
       "/audio/25_12_2026_9-1_0.wav%2500.png"},
  };
  for (const Case& c : cases) {
    for (const std::string& target : {c.plain, c.encoded, c.twice}) {
      const auto answer = Get(f.host, f.Port(), target);
      EXPECT_EQ(answer.status, 404) << target;
      EXPECT_EQ(answer.body.find("secret-bytes"), std::string::npos) << target;
      // The passwd file has a line that starts with "root:", so this looks for its contents as the
      // check above does for the secret file.
      EXPECT_EQ(answer.body.find("root:"), std::string::npos) << target;
    }
  }
  // A NUL byte in the request line itself.
  const auto nul = Exchange(f.host, f.Port(),
                            std::string("GET /audio/25_12_2026_9-1_0.wav\0/../../secret.wav "
                                        "HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                        72));
  EXPECT_NE(nul.status, 200);
  EXPECT_EQ(nul.body.find("secret-bytes"), std::string::npos);
  // The listed file is still served after all the refusals, so the 404s above are not the answer
  // to every audio path.
  EXPECT_EQ(Get(f.host, f.Port(), "/audio/25_12_2026_9-1_0.wav").status, 200);
}

TEST(WebServer, OversizedRequestsAreRefusedAndTheServerGoesOn) {
  ServedFixture f;
  ASSERT_TRUE(f.server);
  // Three ways to be too big: a long request line, one long header value, and many small headers.
  // The last adds up to 20890 bytes of headers, though no single line is longer than 11.
  const std::string cases[] = {
      "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n",
      [] {
        std::string many = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < 2000; ++i) many += "X-" + std::to_string(i) + ": v\r\n";
        return many + "\r\n";
      }(),
  };
  for (const std::string& request : cases) {
    const auto answer = Exchange(f.host, f.Port(), request);
    // The test accepts any status but 200 and prints only the start of the request, not its 20000
    // characters.
    EXPECT_NE(answer.status, 200) << request.substr(0, 40);
    // Asked after each case on a new request, so a server that stopped answering would be tied to
    // the case that caused it.
    EXPECT_EQ(Get(f.host, f.Port(), "/api/status").status, 200);
  }
}

TEST(WebServer, SlowClientsAreCutOff) {
  WebServerLimits limits;
  // The limit has to cover the whole request. The second client sends a line about every 200 ms,
  // so a limit on the silence between two reads would not cut it off.
  limits.requestTimeoutMs = 1000;
  ServedFixture f(std::nullopt, limits);
  ASSERT_TRUE(f.server);
  // One that sends nothing at all, and one that sends a header line now and then, never ending
  // its request: each connection is closed, though the second kept sending.
  test::HttpConnection silent(f.host, f.Port());
  ASSERT_TRUE(silent.Connected());
  test::HttpConnection dribbling(f.host, f.Port());
  ASSERT_TRUE(dribbling.Connected());
  ASSERT_TRUE(dribbling.Send("GET / HTTP/1.1\r\n"));
  bool cutOff = false;
  // At most 200 rounds of 200 ms, about 40 seconds, so the loop ends even if the server keeps the
  // connection open. A failed send ends it sooner; the first send after the close may still
  // succeed, as TCP reports the reset later.
  for (int i = 0; i < 200 && !cutOff; ++i) {
    std::this_thread::sleep_for(200ms);
    cutOff = !dribbling.Send("X-" + std::to_string(i) + ": v\r\n");
  }
  // The server closed its side: what it sent (an error, or nothing) ends.
  EXPECT_TRUE(dribbling.ReadToClose(30s).has_value());
  EXPECT_TRUE(silent.ReadToClose(30s).has_value());
  EXPECT_EQ(Get(f.host, f.Port(), "/api/status").status, 200);
}

TEST(WebServer, ConnectionsBeyondItsThreadsWaitAndAreServed) {
  WebServerLimits limits;
  // Two threads and two queue places make room for four connections, so the six idle ones below
  // are more than the server can hold at once.
  limits.threads = 2;
  limits.queuedConnections = 2;
  limits.requestTimeoutMs = 1000;
  ServedFixture f(std::nullopt, limits);
  ASSERT_TRUE(f.server);
  // Idle connections hold the threads and the queue; they are let go at the deadline, and a
  // request behind them is answered.
  std::vector<std::unique_ptr<test::HttpConnection>> idle;
  for (int i = 0; i < 6; ++i) {
    idle.push_back(std::make_unique<test::HttpConnection>(f.host, f.Port()));
  }
  EXPECT_EQ(Get(f.host, f.Port(), "/api/status").status, 200);
}

TEST(WebServer, ATokenIsAskedOnAnAddressOthersMayReach) {
  const std::string token = "0123456789abcdef-station";
  ServedFixture f(token, {}, "127.0.0.2");
  ASSERT_TRUE(f.server);
  EXPECT_EQ(Get(f.host, f.Port(), "/api/status").status, 401);
  EXPECT_EQ(Get(f.host, f.Port(), "/api/status", "X-Skyecholog-Token: wrong\r\n").status, 401);
  EXPECT_EQ(Get(f.host, f.Port(), "/api/status", "X-Skyecholog-Token: " + token + "\r\n").status,
            200);
  EXPECT_EQ(Get(f.host, f.Port(), "/api/status", "Authorization: Bearer " + token + "\r\n").status,
            200);
  // A link that carries the token is answered with a redirect and a cookie, so that later requests
  // can offer the token without it being in the address.
  const auto link = Get(f.host, f.Port(), "/?token=" + token);
  EXPECT_EQ(link.status, 303);
  EXPECT_TRUE(link.Has("Set-Cookie: skyecholog_token=" + token + ";")) << link.head;
  // The token's cookie has to be found behind another one in the same header.
  EXPECT_EQ(Get(f.host, f.Port(), "/", "Cookie: a=b; skyecholog_token=" + token + "\r\n").status,
            200);
  // The whole value must match: a cookie that merely ends in the token is refused.
  EXPECT_EQ(Get(f.host, f.Port(), "/", "Cookie: skyecholog_token=x" + token + "\r\n").status, 401);
}

}  // namespace
}  // namespace sky
