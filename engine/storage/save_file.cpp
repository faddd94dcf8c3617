// The keyed save library's file format, its checks and its encryption.
#include "engine/storage/save_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"

// File layout (all files start with the same 38 bytes of prefix):
//   0  "CIVS"            magic
//   4  version           1
//   5  mode              0 plain, 1 AES-256-GCM
// plain:
//   6  SHA-256 of the header and the content (32 bytes)
//  38  content: the JSON object of all keys, UTF-8
// AES-256-GCM:
//   6  PBKDF2-HMAC-SHA256 iterations, little-endian uint32
//  10  salt (16 bytes)
//  26  IV (12 bytes)
//  38  encrypted content, then the 16-byte tag; the first 38 bytes are authenticated with it

namespace {

namespace stdfs = std::filesystem;
using Kind = SaveError::Kind;
using Bytes = std::string;

constexpr char kMagic[4] = {'C', 'I', 'V', 'S'};
constexpr uint8_t kVersion = 1;
constexpr uint8_t kModePlain = 0;
constexpr uint8_t kModeAes = 1;
constexpr size_t kHeaderSize = 6;
constexpr size_t kPrefixSize = 38;
constexpr size_t kSaltSize = 16;
constexpr size_t kIvSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kDigestSize = 32;
constexpr uint32_t kIterations = 100'000;
// A file may name another count (a later build may raise it), within reason: a hostile file must not
// stall the game for minutes.
constexpr uint32_t kMinIterations = 10'000;
constexpr uint32_t kMaxIterations = 2'000'000;
// The JSON of a file: a late game's record is a few megabytes; a file far past that is not one the game
// wrote, and reading it would only exhaust the memory.
const engine::JsonLimits kContentLimits{size_t{256} << 20, 256};
// The largest read buffer kept for the next read: many times a late game's record.
constexpr size_t kKeptReadBuffer = size_t{32} << 20;

using Key = std::array<unsigned char, kKeySize>;

const unsigned char* U(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
unsigned char* U(char* p) { return reinterpret_cast<unsigned char*>(p); }

[[noreturn]] void Fail(Kind kind, const stdfs::path& path, const std::string& why) {
  throw SaveError(kind, "save file " + path.string() + ": " + why);
}

Bytes Header(uint8_t mode) {
  Bytes h(kMagic, sizeof kMagic);
  h.push_back(static_cast<char>(kVersion));
  h.push_back(static_cast<char>(mode));
  return h;
}

Bytes Sha256(std::string_view a, std::string_view b, const stdfs::path& path) {
  Bytes out(kDigestSize, '\0');
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned int len = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), a.data(), a.size()) != 1 || EVP_DigestUpdate(ctx.get(), b.data(), b.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), U(out.data()), &len) != 1 || len != kDigestSize)
    Fail(Kind::Io, path, "cannot compute the checksum");
  return out;
}

// The key derived last: a save rewritten many times with one password derives its key once. Saves
// reuse the salt of this key; every encryption still takes a fresh random IV.
struct KeyCache {
  std::mutex mutex;
  bool valid = false;
  std::string password;
  Bytes salt;
  uint32_t iterations = 0;
  Key key{};
  ~KeyCache() {
    OPENSSL_cleanse(key.data(), key.size());
    if (!password.empty()) OPENSSL_cleanse(password.data(), password.size());
  }
};

KeyCache& TheKeyCache() {
  static KeyCache cache;
  return cache;
}

Key Derive(const std::string& password, const Bytes& salt, uint32_t iterations, const stdfs::path& path) {
  KeyCache& c = TheKeyCache();
  std::lock_guard lock(c.mutex);
  if (c.valid && c.password == password && c.salt == salt && c.iterations == iterations) return c.key;
  Key key{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), U(salt.data()),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(key.size()), key.data()) != 1)
    Fail(Kind::Io, path, "cannot derive the key");
  OPENSSL_cleanse(c.password.data(), c.password.size());
  c.valid = true;
  c.password = password;
  c.salt = salt;
  c.iterations = iterations;
  c.key = key;
  return key;
}

