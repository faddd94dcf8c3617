// HTTP client against a loopback server: status, headers, body, redirects, timeouts, files and JSON.
#include "engine/net/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http_server.h"

namespace {

using engine::http::Response;

// Compares names exactly, case included, and keeps the last value when a name occurs more than
// once. An absent header gives nullopt, which differs from a header with an empty value.
std::optional<std::string> Header(const Response& r, const std::string& name) {
  std::optional<std::string> value;
  for (const auto& [n, v] : r.headers)
    if (n == name) value = v;
  return value;
}

TEST(Http, StatusHeadersAndBody) {
  LoopbackHttpServer server;
  // The explicit length of 7 keeps the bytes after the embedded null; built from the bare literal,
  // the string would end at "bin".
  const std::string body("bin\0ary", 7);
  // The Date value has a comma and colons of its own, so it arrives whole only if the header line
  // is split at its first colon and nowhere else.
  server.Route("/x", {201, {{"X-Kind", "alpha"}, {"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}}, body});
  server.Route("/moved", {302, {{"Location", "/x"}, {"X-Hop", "1"}}, "redirect"});

  const Response r = engine::http::Get(server.Url("/x"), 2000);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, body);
  EXPECT_EQ(Header(r, "X-Kind"), "alpha");
  EXPECT_EQ(Header(r, "Date"), "Sun, 06 Nov 1994 08:49:37 GMT");

  const Response headersOnly = engine::http::Get(server.Url("/x"), 2000, /*discardBody=*/true);
  EXPECT_TRUE(headersOnly.ok());
  EXPECT_EQ(headersOnly.body, "");
  EXPECT_EQ(Header(headersOnly, "X-Kind"), "alpha");

  // A redirect is followed and only the final response's headers remain.
  const Response followed = engine::http::Get(server.Url("/moved"), 2000);
  EXPECT_TRUE(followed.ok()) << followed.error;
  EXPECT_EQ(followed.status, 201);
  EXPECT_EQ(followed.body, body);
  EXPECT_FALSE(Header(followed, "X-Hop").has_value());
  EXPECT_FALSE(Header(followed, "Location").has_value());
  // The three hits are the plain request, the one that discarded its body and the one that came
  // through the redirect.
  EXPECT_EQ(server.Hits("/x"), 3);

  // An error status is a response, not a transport failure.
  const Response missing = engine::http::Get(server.Url("/nothing"), 2000);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error, "");
}

TEST(Http, FailuresAreReportedNotThrown) {
  std::string refusedUrl;
  {
    // The URL is taken while this server lives and outlasts it: the inner scope destroys the
    // server, so the later request finds no listener at that address.
    LoopbackHttpServer gone;
    refusedUrl = gone.Url("/x");
  }
  LoopbackHttpServer server;
  // The answer is held back for 2000 ms, well past the 300 ms that each request below allows.
  server.Route("/slow", {200, {}, "late", std::chrono::milliseconds(2000)});

  struct Case {
    const char* what;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"connection refused", refusedUrl},
      {"timeout", server.Url("/slow")},
      {"file address through Get", "file:///etc/hostname"},
      {"malformed address", "http://"},
  };
  for (const Case& c : cases) {
    Response r;
    // The result is assigned inside the macro so that r can still be checked afterwards. Each case
    // must yield a failed response with an error text, even where no connection could be tried.
    EXPECT_NO_THROW(r = engine::http::Get(c.url, 300)) << c.what;
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error, "") << c.what;
  }
}

TEST(Http, DownloadReadsFiles) {
  const std::string path = testing::TempDir() + "http_download_test.bin";
  // The data starts with a null byte, so the length of 8 has to be given. The null, 0x01 and 0xFF
  // show that the file is read as bytes and not as text.
  const std::string bytes("\x00\x01\xff save", 8);
  {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
  }
  const Response r = engine::http::Download("file://" + path, 2000);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.body, bytes);
  std::remove(path.c_str());

  // The file has just been removed, so the same address that worked above must now report an
  // error.
  const Response missing = engine::http::Download("file://" + path, 2000);
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error, "");
}

TEST(Http, GetJson) {
  LoopbackHttpServer server;
  server.Route("/geo", {200, {{"Content-Type", "application/json"}}, R"({"country":"CN","n":3})"});
  server.Route("/garbled", {200, {}, "{\"country\":"});
  server.Route("/down", {503, {}, R"({"country":"CN"})"});

  // Starts with a leftover text to show that a successful call clears it.
  std::string error = "stale";
  const std::optional<Json> j = engine::http::GetJson(server.Url("/geo"), 2000, &error);
  ASSERT_TRUE(j.has_value()) << error;
  EXPECT_EQ(j->at("country"), "CN");
  EXPECT_EQ(error, "");

  // The two paths fail for different reasons: /garbled answers 200 with JSON that breaks off,
  // /down sends valid JSON under status 503. Neither may give a value, and both must fill in the
  // error.
  for (const char* path : {"/garbled", "/down"}) {
    error.clear();
    EXPECT_FALSE(engine::http::GetJson(server.Url(path), 2000, &error).has_value()) << path;
    EXPECT_NE(error, "") << path;
  }
  // The error pointer may be left out, and a failure then still returns an empty optional.
  EXPECT_FALSE(engine::http::GetJson(server.Url("/down"), 2000).has_value());
}

TEST(Http, CallsFromSeveralThreads) {
  LoopbackHttpServer server;
  server.Route("/x", {200, {}, "ok"});
  constexpr int kThreads = 6, kEach = 4;
  // Each thread adds only to its own slot, so the counts need no lock, and they are read after
  // every thread has been joined. A slot must reach 4, one for each request whose body was "ok".
  std::vector<int> good(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) good[t] += engine::http::Get(server.Url("/x"), 5000).body == "ok";
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[t], kEach) << "thread " << t;
}

}  // namespace
