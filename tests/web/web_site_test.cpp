// The web page's answers without sockets: the API against the table, the files it hands out
// and the requests it refuses, and the token.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/files.h"
#include "web/access_token.h"
#include "web/listen_address.h"
#include "web/web_fixture.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::WebFixture;

// Asks the site for answers in-process and checks them against the table, the audio folder and
// fixed expected texts. Most tests add events to a fixture, send a request through its Get and
// compare status, body, file or headers; those that need another method or a host build the
// request themselves. The fixture's clock stands at 2026-12-25T10:00:00Z, so counts by hour and
// day, and the last hour listed, follow from the event names. The last tests need no site: they
// check how a token is read and compared, and how a listen address is parsed.
std::string HeaderOf(const WebReply& reply, const std::string& name) {
  for (const auto& [n, v] : reply.headers) {
    // Names are compared exactly, case included, and the first match wins.
    if (n == name) return v;
  }
  // A missing header gives an empty string, so a test that expects a value fails in its
  // comparison.
  return {};
}

TEST(WebSite, StatusCountsTheTableByTheHoursOfItsNames) {
  WebFixture f;
  // The names carry day, month, year, hour and minute without leading zeros. With the clock at
  // 10:00 on the 25th, this row counts only in the total, 9-59 also counts for today, and the two
  // 10-0 rows count for the hour as well: 4, 3 and 2.
  f.AddEvent("24_12_2026_23-59_0");
  f.AddEvent("25_12_2026_9-59_0");
  f.AddEvent("25_12_2026_10-0_0");
  f.AddEvent("25_12_2026_10-0_1", false);
  // The status service reads the fixture's member at each request, so values set here, after the
  // site was built, appear in the answer.
  f.status.level = 7;
  f.status.eventOpen = true;
  f.status.lostSeconds = 2;
  const WebReply reply = f.Get("/api/status");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentType, "application/json");
  // The whole text is compared, so the order of the fields counts too. The last event was added
  // without a file and therefore has "file":false; the start time is 3600 seconds before the
  // fixture's clock.
  EXPECT_EQ(reply.body,
            "{\"events\":4,\"events_this_hour\":2,\"events_today\":3,\"mode\":\"recording\","
            "\"trigger_level\":20,\"level\":7,\"audio_lost_seconds\":2,\"free_bytes\":123456789,"
            "\"last_event\":{\"n\":4,\"name\":\"25_12_2026_10-0_1\",\"start\":\"2026-12-25T10:00:"
            "00Z\",\"duration\":1,\"file\":false},\"started\":\"2026-12-25T09:00:00Z\","
            "\"now\":\"2026-12-25T10:00:00Z\",\"table\":\"noname.evt\"}");
}

TEST(WebSite, EventsAfterANameAreTheTableRowsAfterIt) {
  WebFixture f;
  const std::vector<std::string> names{"25_12_2026_9-1_0", "25_12_2026_9-1_1", "25_12_2026_9-7_0"};
  // The middle row gets no file, so both values of the file field occur.
  for (const auto& n : names) f.AddEvent(n, n != names[1]);
  const WebReply all = f.Get("/api/events");
  ASSERT_EQ(all.status, 200);
  std::string expected = "[";
  // Table rows count from 1, and the same number is the "n" of the answer.
  for (int row = 1; row <= f.log.Table().RowCount(); ++row) {
    if (row > 1) expected += ',';
    const std::string name(f.log.Table().Cell(row, kNameColumn));
    const bool file = f.log.Table().Cell(row, kMarkColumn) == kFileSavedMark;
    // In "25_12_2026_9-1_0" the minute starts at index 13 and ends before the next underscore, at
    // 14, which gives "1". This fits only names with a two-digit day and a one-digit hour, and the
    // "09:0" below needs a one-digit minute.
    const std::string minute = name.substr(13, name.find('_', 13) - 13);
    expected += "{\"n\":" + std::to_string(row) + ",\"name\":\"" + name +
                "\",\"start\":\"2026-12-25T09:0" + minute +
                ":00Z\",\"duration\":1,\"file\":" + (file ? "true" : "false") + "}";
  }
  expected += "]";
  EXPECT_EQ(all.body, expected);
  // Cutting the expected text at the first ",{" drops row 1 and keeps the rest, which is what
  // follows the first name. The rfind below keeps only the last row.
  EXPECT_EQ(f.Get("/api/events", {{"since", names[0]}}).body,
            "[" + expected.substr(expected.find(",{") + 1));
  EXPECT_EQ(f.Get("/api/events", {{"since", names[2]}}).body, "[]");
  EXPECT_EQ(f.Get("/api/events", {{"last", "1"}}).body,
            "[" + expected.substr(expected.rfind(",{") + 1));
  // A properly formed name that is not in the table is a 404, while a count that makes no sense is
  // a 400.
  EXPECT_EQ(f.Get("/api/events", {{"since", "1_1_2026_0-0_0"}}).status, 404);
  EXPECT_EQ(f.Get("/api/events", {{"last", "-1"}}).status, 400);
}

