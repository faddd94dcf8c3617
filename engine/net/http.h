// HTTP client: one blocking request per call, with a timeout, verified TLS and no credentials.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json.h"

namespace engine::http {

struct Response {
  long status = 0;  ///< HTTP status of the final response after redirects; 0 when none arrived
  /// Headers of the final response in arrival order, names as sent (compare them case-insensitively).
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;   ///< raw bytes
  std::string error;  ///< transport failure (no connection, timeout, TLS, too large); empty otherwise

  /// A 2xx status and no transport failure.
  bool ok() const { return error.empty() && status >= 200 && status <= 299; }
};

/// Bodies larger than this are refused, so a hostile server cannot exhaust memory.
inline constexpr size_t kMaxBodyBytes = 64u << 20;

/// Prepares the HTTP library for the process. Every request does it on first use; a subsystem whose
/// worker thread may outlive ordinary statics calls it before creating its own statics.
void Init();

/// A GET of an http or https address. timeoutMs bounds the whole exchange (values below 1 count as 1).
/// discardBody reads the body but keeps none of it. Never throws; failures land in Response::error.
Response Get(const std::string& url, long timeoutMs, bool discardBody = false);

/// The bytes at an http, https or file address; a file read successfully reports status 200.
Response Download(const std::string& url, long timeoutMs);

/// A GET whose 2xx body is parsed as JSON; nullopt with a reason in *error on any failure.
std::optional<Json> GetJson(const std::string& url, long timeoutMs, std::string* error = nullptr);

}  // namespace engine::http