/// The salt for a new file: the cached key's when it was made from the same password.
Bytes SaltFor(const std::string& password, const stdfs::path& path) {
  {
    KeyCache& c = TheKeyCache();
    std::lock_guard lock(c.mutex);
    if (c.valid && c.password == password && c.iterations == kIterations) return c.salt;
  }
  Bytes salt(kSaltSize, '\0');
  if (RAND_bytes(U(salt.data()), static_cast<int>(salt.size())) != 1) Fail(Kind::Io, path, "no random bytes");
  return salt;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

/// Encrypts buf in place: buf holds kPrefixSize bytes of room, then the content; the prefix is filled in
/// and the tag appended.
void EncryptInPlace(Bytes& buf, const std::string& password, const stdfs::path& path) {
  const size_t contentSize = buf.size() - kPrefixSize;
  if (contentSize > static_cast<size_t>(INT_MAX) - kPrefixSize - kTagSize) Fail(Kind::Io, path, "too large");
  const Bytes salt = SaltFor(password, path);
  Key key = Derive(password, salt, kIterations, path);
  Bytes iv(kIvSize, '\0');
  if (RAND_bytes(U(iv.data()), static_cast<int>(iv.size())) != 1) Fail(Kind::Io, path, "no random bytes");

  Bytes prefix = Header(kModeAes);
  for (int i = 0; i < 4; ++i) prefix.push_back(static_cast<char>((kIterations >> (8 * i)) & 0xff));
  prefix += salt;
  prefix += iv;
  std::memcpy(buf.data(), prefix.data(), kPrefixSize);
  buf.resize(kPrefixSize + contentSize + kTagSize);
  unsigned char* content = U(buf.data() + kPrefixSize);

  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  int total = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvSize), nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), U(iv.data())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, U(buf.data()), static_cast<int>(kPrefixSize)) == 1 &&
            EVP_EncryptUpdate(ctx.get(), content, &len, content, static_cast<int>(contentSize)) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), content + total, &len) == 1;
  total += len;
  ok = ok && static_cast<size_t>(total) == contentSize &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                           buf.data() + kPrefixSize + contentSize) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) Fail(Kind::Io, path, "encryption failed");
}

Bytes Decrypt(const Bytes& file, const std::string& password, const stdfs::path& path) {
  if (file.size() < kPrefixSize + kTagSize) Fail(Kind::Damaged, path, "cut short");
  uint32_t iterations = 0;
  for (int i = 0; i < 4; ++i) iterations |= static_cast<uint32_t>(static_cast<unsigned char>(file[6 + i])) << (8 * i);
  if (iterations < kMinIterations || iterations > kMaxIterations)
    Fail(Kind::Damaged, path, "key-derivation count " + std::to_string(iterations) + " out of range");
  if (file.size() > static_cast<size_t>(INT_MAX)) Fail(Kind::Damaged, path, "too large");
  const Bytes salt = file.substr(10, kSaltSize);
  Key key = Derive(password, salt, iterations, path);
  const size_t contentSize = file.size() - kPrefixSize - kTagSize;
  Bytes tag = file.substr(file.size() - kTagSize);
  Bytes out(contentSize, '\0');

  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  int total = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvSize), nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), U(file.data() + 26)) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, U(file.data()), static_cast<int>(kPrefixSize)) == 1 &&
            EVP_DecryptUpdate(ctx.get(), U(out.data()), &len, U(file.data() + kPrefixSize),
                              static_cast<int>(contentSize)) == 1;
  total = len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1;
  // The tag is checked here: nothing decrypted is used unless it matches.
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), U(out.data() + total), &len) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) Fail(Kind::WrongPasswordOrDamaged, path, "does not open with this password, or is damaged");
  return out;
}

/// Room for the prefix, to which the content is appended before Seal.
Bytes Unsealed() { return Bytes(kPrefixSize, '\0'); }