// With the tone detector a row also has its class, SNR and Doppler, to a tenth as the echoes
// file has them; a row without a measurement has none of the three.
TEST(WebSite, RowsHaveTheirMeasurementsWhereKnown) {
  WebFixture f;
  // The measurement arrives before its row, so the feed has to keep it by name until the row is
  // there. 12.349 is written as 12.3, and -0.04 as -0.0 with its sign kept.
  f.feed->Measured("25_12_2026_9-1_0", {"underdense", 12.349, -0.04});
  f.AddEvent("25_12_2026_9-1_0", false);
  f.AddEvent("25_12_2026_9-2_0", false);
  // A whole number still gets its decimal, 31.0. 17.25 lies exactly between two tenths and goes to
  // the even one, 17.2.
  f.feed->Measured("25_12_2026_9-3_0", {"overdense", 31, 17.25});
  f.AddEvent("25_12_2026_9-3_0", false);
  EXPECT_EQ(f.Get("/api/events").body,
            "[{\"n\":1,\"name\":\"25_12_2026_9-1_0\",\"start\":\"2026-12-25T09:01:00Z\","
            "\"duration\":1,\"file\":false,\"class\":\"underdense\",\"snr_db\":12.3,"
            "\"doppler_hz\":-0.0},"
            "{\"n\":2,\"name\":\"25_12_2026_9-2_0\",\"start\":\"2026-12-25T09:02:00Z\","
            "\"duration\":1,\"file\":false},"
            "{\"n\":3,\"name\":\"25_12_2026_9-3_0\",\"start\":\"2026-12-25T09:03:00Z\","
            "\"duration\":1,\"file\":false,\"class\":\"overdense\",\"snr_db\":31.0,"
            "\"doppler_hz\":17.2}]");
  // Only the third row has this class, so finding it in the status shows that the last event is
  // joined with its measurement too.
  EXPECT_NE(f.Get("/api/status").body.find("\"file\":false,\"class\":\"overdense\""),
            std::string::npos)
      << "the last event has its measurement";
}

TEST(WebSite, HoursGiveEveryHourOfTheLastDaysUpToNow) {
  WebFixture f;
  f.AddEvent("24_12_2026_23-10_0", false);
  f.AddEvent("25_12_2026_9-10_0", false);
  f.AddEvent("25_12_2026_9-20_0", false);
  f.AddEvent("20_12_2026_9-20_0", false);  // before the days asked for
  // Two days means today and the day before: 24 hours of the 24th, then the hours 0 to 10 of the
  // 25th.
  const WebReply reply = f.Get("/api/hours", {{"days", "2"}});
  ASSERT_EQ(reply.status, 200);
  // From 24.12 00:00 to 25.12 10:00: 35 hours.
  size_t hours = 0;
  // Each hour has one "start" key, so counting the keys counts the hours.
  for (size_t at = reply.body.find("\"start\""); at != std::string::npos;
       at = reply.body.find("\"start\"", at + 1)) {
    ++hours;
  }
  EXPECT_EQ(hours, 35u);
  EXPECT_NE(reply.body.find("{\"start\":\"2026-12-24T23:00:00Z\",\"count\":1}"), std::string::npos);
  EXPECT_NE(reply.body.find("{\"start\":\"2026-12-25T09:00:00Z\",\"count\":2}"), std::string::npos);
  // The closing bracket in the searched text makes this the last entry: the list ends with the
  // current hour and includes it even when its count is zero.
  EXPECT_NE(reply.body.find("{\"start\":\"2026-12-25T10:00:00Z\",\"count\":0}]"),
            std::string::npos);
  // Zero and 32 lie outside the accepted number of days; a word and an empty value are not
  // numbers. All are refused rather than replaced by a default.
  for (const char* days : {"0", "32", "x", ""}) {
    EXPECT_EQ(f.Get("/api/hours", {{"days", days}}).status, 400) << days;
  }
}

