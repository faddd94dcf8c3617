// Test fixture: a small SMTP server on 127.0.0.1 with STARTTLS on a certificate made at start, and a reader
// of the mails it received (headers, encoded subject, MIME parts in base64).
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback_listener.h"

/// Usage: LoopbackSmtpServer smtp; point the client at 127.0.0.1:smtp.Port() trusting smtp.CaFile(), then
/// smtp.WaitForMails(1, …) and ParseMail(smtp.Mails()[0].data). One connection at a time.
class LoopbackSmtpServer {
 public:
  // How the server behaves, fixed for its lifetime. With an empty user any AUTH is accepted and
  // MAIL needs no login; with a dataReply other than 250 the mail is refused and not stored.
  struct Options {
    bool offerStartTls = true;
    std::string certificateHost = "127.0.0.1";  ///< the name the certificate is made for (an IP or a DNS name)
    std::string user, password;                 ///< when set, AUTH must give exactly these
    int dataReply = 250;                        ///< the answer to a mail's end of data
  };
  /// One mail as received.
  struct Mail {
    bool tls = false;  ///< the mail was sent inside TLS
    // What AUTH gave in this session; empty if the client didn't log in.
    std::string authUser, authPassword;
    std::string from;
    std::vector<std::string> to;
    std::string data;  ///< headers and body as sent, dots unstuffed
  };