/// Makes the file's bytes of out (room for the prefix, then the content) where they lie: the checksum, or
/// the encryption.
void Seal(Bytes& out, const SaveSettings& s, const stdfs::path& path) {
  if (s.encrypt) {
    EncryptInPlace(out, s.password, path);
    return;
  }
  const Bytes header = Header(kModePlain);
  std::memcpy(out.data(), header.data(), kHeaderSize);
  const Bytes digest = Sha256(std::string_view(out.data(), kHeaderSize),
                              std::string_view(out.data() + kPrefixSize, out.size() - kPrefixSize), path);
  std::memcpy(out.data() + kHeaderSize, digest.data(), kDigestSize);
}

/// JSON text of a value; text that is not valid UTF-8 cannot be stored in JSON, so it is replaced rather
/// than losing the save.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

/// The checked content of the file, its JSON text, into file. Throws SaveError.
void ReadContentInto(const stdfs::path& path, const SaveSettings& s, Bytes& file) {
  std::string error;
  const size_t limit = kPrefixSize + kTagSize + kContentLimits.maxBytes;
  if (!engine::fs::ReadFileInto(path, file, &error, limit + 1)) {
    std::error_code ec;
    if (!stdfs::exists(path, ec)) Fail(Kind::MissingFile, path, "no such file");
    Fail(Kind::Io, path, error);
  }
  if (file.size() > limit) Fail(Kind::Damaged, path, "larger than any save file (" + std::to_string(limit) + " bytes)");
  if (file.size() < kPrefixSize || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
    Fail(Kind::Damaged, path, "not a save file, or cut short");
  const auto version = static_cast<uint8_t>(file[4]);
  if (version != kVersion) Fail(Kind::Damaged, path, "unknown format version " + std::to_string(version));
  const auto mode = static_cast<uint8_t>(file[5]);
  if (mode != kModePlain && mode != kModeAes) Fail(Kind::Damaged, path, "unknown mode " + std::to_string(mode));
  if ((mode == kModeAes) != s.encrypt)
    Fail(Kind::WrongPasswordOrDamaged, path, s.encrypt ? "the file is not encrypted" : "the file is encrypted");
  if (mode == kModeAes) {
    file = Decrypt(file, s.password, path);
    return;
  }
  const std::string_view body(file.data() + kPrefixSize, file.size() - kPrefixSize);
  if (Sha256(std::string_view(file.data(), kHeaderSize), body, path) != std::string_view(file).substr(kHeaderSize, kDigestSize))
    Fail(Kind::Damaged, path, "checksum mismatch");
  // The content stays in the buffer it was read into: only the prefix goes.
  file.erase(0, kPrefixSize);
}

/// The checked content of the file: its JSON text. Throws SaveError.
Bytes ReadContent(const stdfs::path& path, const SaveSettings& s) {
  Bytes file;
  ReadContentInto(path, s, file);
  return file;
}

/// The JSON object of all keys of the file; throws SaveError.
Json ReadDocument(const stdfs::path& path, const SaveSettings& s) {
  const Bytes content = ReadContent(path, s);
  Json doc;
  try {
    doc = engine::ParseJson(content, kContentLimits);
  } catch (const nlohmann::json::exception& e) {
    Fail(Kind::Damaged, path, e.what());
  }
  if (!doc.is_object()) Fail(Kind::Damaged, path, "content is not a JSON object");
  return doc;
}

/// Passes on the events of the value under one key of the file's top-level object and checks the rest
/// without keeping it. A key written twice is passed on twice: the later value is the file's, as for a
/// parsed document.
class KeyFilter final : public nlohmann::json_sax<Json> {
 public:
  KeyFilter(const std::string& key, nlohmann::json_sax<Json>& target, const stdfs::path& path)
      : key_(key), target_(target), path_(path) {}
  bool found() const { return found_; }

  bool null() override { return Scalar([&] { return target_.null(); }); }
  bool boolean(bool v) override { return Scalar([&] { return target_.boolean(v); }); }
  bool number_integer(number_integer_t v) override { return Scalar([&] { return target_.number_integer(v); }); }
  bool number_unsigned(number_unsigned_t v) override { return Scalar([&] { return target_.number_unsigned(v); }); }
  bool number_float(number_float_t v, const string_t& text) override {
    return Scalar([&] { return target_.number_float(v, text); });
  }
  bool string(string_t& v) override { return Scalar([&] { return target_.string(v); }); }
  bool binary(binary_t& v) override { return Scalar([&] { return target_.binary(v); }); }
  bool start_object(std::size_t n) override { return Open(true, [&] { return target_.start_object(n); }); }
  bool start_array(std::size_t n) override { return Open(false, [&] { return target_.start_array(n); }); }
  bool end_object() override { return Close([&] { return target_.end_object(); }); }
  bool end_array() override { return Close([&] { return target_.end_array(); }); }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      passing_ = k == key_;
      found_ = found_ || passing_;
      return true;
    }
    return !passing_ || target_.key(k);
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception& e) override {
    Fail(Kind::Damaged, path_, e.what());
  }

 private:
  void TopMustBeObject(bool isObject) const {
    if (depth_ == 0 && !isObject) Fail(Kind::Damaged, path_, "content is not a JSON object");
  }
  template <class F>
  bool Scalar(F pass) {
    TopMustBeObject(false);
    if (!passing_) return true;
    if (depth_ == 1) passing_ = false;  // the whole value was this one event
    return pass();
  }
  template <class F>
  bool Open(bool isObject, F pass) {
    TopMustBeObject(isObject);
    ++depth_;
    return !passing_ || pass();
  }
  template <class F>
  bool Close(F pass) {
    --depth_;
    if (!passing_) return true;
    if (depth_ == 1) passing_ = false;
    return pass();
  }

  const std::string& key_;
  nlohmann::json_sax<Json>& target_;
  const stdfs::path& path_;
  int depth_ = 0;  ///< 1 inside the top-level object
  bool passing_ = false;
  bool found_ = false;
};