TEST(WebSite, AudioIsTheEventsFileWithItsBytes) {
  WebFixture f;
  f.AddEvent("25_12_2026_9-1_0");
  const WebReply reply = f.Get("/audio/25_12_2026_9-1_0.wav");
  ASSERT_EQ(reply.status, 200);
  // Stops the test here, because the next line dereferences the file.
  ASSERT_TRUE(reply.file);
  EXPECT_EQ(*reply.file, f.log.Identity().AudioFolder / "25_12_2026_9-1_0.wav");
  EXPECT_EQ(reply.contentType, "audio/wav");
  EXPECT_EQ(HeaderOf(reply, "X-Content-Type-Options"), "nosniff");
  EXPECT_NE(HeaderOf(reply, "Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
}

// A table that was loaded marks the files its folder holds with " +", a recording with "+".
TEST(WebSite, RowsOfALoadedTableHaveTheirFiles) {
  WebFixture f;
  f.AddEvent("25_12_2026_9-1_0");
  f.AddEvent("25_12_2026_9-2_0", false);
  // Sets the marks from what the folder holds. Row 1 then has " +" instead of the mark of a fresh
  // recording, and the site has to take both to mean that there is a file.
  f.log.MarkAudioFiles();
  ASSERT_EQ(f.log.Table().Cell(1, kMarkColumn), " +");
  EXPECT_NE(f.Get("/api/events")
                .body.find("\"name\":\"25_12_2026_9-1_0\",\"start\":\"2026-12-25T09:"
                           "01:00Z\",\"duration\":1,\"file\":true}"),
            std::string::npos);
  EXPECT_NE(f.Get("/api/events").body.find("\"file\":false"), std::string::npos);
  EXPECT_EQ(f.Get("/audio/25_12_2026_9-1_0.wav").status, 200);
  EXPECT_EQ(f.Get("/picture/25_12_2026_9-1_0.png").status, 200);
  // A row without a file stays a 404 after the marking.
  EXPECT_EQ(f.Get("/audio/25_12_2026_9-2_0.wav").status, 404);
}

TEST(WebSite, PicturesAreDrawnAsTheViewDrawsThem) {
  WebFixture f;
  f.AddEvent("25_12_2026_9-1_0");
  const WebReply oscillogram = f.Get("/picture/25_12_2026_9-1_0.png");
  const WebReply spectrogram = f.Get("/picture/25_12_2026_9-1_0.png", {{"mode", "spectrogram"}});
  ASSERT_EQ(oscillogram.status, 200);
  ASSERT_EQ(spectrogram.status, 200);
  EXPECT_EQ(oscillogram.contentType, "image/png");
  // The fixture's encoder writes the picture's width and height and a sum of its pixels as text,
  // so the size can be read from the body and two different drawings give different bodies.
  EXPECT_TRUE(oscillogram.body.starts_with("PNG 399x157 ")) << oscillogram.body;
  EXPECT_NE(oscillogram.body, spectrogram.body);
  // Naming the oscillogram gives the same picture as naming no mode, so it is the default.
  EXPECT_EQ(f.Get("/picture/25_12_2026_9-1_0.png", {{"mode", "oscillogram"}}).body,
            oscillogram.body);
  // An unknown mode is refused, not drawn as the default.
  EXPECT_EQ(f.Get("/picture/25_12_2026_9-1_0.png", {{"mode", "spectrum"}}).status, 400);
}

// Every form of a path that leaves the audio folder, or names a file the table does not list,
// is not found.
TEST(WebSite, OnlyFilesTheTableNamesAreServed) {
  WebFixture f;
  f.AddEvent("25_12_2026_9-1_0");
  f.AddEvent("25_12_2026_9-2_0", false);
  const fs::path audio = f.log.Identity().AudioFolder;
  // A copy of a good recording, so the only thing wrong with this file is that no row names it.
  test::WriteFileBytes(audio / "25_12_2026_9-3_0.wav",
                       test::ReadFileBytes(audio / "25_12_2026_9-1_0.wav"));
  test::WriteFileBytes(f.folder.path() / "secret.wav", "RIFF secret");
  // A row whose file is a link out of the folder.
  fs::create_symlink(f.folder.path() / "secret.wav", audio / "25_12_2026_9-4_0.wav");
  f.log.Table().AppendEventRow("25_12_2026_9-4_0", " 1.00", std::string(kFileSavedMark));
  // A row whose file is a folder.
  fs::create_directory(audio / "25_12_2026_9-5_0.wav");
  f.log.Table().AppendEventRow("25_12_2026_9-5_0", " 1.00", std::string(kFileSavedMark));
  // The fixture hands each path to the site as it stands, so a percent sequence arrives as plain
  // characters. "%32%35_12_2026_9-1_0.wav" would decode to a listed name and is still not found,
  // which means the site does no decoding of its own. Other case, extra slashes and dots are not
  // tidied up into a match either.
  const std::string paths[] = {
      "/audio/25_12_2026_9-2_0.wav",  // listed, no file written
      "/audio/25_12_2026_9-3_0.wav",  // a file the table does not list
      "/audio/25_12_2026_9-4_0.wav",  // a symbolic link
      "/audio/25_12_2026_9-5_0.wav",  // a folder
      "/audio/../secret.wav",
      "/audio/..%2fsecret.wav",
      "/audio/..%2Fsecret.wav",
      "/audio/..%252fsecret.wav",
      "/audio/%2e%2e/secret.wav",
      "/audio/%252e%252e%252fsecret.wav",
      "/audio/25_12_2026_9-1_0.wav%00.png",
      "/audio/25_12_2026_9-1_0.wav%2500.png",
      std::string("/audio/25_12_2026_9-1_0\0.wav", 29),
      "/audio/" + (f.folder.path() / "secret").string() + ".wav",
      "/audio/%2f" + (f.folder.path() / "secret").string().substr(1) + ".wav",
      "/audio//25_12_2026_9-1_0.wav",
      "/audio/./25_12_2026_9-1_0.wav",
      "/audio/25_12_2026_9-1_0.WAV",
      "/audio/%32%35_12_2026_9-1_0.wav",
      "/audio/",
      "/audio",
      "/picture/..%2f..%2fsecret.png",
      "/picture/25_12_2026_9-2_0.png",
      "/picture/25_12_2026_9-4_0.png",
      "/noname/25_12_2026_9-1_0.wav",
      "/noname.evt",
      "/api/",
      "/api/status/",
      "//api/status",
      "/index.html",
  };
  for (const std::string& path : paths) {
    const WebReply reply = f.Get(path);
    EXPECT_EQ(reply.status, 404) << path;
    // A refusal must not name a file, whatever its status says.
    EXPECT_FALSE(reply.file) << path;
  }
  // The one listed file is still found, so the refusals above come from the paths.
  EXPECT_EQ(f.Get("/audio/25_12_2026_9-1_0.wav").status, 200);
}

TEST(WebSite, OnlyReads) {
  WebFixture f;
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "CONNECT"}) {
    WebRequest request;
    request.method = method;
    request.path = "/api/status";
    // Called directly because the fixture's Get fixes the method to GET. The path is a valid one,
    // so the 405 can only be for the method.
    const WebReply reply = f.site->Handle(request);
    EXPECT_EQ(reply.status, 405) << method;
    EXPECT_EQ(HeaderOf(reply, "Allow"), "GET, HEAD");
  }
}

