// `record --http` as a user starts it: refused without a token on an address others may reach,
// serving the recording's table with it, and leaving nothing behind when it cannot listen.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sstream>
#include <thread>

#include "support/echo_audio.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "web/http_client.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// The port of the page, from the recorder's line that says where it is.
int PortOfPage(int err, const std::string& host, std::string& messages) {
  const std::string prefix = "http://" + host + ":";
  for (char c; ::read(err, &c, 1) == 1;) {
    messages += c;
    const size_t at = messages.find(prefix);
    if (c == '\n' && at != std::string::npos) return std::stoi(messages.substr(at + prefix.size()));
  }
  return 0;
}

// Receiver noise with three echoes of the carrier and a lightning train.
std::string EchoSamples() {
  test::EchoAudio audio(25, 9);
  audio.Noise().Echo(6.0, 4, 0.1, 10).Echo(14.2, 2, 0.3, -15).Echo(15.2, 6, 0.08, 3);
  for (double t : {20.0, 20.05, 20.2}) audio.Click(t, 40);
  const std::vector<uint8_t> bytes = audio.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The class, SNR and Doppler of each counted event in an echoes file, as the API gives them.
std::map<std::string, std::string> MeasuresInEchoesFile(const fs::path& file) {
  std::map<std::string, std::string> out;
  std::istringstream lines(test::ReadFileBytes(file));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    if (f.size() != 7 || f[0].empty() || f[0] == "name") continue;
    out[f[0]] = "\"class\":\"" + f[5] + "\",\"snr_db\":" + f[3] + ",\"doppler_hz\":" + f[4];
  }
  return out;
}

// The same of each row of /api/events (empty for a row without them).
std::map<std::string, std::string> MeasuresInRows(const std::string& body) {
  std::map<std::string, std::string> out;
  for (size_t at = body.find("{\"n\":"); at != std::string::npos;
       at = body.find("{\"n\":", at + 1)) {
    const std::string row = body.substr(at, body.find('}', at) - at);
    const size_t name = row.find("\"name\":\"") + 8;
    const size_t measures = row.find(",\"class\":");
    out[row.substr(name, row.find('"', name) - name)] =
        measures == std::string::npos ? "" : row.substr(measures + 1);
  }
  return out;
}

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
  const int port = PortOfPage(err[0], "127.0.0.2", messages);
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

// With the tone detector the API's rows have the class, SNR and Doppler of the echoes file:
// those of the events the table had when the recording began from the file beside it, those of
// the events recorded now as they come.
TEST(RecordHttp, ToneDetectorRowsHaveTheirMeasurements) {
  test::TempFolder dir("sky_http_tone");
  const std::string samples = EchoSamples();
  test::WriteFileBytes(dir.path() / "in.raw", samples);
  const std::string options =
      "record --input - --rate 11025 --table t.evt --settings none.ini --detector tone "
      "--tone 1000";
  const auto first =
      RunCli(dir.path(), options + " --start-time 2026-03-04T05:06:00Z", dir.path() / "in.raw");
  ASSERT_EQ(first.status, 0) << first.err;
  const auto before = MeasuresInEchoesFile(dir.path() / "t.echoes.csv");
  ASSERT_EQ(before.size(), 3u) << first.out;

  int in[2], err[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  test::ChildProcess recorder("/bin/sh",
                              {"-c", "exec '" SKYECHOLOG_CLI "' " + options +
                                         " --start-time 2026-03-04T06:00:00Z --http 127.0.0.1:0"},
                              dir.path(), {in[0], test::kNullStream, err[1], {}});
  ::close(in[0]);
  ::close(err[1]);
  ASSERT_TRUE(recorder.Started());
  std::string messages;
  const int port = PortOfPage(err[0], "127.0.0.1", messages);
  ASSERT_GT(port, 0) << messages;
  const auto loaded = test::Get("127.0.0.1", port, "/api/events");
  ASSERT_EQ(loaded.status, 200);
  EXPECT_EQ(MeasuresInRows(loaded.body), before) << loaded.body;

  // The same echoes again, held open after them so the rows are seen while it records.
  const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
  for (size_t sent = 0; sent < samples.size();) {
    const ssize_t n = ::write(in[1], samples.data() + sent, samples.size() - sent);
    ASSERT_GT(n, 0) << "the recorder stopped reading";
    sent += static_cast<size_t>(n);
  }
  std::signal(SIGPIPE, oldHandler);
  std::map<std::string, std::string> live;
  for (int i = 0; i < 600 && live.size() < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    live = MeasuresInRows(test::Get("127.0.0.1", port, "/api/events").body);
  }
  ::close(in[1]);
  EXPECT_EQ(recorder.Wait(), 0);
  ::close(err[0]);
  const auto after = MeasuresInEchoesFile(dir.path() / "t.echoes.csv");
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(live, after);
}

}  // namespace
}  // namespace sky