void WriteBytes(const stdfs::path& path, Bytes& out, const SaveSettings& s) {
  Seal(out, s, path);
  std::string error;
  if (!engine::fs::WriteFileAtomic(path, out, &error)) Fail(Kind::Io, path, error);
}

void WriteDocument(const stdfs::path& path, const Json& doc, const SaveSettings& s) {
  Bytes out = Unsealed();
  out += Dump(doc);
  WriteBytes(path, out, s);
}

/// The document a change is made to: the file's, or an empty one when there is none or it cannot be read
/// (the unreadable file is then kept aside).
Json DocumentToChange(const stdfs::path& path, const SaveSettings& s) {
  try {
    return ReadDocument(path, s);
  } catch (const SaveError& e) {
    if (e.kind() == Kind::Io) throw;
    if (e.kind() != Kind::MissingFile) {
      // Never write over what the player had: the unreadable file stays beside the new one.
      std::string error;
      const auto aside = engine::fs::MoveAside(path, ".damaged", &error);
      if (!aside) Fail(Kind::Io, path, error);
      Debug::LogWarning(std::string(e.what()) + "; kept aside as " + aside->string());
    }
  }
  return Json::object();
}

}  // namespace

SaveSettings& SaveFile::Default() {
  static SaveSettings settings;
  return settings;
}

stdfs::path SaveFile::ResolvePath(const SaveSettings& s) {
  const stdfs::path p(s.path);
  return p.is_absolute() ? p : engine::Paths::PersistentDataPath() / p;
}

bool SaveFile::FileExists(const SaveSettings& s) {
  std::error_code ec;
  return stdfs::is_regular_file(ResolvePath(s), ec);
}

bool SaveFile::KeyExists(const std::string& key, const SaveSettings& s) {
  const stdfs::path path = ResolvePath(s);
  std::error_code ec;
  if (!stdfs::exists(path, ec)) return false;
  return ReadDocument(path, s).contains(key);
}

Json SaveFile::LoadJson(const std::string& key, const SaveSettings& s) {
  const stdfs::path path = ResolvePath(s);
  Json doc = ReadDocument(path, s);
  auto it = doc.find(key);
  if (it == doc.end()) Fail(Kind::MissingKey, path, "no key \"" + key + "\"");
  return std::move(*it);
}