TEST(WebSite, WithATokenEveryRequestOffersIt) {
  const std::string token = "0123456789abcdef-token";
  WebFixture f(token);
  // Gives the audio and picture paths below something to answer with, so that they are 200 once
  // the token is right.
  f.AddEvent("25_12_2026_9-1_0");
  const char* paths[] = {"/",
                         "/page.js",
                         "/api/status",
                         "/api/events",
                         "/api/hours",
                         "/audio/25_12_2026_9-1_0.wav",
                         "/picture/25_12_2026_9-1_0.png",
                         "/no-such-page"};
  for (const char* path : paths) {
    // The path that does not exist is also a 401, so the token is checked before the path and a
    // caller without one does not learn which pages there are.
    EXPECT_EQ(f.Get(path).status, 401) << path;
    // One character too many, one too few, and an empty offer are each refused: the token must
    // match in full.
    EXPECT_EQ(f.Get(path, {}, {token + "x"}).status, 401) << path;
    EXPECT_EQ(f.Get(path, {}, {token.substr(1)}).status, 401) << path;
    EXPECT_EQ(f.Get(path, {}, {""}).status, 401) << path;
    // A request may offer several tokens, and one right one is enough even after a wrong one.
    const int admitted = f.Get(path, {}, {"wrong", token}).status;
    EXPECT_EQ(admitted, std::string_view(path) == "/no-such-page" ? 404 : 200) << path;
  }
  // The link with the token sets the cookie and leads to the page without it.
  const WebReply link = f.Get("/", {{"token", token}});
  EXPECT_EQ(link.status, 303);
  // The redirect leads to the address without the query, so the token does not stay in the
  // browser's address line.
  EXPECT_EQ(HeaderOf(link, "Location"), "/");
  const std::string cookie = HeaderOf(link, "Set-Cookie");
  EXPECT_TRUE(cookie.starts_with("skyecholog_token=" + token + ";")) << cookie;
  // HttpOnly keeps the cookie from scripts, and SameSite=Strict keeps the browser from sending it
  // with requests that come from other sites.
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_EQ(f.Get("/", {{"token", "wrong-token-wrong-token"}}).status, 401);
  // Without a token nothing is asked for.
  WebFixture open;
  EXPECT_EQ(open.Get("/api/status").status, 200);
}