  LoopbackSmtpServer() : LoopbackSmtpServer(Options{}) {}
  explicit LoopbackSmtpServer(Options options) : options_(std::move(options)), socket_(8) {
    // TLS writes go through write(), which has no MSG_NOSIGNAL: a client that hangs up must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    // Fills ctx_ and caFile_ before the thread exists. Neither changes while it runs, so both are
    // read without a lock.
    MakeCertificates();
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackSmtpServer() {
    // Set before the wake-up so the session loops also see it. The TLS context may be freed only
    // after the join, since a session can be using it.
    stop_ = true;
    socket_.Wake();
    thread_.join();
    SSL_CTX_free(ctx_);
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(caFile_, ec);
  }

  LoopbackSmtpServer(const LoopbackSmtpServer&) = delete;
  LoopbackSmtpServer& operator=(const LoopbackSmtpServer&) = delete;

  uint16_t Port() const { return socket_.port; }
  /// PEM file of the authority that signed the server's certificate.
  const std::string& CaFile() const { return caFile_; }

  std::vector<Mail> Mails() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mails_;
  }
  /// Every command line received, in order, with whether it came inside TLS.
  std::vector<std::pair<bool, std::string>> Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  int Connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }
  bool WaitForMails(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts all mails since the start, not new ones: to wait for a second mail, pass 2.
    return changed_.wait_for(lock, timeout, [&] { return mails_.size() >= n; });
  }

 private:
  // A client's connection. ssl stays null until STARTTLS, and Write, ReadLine and WaitReadable
  // choose plain or TLS by it. Serve frees ssl and closes fd after the session, so Session can
  // return from anywhere.
  struct Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    // Bytes received but not yet handed out as lines.
    std::string buffer;
  };

  // ---- certificates ----
  static void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("loopback smtp: ") + what);
  }
  // The context names both certificates because some values are computed from them: "hash" from
  // the subject's key, "keyid" from the issuer's key identifier. X509_add_ext stores a copy, so
  // the extension is freed here.
  static void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr && X509_add_ext(cert, ext, -1) == 1, "certificate extension");
    X509_EXTENSION_free(ext);
  }
  static X509* NewCert(EVP_PKEY* key, const char* cn, long serial) {
    X509* cert = X509_new();
    Check(cert != nullptr, "certificate");
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour ago until a day from now, so a small clock difference doesn't make it
    // look not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    // The caller owns the certificate. It still lacks an issuer, extensions and a signature.
    return cert;
  }
  void MakeCertificates() {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(caKey != nullptr && key != nullptr, "key");
    X509* ca = NewCert(caKey, "civ loopback test authority", 1);
    // The authority is its own issuer, which makes it a self-signed root.
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    AddExt(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExt(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExt(ca, ca, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers the names and extensions; a change after it
    // would make the signature invalid.
    Check(X509_sign(ca, caKey, EVP_sha256()) > 0, "sign authority");

    X509* cert = NewCert(key, options_.certificateHost.c_str(), 2);
    X509_set_issuer_name(cert, X509_get_subject_name(ca));
    const bool ip = options_.certificateHost.find_first_not_of("0123456789.") == std::string::npos;
    const std::string san = (ip ? "IP:" : "DNS:") + options_.certificateHost;
    AddExt(cert, ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExt(cert, ca, NID_subject_alt_name, san.c_str());
    AddExt(cert, ca, NID_ext_key_usage, "serverAuth");
    AddExt(cert, ca, NID_subject_key_identifier, "hash");
    // Reads the authority's subject key identifier, so that one must have been added to ca before
    // this line.
    AddExt(cert, ca, NID_authority_key_identifier, "keyid");
    Check(X509_sign(cert, caKey, EVP_sha256()) > 0, "sign certificate");

    // The process id separates test processes and the counter separates servers within one. In
    // process 4711 the first file is civ_smtp_ca_4711_0.pem and the second ends in _1.pem.
    static std::atomic<int> counter{0};
    caFile_ = (std::filesystem::temp_directory_path() /
               ("civ_smtp_ca_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".pem"))
                  .string();
    // Holds the authority's certificate alone; the private keys stay in memory.
    FILE* f = std::fopen(caFile_.c_str(), "w");
    Check(f != nullptr && PEM_write_X509(f, ca) == 1, "write authority");
    std::fclose(f);

    ctx_ = SSL_CTX_new(TLS_server_method());
    Check(ctx_ != nullptr, "TLS context");
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    // The context takes its own references to the certificate and the key, so the local ones can
    // be released below.
    Check(SSL_CTX_use_certificate(ctx_, cert) == 1 && SSL_CTX_use_PrivateKey(ctx_, key) == 1, "TLS identity");
    X509_free(cert);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
  }

  // ---- the session ----
  void Serve() {
    while (!stop_) {
      pollfd fds[2] = {{socket_.fd, POLLIN, 0}, {socket_.wake[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) <= 0) continue;
      // The wake pipe is written only by the destructor, so any event on it means stop.
      if (fds[1].revents != 0) return;
      const int fd = ::accept4(socket_.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++connections_;
      }
      Conn c;
      c.fd = fd;
      Session(c);
      if (c.ssl != nullptr) {
        // Tells the client that the TLS stream ends here, so it must precede the close. SSL_free
        // leaves the descriptor open because SSL_set_fd doesn't hand over ownership, hence the
        // separate close.
        SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
      }
      ::close(fd);
    }
  }

  bool Write(Conn& c, const std::string& s) {
    // On this blocking socket SSL_write returns once the whole text is written or has failed, so
    // it needs no loop like the plain path below.
    if (c.ssl != nullptr) return SSL_write(c.ssl, s.data(), static_cast<int>(s.size())) == static_cast<int>(s.size());
    size_t sent = 0;
    while (sent < s.size()) {
      const ssize_t n = ::send(c.fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // Waits for input on the connection; false when the server stops or the client stays silent too long.
  bool WaitReadable(Conn& c) {
    // Bytes that TLS has already decrypted are invisible to poll. Without this test the wait could
    // run out although the next line is already there.
    if (c.ssl != nullptr && SSL_pending(c.ssl) > 0) return true;
    // Up to 100 waits of 100 ms, about 10 seconds of silence in all. A wake-up counts as a stop
    // even if the client has also sent something.
    for (int waited = 0; waited < 10000 && !stop_; waited += 100) {
      pollfd fds[2] = {{c.fd, POLLIN, 0}, {socket_.wake[0], POLLIN, 0}};
      if (::poll(fds, 2, 100) > 0) return fds[1].revents == 0;
    }
    return false;
  }

  // Returns the next line without its CRLF and leaves the rest for later calls, so commands sent
  // together are served one by one. From "RSET\r\nNO" it returns "RSET" and keeps "NO". The result
  // is empty on a closed connection, on silence or after more than 1 MiB without a line end.
  std::optional<std::string> ReadLine(Conn& c) {
    for (;;) {
      const size_t eol = c.buffer.find("\r\n");
      if (eol != std::string::npos) {
        std::string line = c.buffer.substr(0, eol);
        c.buffer.erase(0, eol + 2);
        return line;
      }
      if (c.buffer.size() > (1u << 20) || !WaitReadable(c)) return std::nullopt;
      char chunk[4096];
      const int n = c.ssl != nullptr ? SSL_read(c.ssl, chunk, sizeof chunk)
                                     : static_cast<int>(::recv(c.fd, chunk, sizeof chunk, 0));
      if (n <= 0) return std::nullopt;
      c.buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  static std::string Upper(std::string s) {
    // The cast matters because toupper is undefined for negative values, which bytes above 127 are
    // where char is signed.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  }
  // Takes the first opening and the last closing character: "MAIL FROM:<x> SIZE=10" gives "x".
  // Without a proper pair the result is empty.
  static std::string Between(const std::string& s, char open, char close) {
    const size_t a = s.find(open), b = s.rfind(close);
    return a != std::string::npos && b != std::string::npos && b > a ? s.substr(a + 1, b - a - 1) : std::string();
  }

  // Runs the command loop for one client. mail collects the login, sender and recipients over
  // several commands until DATA stores a copy; a failed read or write ends the session.
  void Session(Conn& c) {
    Mail mail;
    bool authed = false;
    if (!Write(c, "220 127.0.0.1 ESMTP loopback\r\n")) return;
    for (;;) {
      const std::optional<std::string> line = ReadLine(c);
      if (!line) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the command is carried out, so refused ones appear too. Message lines
        // and answers to AUTH prompts are read elsewhere and don't appear.
        commands_.emplace_back(c.ssl != nullptr, *line);
      }
      const std::string cmd = Upper(line->substr(0, line->find(' ')));
      std::string reply;
      if (cmd == "EHLO" || cmd == "HELO") {
        // In a multi-line reply "250-" announces another line and "250 " ends it, so the 8BITMIME
        // line has to stay last. STARTTLS is announced only in plain text and AUTH only inside
        // TLS.
        reply = "250-127.0.0.1\r\n";
        if (options_.offerStartTls && c.ssl == nullptr) reply += "250-STARTTLS\r\n";
        if (c.ssl != nullptr) reply += "250-AUTH PLAIN LOGIN\r\n";
        reply += "250 8BITMIME\r\n";
      } else if (cmd == "STARTTLS") {
        if (!options_.offerStartTls || c.ssl != nullptr) {
          reply = "502 5.5.1 not offered\r\n";
        } else {
          // Must go out before c.ssl is set, because Write would otherwise send it through TLS
          // before the handshake.
          if (!Write(c, "220 2.0.0 ready\r\n")) return;
          c.ssl = SSL_new(ctx_);
          SSL_set_fd(c.ssl, c.fd);
          if (!c.buffer.empty() || SSL_accept(c.ssl) != 1) return;  // no plain bytes may ride along
          // The session starts over after the handshake: nothing said in plain text counts. The
          // reply was already sent, so the loop continues without another.
          mail = Mail{};
          authed = false;
          continue;
        }
      } else if (cmd == "AUTH") {
        // False means the connection failed during the exchange, not that the login was wrong;
        // that is decided on the next line.
        if (!Auth(c, *line, mail)) return;
        authed = options_.user.empty() || (mail.authUser == options_.user && mail.authPassword == options_.password);
        reply = authed ? "235 2.7.0 accepted\r\n" : "535 5.7.8 bad credentials\r\n";
      } else if (cmd == "MAIL") {
        if (!options_.user.empty() && !authed) {
          reply = "530 5.7.0 authentication required\r\n";
        } else {
          mail.from = Between(*line, '<', '>');
          // Another mail on the same connection must not inherit the recipients of the previous
          // one.
          mail.to.clear();
          reply = "250 2.1.0 ok\r\n";
        }
      } else if (cmd == "RCPT") {
        mail.to.push_back(Between(*line, '<', '>'));
        reply = "250 2.1.5 ok\r\n";
      } else if (cmd == "DATA") {
        if (!Write(c, "354 end with .\r\n")) return;
        std::string data;
        for (;;) {
          const std::optional<std::string> l = ReadLine(c);
          if (!l) return;
          // A line with a lone dot ends the mail. Senders double a dot at the start of a text
          // line, so one is removed: "..x" is stored as ".x".
          if (*l == ".") break;
          data += (!l->empty() && (*l)[0] == '.') ? l->substr(1) : *l;
          data += "\r\n";
        }
        if (options_.dataReply == 250) {
          mail.tls = c.ssl != nullptr;
          mail.data = std::move(data);
          {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stored before the reply is sent, so a client that has seen the 250 finds its mail in
            // Mails(). A copy is stored because the session goes on using mail.
            mails_.push_back(mail);
          }
          changed_.notify_all();
          reply = "250 2.0.0 queued\r\n";
        } else {
          reply = std::to_string(options_.dataReply) + " 5.3.4 refused\r\n";
        }
      } else if (cmd == "RSET" || cmd == "NOOP") {
        reply = "250 2.0.0 ok\r\n";
      } else if (cmd == "QUIT") {
        Write(c, "221 2.0.0 bye\r\n");
        return;
      } else {
        reply = "502 5.5.2 unknown command\r\n";
      }
      if (!Write(c, reply)) return;
    }
  }

  // Reads the credentials into mail without judging them. An unknown mechanism also returns true,
  // with nothing read.
  bool Auth(Conn& c, const std::string& line, Mail& mail) {
    std::vector<std::string> words;
    for (size_t i = 0; i < line.size();) {
      // Without a further space j becomes the line's length, which ends the loop; empty words from
      // repeated spaces are skipped.
      const size_t j = std::min(line.find(' ', i), line.size());
      if (j > i) words.push_back(line.substr(i, j - i));
      i = j + 1;
    }
    const std::string mech = words.size() > 1 ? Upper(words[1]) : std::string();
    auto ask = [&](const std::string& prompt) -> std::optional<std::string> {
      if (!Write(c, "334 " + prompt + "\r\n")) return std::nullopt;
      return ReadLine(c);
    };
    if (mech == "PLAIN") {
      // The client may send its data with the command or wait for a 334 prompt; both end up in
      // arg.
      std::optional<std::string> arg = words.size() > 2 ? std::optional<std::string>(words[2]) : ask("");
      if (!arg) return false;
      const std::string plain = DecodeBase64(*arg);
      // The decoded text is an optional identity, the user and the password, separated by zero
      // bytes. For "\0user\0pw" a is 0 and b is 5, so the user is the 4 characters from 1 and the
      // password starts at 6.
      const size_t a = plain.find('\0'), b = plain.find('\0', a + 1);
      if (a == std::string::npos || b == std::string::npos) return true;
      mail.authUser = plain.substr(a + 1, b - a - 1);
      mail.authPassword = plain.substr(b + 1);
      return true;
    }
    if (mech == "LOGIN") {
      std::optional<std::string> user = words.size() > 2 ? std::optional<std::string>(words[2]) : ask("VXNlcm5hbWU6");
      if (!user) return false;
      const std::optional<std::string> pass = ask("UGFzc3dvcmQ6");
      if (!pass) return false;
      mail.authUser = DecodeBase64(*user);
      mail.authPassword = DecodeBase64(*pass);
      return true;
    }
    return true;
  }

 public:
  /// Base64 to bytes; characters outside the alphabet (line breaks) are skipped.
  static std::string DecodeBase64(const std::string& in) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (const char ch : in) {
      int v = -1;
      if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
      else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
      else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
      else if (ch == '+') v = 62;
      else if (ch == '/') v = 63;
      if (v < 0) continue;
      // Each character adds 6 bits, and a byte is taken whenever 8 are there. "TWE=" gives 19, 22
      // and 4: after two characters 12 bits hold 'M' with 4 left over, the third makes 10 and
      // yields 'a', and the last 2 bits are dropped. Old bits overflowing acc have already been
      // written out.
      acc = (acc << 6) | static_cast<unsigned>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += static_cast<char>((acc >> bits) & 0xFF);
      }
    }
    return out;
  }

 private:
  Options options_;
  std::string caFile_;
  SSL_CTX* ctx_ = nullptr;
  LoopbackListener socket_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards the mails, the commands and the connection count, which the server's thread fills while
  // tests read them.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Mail> mails_;
  std::vector<std::pair<bool, std::string>> commands_;
  int connections_ = 0;
};

/// A received mail taken apart: headers (names in lower case, folded lines joined), the subject decoded,
/// the text part and the attachments decoded from base64.
struct ParsedMail {
  // If a header occurs more than once, the last value stays.
  std::map<std::string, std::string> headers;
  std::string subject;
  std::string text;
  std::vector<std::pair<std::string, std::string>> attachments;  ///< file name, bytes
};

inline ParsedMail ParseMail(const std::string& data) {
  // Fills headers from the lines before the first blank line and returns what follows it. Without
  // a blank line everything counts as headers and the result is empty.
  auto splitHead = [](const std::string& s, std::map<std::string, std::string>& headers) -> std::string {
    const size_t end = s.find("\r\n\r\n");
    const std::string head = s.substr(0, end);
    std::string name;
    for (size_t i = 0; i < head.size();) {
      size_t j = head.find("\r\n", i);
      if (j == std::string::npos) j = head.size();
      const std::string line = head.substr(i, j - i);
      if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        // A line that starts with a space or tab continues the header before it and is joined with
        // one space.
        if (!name.empty()) headers[name] += " " + line.substr(line.find_first_not_of(" \t"));
      } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
        name = line.substr(0, colon);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t v = line.find_first_not_of(' ', colon + 1);
        headers[name] = v == std::string::npos ? std::string() : line.substr(v);
      }
      i = j + 2;
    }
    return end == std::string::npos ? std::string() : s.substr(end + 4);
  };
  // Finds key=value inside a header. A quoted value runs to the closing quote, a bare one to the
  // next ';' or the end; a missing key gives an empty string.
  auto param = [](const std::string& header, const std::string& key) -> std::string {
    const size_t k = header.find(key + "=");
    if (k == std::string::npos) return {};
    size_t v = k + key.size() + 1;
    if (v < header.size() && header[v] == '"') return header.substr(v + 1, header.find('"', v + 1) - v - 1);
    return header.substr(v, header.find(';', v) - v);
  };

  ParsedMail mail;
  const std::string body = splitHead(data, mail.headers);
  // The subject: encoded words joined, plain text kept.
  const std::string& raw = mail.headers["subject"];
  for (size_t i = 0; i < raw.size();) {
    const size_t start = raw.find("=?", i);
    if (start == std::string::npos) {
      mail.subject += raw.substr(i);
      break;
    }
    const std::string between = raw.substr(i, start - i);
    // Blanks between encoded words only separate them and are dropped, so "=?UTF-8?B?SGk=?=
    // =?UTF-8?B?IQ==?=" becomes "Hi!". Other text in between is kept with its spaces.
    if (between.find_first_not_of(' ') != std::string::npos) mail.subject += between;
    // q1 ends the charset, q2 ends the encoding letter, and close ends the text. Charset and
    // letter are stepped over, and the text is taken as base64.
    const size_t q1 = raw.find('?', start + 2), q2 = raw.find('?', q1 + 1), close = raw.find("?=", q2 + 1);
    mail.subject += LoopbackSmtpServer::DecodeBase64(raw.substr(q2 + 1, close - q2 - 1));
    i = close + 2;
  }
  const std::string boundary = param(mail.headers["content-type"], "boundary");
  if (boundary.empty()) {
    // A mail without parts keeps its body exactly as received, without decoding.
    mail.text = body;
    return mail;
  }
  const std::string marker = "--" + boundary;
  for (size_t pos = body.find(marker); pos != std::string::npos;) {
    const size_t start = body.find("\r\n", pos);
    // A part lies between the end of one boundary line and the CRLF before the next. After the
    // closing boundary no further one follows, so the loop ends there.
    const size_t next = body.find("\r\n" + marker, start);
    if (start == std::string::npos || next == std::string::npos) break;
    std::map<std::string, std::string> headers;
    // The CRLF before a boundary belongs to the boundary, so it is put back to let an empty part
    // still show the blank line after its headers. Unencoded content loses it again: "abc\r\n"
    // becomes "abc".
    const std::string content = splitHead(body.substr(start + 2, next - start - 2) + "\r\n", headers);
    const std::string decoded = headers["content-transfer-encoding"] == "base64"
                                    ? LoopbackSmtpServer::DecodeBase64(content)
                                    : content.substr(0, content.size() >= 2 ? content.size() - 2 : 0);
    const std::string file = param(headers["content-disposition"], "filename");
    // A part with a file name is an attachment. Of the others the first that isn't empty becomes
    // the text, and later ones are ignored.
    if (!file.empty()) mail.attachments.emplace_back(file, decoded);
    else if (mail.text.empty()) mail.text = decoded;
    // Skips the CRLF, so pos stands on the next boundary marker.
    pos = next + 2;
  }
  return mail;
}