void SaveFile::SaveJson(const std::string& key, const Json& value, const SaveSettings& s) {
  SaveJson(key, Json(value), s);
}

void SaveFile::SaveJson(const std::string& key, Json&& value, const SaveSettings& s) {
  const stdfs::path path = ResolvePath(s);
  Json doc = DocumentToChange(path, s);
  doc[key] = std::move(value);
  WriteDocument(path, doc, s);
}

void SaveFile::SaveText(const std::string& key, const std::function<void(std::string&)>& write,
                        const SaveSettings& s) {
  const stdfs::path path = ResolvePath(s);
  const Json doc = DocumentToChange(path, s);
  // The document is written key by key, the value under key by write, in its place when the file had it.
  // A late game's record is large: its buffer is kept for the next save of the thread, which then neither
  // grows it step by step nor touches fresh pages.
  thread_local Bytes buffer;
  Bytes& out = buffer;
  out.assign(kPrefixSize, '\0');
  out += '{';
  bool written = false;
  auto writeValue = [&] {
#ifndef NDEBUG
    const size_t start = out.size();
#endif
    write(out);
#ifndef NDEBUG
    // A writer that produced anything but one JSON value would leave a file that never reads again.
    if (!Json::accept(std::string_view(out).substr(start)))
      throw std::logic_error("save key \"" + key + "\": the writer produced no JSON value");
#endif
    written = true;
  };
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it != doc.begin()) out += ',';
    out += Dump(it.key());
    out += ':';
    if (it.key() == key) {
      writeValue();
    } else {
      out += Dump(*it);
    }
  }
  if (!written) {
    if (!doc.empty()) out += ',';
    out += Dump(key);
    out += ':';
    writeValue();
  }
  out += '}';
  WriteBytes(path, out, s);
}

bool SaveFile::LoadSax(const std::string& key, nlohmann::json_sax<Json>& sax, const SaveSettings& s,
                       const std::function<void(std::string&)>& edit) {
  const stdfs::path path = ResolvePath(s);
  // A late game's record is large: a plain file's buffer is kept for the next read of the thread, unless it
  // is unusually large (an encrypted file's text is not kept about).
  thread_local Bytes plainBuffer;
  Bytes encryptedBuffer;
  Bytes& content = s.encrypt ? encryptedBuffer : plainBuffer;
  struct Release {
    Bytes& buffer;
    ~Release() {
      if (buffer.capacity() > kKeptReadBuffer) Bytes().swap(buffer);
    }
  } release{content};
  ReadContentInto(path, s, content);
  KeyFilter filter(key, sax, path);
  bool completed = false;
  try {
    engine::CheckJsonSize(content, kContentLimits);
    if (edit) edit(content);
    // The nesting is checked on the text as it is parsed. A plain text (all the game writes) is read by the
    // quick reader, whose check of the text is its check of the nesting too.
    if (engine::IsPlainJsonDocument(content, kContentLimits.maxDepth, kContentLimits.maxKeys)) {
      completed = engine::SaxParsePlain(content, filter);
    } else {
      engine::CheckJsonLimits(content, kContentLimits);
      completed = Json::sax_parse(content.begin(), content.end(), &filter);
    }
  } catch (const nlohmann::json::exception& e) {
    // The handler's own conversions failing: the value is not what the file should hold.
    Fail(Kind::Damaged, path, e.what());
  }
  if (!completed) return false;
  if (!filter.found()) Fail(Kind::MissingKey, path, "no key \"" + key + "\"");
  return true;
}

void SaveFile::DeleteKey(const std::string& key, const SaveSettings& s) {
  const stdfs::path path = ResolvePath(s);
  std::error_code ec;
  if (!stdfs::exists(path, ec)) return;
  Json doc = ReadDocument(path, s);
  if (doc.erase(key) > 0) WriteDocument(path, doc, s);
}

void SaveFile::DeleteFile(const SaveSettings& s) { engine::fs::RemoveFile(ResolvePath(s)); }

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::Settings, "the save library's default settings",
                                          [] { SaveFile::Default() = SaveSettings{}; });
}  // namespace