TEST(WebSite, WithoutATokenAnswersOnlyToTheLoopbacksNames) {
  struct Case {
    const char* host;
    int status;
  };
  // The port is left out of the comparison and case does not matter, but the name has to match as
  // a whole: "127.0.0.1.rebound.example" only begins like a loopback address. A bad port, as in
  // "localhost:80x", or a bracket that is not closed makes the host a stranger's.
  const Case cases[] = {{"", 200},  // an HTTP/1.0 client sends none
                        {"127.0.0.1:8080", 200},
                        {"127.0.0.1", 200},
                        {"localhost:8080", 200},
                        {"LocalHost", 200},
                        {"[::1]:8080", 200},
                        {"rebound.example:8080", 421},
                        {"127.0.0.1.rebound.example", 421},
                        {"localhost.rebound.example:8080", 421},
                        {"192.168.1.5:8080", 421},
                        {"localhost:80x", 421},
                        {"[::1", 421}};
  WebFixture open;
  WebFixture guarded("0123456789abcdef-token");
  for (const Case& c : cases) {
    for (const char* path : {"/", "/api/status"}) {
      WebRequest request;
      request.method = "GET";
      request.path = path;
      request.host = c.host;
      // The open site is asked before the token is put into the request, so here the host alone
      // decides between 200 and 421.
      EXPECT_EQ(open.site->Handle(request).status, c.status) << c.host << " " << path;
      // With a token the station may be reached under any name.
      request.offeredTokens = {"0123456789abcdef-token"};
      EXPECT_EQ(guarded.site->Handle(request).status, 200) << c.host << " " << path;
    }
  }
}

