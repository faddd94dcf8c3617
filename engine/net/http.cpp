// HTTP client over libcurl: one easy handle per call, so calls from several threads never share state.
#include "engine/net/http.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace engine::http {
namespace {

// Runs one blocking libcurl transfer per call and reports failures as text in the Response. Get
// and Download both go through Perform and differ in whether file addresses are allowed; GetJson
// builds on Get. Perform calls Init, creates its own handle and passes OnHeader and OnBody a
// Transfer on its own stack, through which they fill the Response. This variable is the only state
// the calls share: Init writes it once, and Perform reads it only after Init has returned.
CURLcode g_initResult = CURLE_OK;

// A text shorter than the prefix does not match. The casts are needed because std::tolower is
// undefined for the negative values that bytes above 0x7F have where char is signed.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= s.size()) return false;
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

// What both callbacks get as their user pointer. The Response belongs to Perform and must outlive
// the transfer; tooLarge records that OnBody stopped it, which curl itself reports only as a write
// error.
struct Transfer {
  Response* response;
  bool discardBody;
  bool tooLarge = false;
};

// Curl hands every header line of every response, redirects and interim ones included; a status line
// starts a new response, so only the final one's headers remain.
size_t OnHeader(char* data, size_t size, size_t count, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  try {
    const std::string line(data, n);
    auto& headers = t->response->headers;
    if (StartsWithNoCase(line, "HTTP/")) {
      headers.clear();
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      // Obsolete line folding: the line continues the previous header's value.
      const std::string more = Trim(line);
      if (!headers.empty() && !more.empty()) headers.back().second += " " + more;
    } else if (const size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
      // Splits at the first colon, so a value with colons of its own, such as a redirect address
      // with a port, stays whole. The blank line that ends the headers has no colon and is
      // dropped.
      headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
  } catch (...) {
    return 0;  // out of memory: abort the transfer
  }
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Tested before the size, so a discarded body is not counted here. CURLOPT_MAXFILESIZE_LARGE
  // still refuses one whose announced length is over the limit.
  if (t->discardBody) return n;
  if (t->response->body.size() + n > kMaxBodyBytes) {
    t->tooLarge = true;
    return 0;
  }
  try {
    t->response->body.append(data, n);
  } catch (...) {
    return 0;
  }
  return n;
}

Response Perform(const std::string& url, long timeoutMs, bool discardBody, bool allowFile) {
  Response response;
  Init();
  if (g_initResult != CURLE_OK) {
    response.error = std::string("HTTP library unavailable: ") + curl_easy_strerror(g_initResult);
    return response;
  }
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
  CURL* curl = handle.get();
  if (curl == nullptr) {
    response.error = "could not create a request";
    return response;
  }
  Transfer transfer{&response, discardBody};
  char errorText[CURL_ERROR_SIZE] = {};
  // Curl reads 0 as no overall timeout, so 0 and negative values become 1 ms.
  const long timeout = timeoutMs < 1 ? 1 : timeoutMs;
  // A secure address may only be redirected to secure addresses; files are never a redirect target.
  const bool secure = StartsWithNoCase(url, "https:");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, allowFile ? "http,https,file" : "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // No credentials of any kind: no .netrc, none carried across a redirect to another host.
  curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
  // Loopback peers are never reached through a proxy from the environment.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "civ");
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  // An HTTP error status is no failure to curl: a 404 comes back as CURLE_OK with status 404 and
  // an empty error, which is why ok() tests both.
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

  response.status = status;
  if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    response.error = "response body larger than " + std::to_string(kMaxBodyBytes) + " bytes";
  } else if (code != CURLE_OK) {
    response.error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    if (response.error.empty()) response.error = "request failed";
  } else if (allowFile && status == 0 && StartsWithNoCase(url, "file:")) {
    // A file transfer has no HTTP status and leaves 0; 200 makes ok() true for it.
    response.status = 200;
  }
  return response;
}

}  // namespace

// Concurrent first callers wait for the one initialisation to end, so each sees its final result.
// A failure is kept and not retried.
void Init() {
  static std::once_flag once;
  std::call_once(once, [] { g_initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Response Get(const std::string& url, long timeoutMs, bool discardBody) {
  try {
    return Perform(url, timeoutMs, discardBody, false);
  } catch (const std::exception& e) {
    Response r;
    r.error = e.what();
    return r;
  }
}

Response Download(const std::string& url, long timeoutMs) {
  try {
    return Perform(url, timeoutMs, false, true);
  } catch (const std::exception& e) {
    Response r;
    r.error = e.what();
    return r;
  }
}

std::optional<Json> GetJson(const std::string& url, long timeoutMs, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<Json> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  const Response r = Get(url, timeoutMs);
  if (!r.error.empty()) return fail(r.error);
  if (!r.ok()) return fail("HTTP status " + std::to_string(r.status));
  Json j;
  try {
    // The default limit of 16 MiB is below the 64 MiB that Get accepts, so a 20 MiB body arrives
    // but is reported here as invalid JSON.
    j = ParseJson(r.body);
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("response is not valid JSON: ") + e.what());
  }
  // A string reused over several calls must not keep an earlier failure.
  if (error != nullptr) error->clear();
  return j;
}

}  // namespace engine::http
