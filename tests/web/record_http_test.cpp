// `record --http` as a user starts it: refused without a token on an address others may reach,
// serving the recording's table with it, and leaving nothing behind when it cannot listen.
#include <gtest/gtest.h>

#include <thread>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "web/http_client.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

TEST(RecordHttp, RefusesAnOpenAddressWithoutAToken) {
  test::TempFolder dir("sky_http_refuse");
  struct Case {
    const char* options;
    const char* message;
  } cases[] = {
      {"--http 127.0.0.2:0", "needs --http-token FILE"},
      {"--http 0.0.0.0:8080", "needs --http-token FILE"},
      {"--http-token t", "--http-token needs --http"},
      {"--http localhost:80", "IPv4 address"},
      {"--http 70000", "port 0..65535"},
  };
  for (const Case& c : cases) {
    const auto r = RunCli(dir.path(), "record --input - --table t.evt " + std::string(c.options));
    EXPECT_EQ(r.status, 2) << c.options;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << ": " << r.err;
  }
  test::WriteFileBytes(dir.path() / "short", "tooshort\n");
  const auto r = RunCli(dir.path(),
                        "record --input - --table t.evt --http 127.0.0.2:0 "
                        "--http-token short");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("at least 16"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "t")) << "the new table's folder was left";
  EXPECT_FALSE(fs::exists(dir.path() / "t.evt"));
}

TEST(RecordHttp, WithATokenServesTheRecordingOnAnotherAddress) {
  test::TempFolder dir("sky_http_token");
  const std::string token = "station-token-0123456789";
  test::WriteFileBytes(dir.path() / "token", token + "\n");
  int in[2], err[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  test::ChildProcess recorder(
      "/bin/sh",
      {"-c", "exec '" SKYECHOLOG_CLI "' record --input - --table t.evt --rate 11025 "
             "--http 127.0.0.2:0 --http-token token"},
      dir.path(), {in[0], test::kNullStream, err[1], {}});
  ::close(in[0]);
  ::close(err[1]);
  ASSERT_TRUE(recorder.Started());
  std::string messages;
  int port = 0;
  for (char c; port == 0 && ::read(err[0], &c, 1) == 1;) {
    messages += c;
    const size_t at = messages.find("http://127.0.0.2:");
    if (c == '\n' && at != std::string::npos) port = std::stoi(messages.substr(at + 17));
  }
  ASSERT_GT(port, 0) << messages;
  EXPECT_EQ(messages.find(token), std::string::npos) << "the token was written out";
  EXPECT_EQ(test::Get("127.0.0.2", port, "/api/status").status, 401);
  const auto admitted =
      test::Get("127.0.0.2", port, "/api/status", "X-Skyecholog-Token: " + token + "\r\n");
  EXPECT_EQ(admitted.status, 200);
  EXPECT_NE(admitted.body.find("\"table\":\"t.evt\""), std::string::npos) << admitted.body;
  ::close(in[1]);
  EXPECT_EQ(recorder.Wait(), 0);
  for (char buffer[4096]; ::read(err[0], buffer, sizeof buffer) > 0;) messages += buffer;
  EXPECT_EQ(messages.find(token), std::string::npos) << "the token was written out";
  ::close(err[0]);
}

TEST(RecordHttp, APortInUseStopsTheRecordingBeforeItBegins) {
  test::TempFolder dir("sky_http_busy");
  // A listening socket of the test's own holds the port.
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  const auto r =
      RunCli(dir.path(), "record --input - --table t.evt --http " + std::to_string(port));
  ::close(holder);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "t"));
}

}  // namespace
}  // namespace sky