TEST(AccessToken, IsCheckedWhenRead) {
  test::TempFolder dir("sky_token");
  struct Case {
    const char* text;
    // Only the first line counts, without its line ending, so "more" on a second line does no harm
    // while an empty first line is refused. Sixteen characters are enough and fifteen are not; a
    // space or a semicolon, which would end a cookie's value, is refused.
    bool ok;
  } cases[] = {{"0123456789abcdef\n", true},
               {"0123456789abcdef", true},
               {"0123456789abcdef\r\nmore", true},
               {"0123456789abcde\n", false},
               {"0123456789 abcdef\n", false},
               {"0123456789abcdef;x\n", false},
               {"", false},
               {"\n0123456789abcdef\n", false}};
  for (const Case& c : cases) {
    test::WriteFileBytes(dir.path() / "token", c.text);
    std::string error;
    const auto token = ReadAccessToken(dir.path() / "token", &error);
    EXPECT_EQ(token.has_value(), c.ok) << c.text;
    if (token) {
      // Every accepted text gives the same token, so neither "\n" nor "\r\n" may remain at its
      // end.
      EXPECT_EQ(*token, "0123456789abcdef");
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  std::string error;
  // One character over the limit, in otherwise acceptable letters, so the length alone is the
  // reason to refuse it.
  test::WriteFileBytes(dir.path() / "long", std::string(kMaxTokenLength + 1, 'a'));
  EXPECT_FALSE(ReadAccessToken(dir.path() / "long", &error));
  EXPECT_FALSE(ReadAccessToken(dir.path() / "missing", &error));
  EXPECT_FALSE(error.empty());
}

TEST(AccessToken, SameTokenComparesEveryByte) {
  EXPECT_TRUE(SameToken("abcdefgh", "abcdefgh"));
  // Differences in length and at both the first and the last byte. The doubled text would pass a
  // comparison that starts again at the beginning when the shorter one runs out.
  for (const char* other :
       {"", "abcdefg", "abcdefghi", "Abcdefgh", "abcdefgH", "abcdefghabcdefgh"}) {
    EXPECT_FALSE(SameToken("abcdefgh", other)) << other;
  }
  // Two empty texts do not count as equal, so an empty offer cannot match a token that was left
  // empty.
  EXPECT_FALSE(SameToken("", ""));
}

TEST(ListenAddress, PortWithOrWithoutAnAddress) {
  struct Case {
    const char* text;
    const char* host;  // null: refused
    int port;
    bool needsToken;
  } cases[] = {{"8080", "127.0.0.1", 8080, false},
               {"127.0.0.1:0", "127.0.0.1", 0, false},
               {"127.0.0.2:80", "127.0.0.2", 80, true},
               {"0.0.0.0:8080", "0.0.0.0", 8080, true},
               {"192.168.1.5:65535", "192.168.1.5", 65535, true},
               {"65536", nullptr, 0, false},
               {"-1", nullptr, 0, false},
               {"", nullptr, 0, false},
               {":80", nullptr, 0, false},
               {"localhost:80", nullptr, 0, false},
               {"127.0.0.1:", nullptr, 0, false},
               {"127.0.0.1:80x", nullptr, 0, false},
               {"[::1]:80", nullptr, 0, false},
               {"1.2.3:80", nullptr, 0, false}};
  for (const Case& c : cases) {
    std::string error;
    const auto address = ParseListenAddress(c.text, &error);
    // Has to stop the test on a mismatch, since the lines after the refused case dereference the
    // address. Ports run from 0 to 65535; host names, bracketed IPv6 and addresses with fewer than
    // four parts are refused.
    ASSERT_EQ(address.has_value(), c.host != nullptr) << c.text;
    if (!address) {
      // The message has to quote the refused text, so that a user can see which setting is meant.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->NeedsToken(), c.needsToken) << c.text;
  }
}

}  // namespace
}  // namespace sky
