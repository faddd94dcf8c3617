// The keyed save library's file format, its checks and its encryption.
#include "engine/storage/save_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/log.h"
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

Bytes Encrypt(const Bytes& content, const std::string& password, const stdfs::path& path) {
  if (content.size() > static_cast<size_t>(INT_MAX) - kPrefixSize - kTagSize) Fail(Kind::Io, path, "too large");
  const Bytes salt = SaltFor(password, path);
  Key key = Derive(password, salt, kIterations, path);
  Bytes iv(kIvSize, '\0');
  if (RAND_bytes(U(iv.data()), static_cast<int>(iv.size())) != 1) Fail(Kind::Io, path, "no random bytes");

  Bytes out = Header(kModeAes);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((kIterations >> (8 * i)) & 0xff));
  out += salt;
  out += iv;
  const size_t aadSize = out.size();
  out.resize(aadSize + content.size() + kTagSize);

  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  int total = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvSize), nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), U(iv.data())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, U(out.data()), static_cast<int>(aadSize)) == 1 &&
            EVP_EncryptUpdate(ctx.get(), U(out.data() + aadSize), &len, U(content.data()),
                              static_cast<int>(content.size())) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), U(out.data() + aadSize + total), &len) == 1;
  total += len;
  ok = ok && static_cast<size_t>(total) == content.size() &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                           out.data() + aadSize + content.size()) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) Fail(Kind::Io, path, "encryption failed");
  return out;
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

Bytes Encode(const Json& doc, const SaveSettings& s, const stdfs::path& path) {
  // Text that is not valid UTF-8 cannot be stored in JSON; it is replaced rather than losing the save.
  const Bytes content = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (s.encrypt) return Encrypt(content, s.password, path);
  Bytes out = Header(kModePlain);
  out += Sha256(out, content, path);
  out += content;
  return out;
}

/// The JSON object of all keys of the file; throws SaveError.
Json ReadDocument(const stdfs::path& path, const SaveSettings& s) {
  std::error_code ec;
  if (!stdfs::exists(path, ec)) Fail(Kind::MissingFile, path, "no such file");
  std::string error;
  const auto bytes = engine::fs::ReadFile(path, &error);
  if (!bytes) Fail(Kind::Io, path, error);
  const Bytes& file = *bytes;
  if (file.size() < kPrefixSize || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
    Fail(Kind::Damaged, path, "not a save file, or cut short");
  const auto version = static_cast<uint8_t>(file[4]);
  if (version != kVersion) Fail(Kind::Damaged, path, "unknown format version " + std::to_string(version));
  const auto mode = static_cast<uint8_t>(file[5]);
  if (mode != kModePlain && mode != kModeAes) Fail(Kind::Damaged, path, "unknown mode " + std::to_string(mode));
  if ((mode == kModeAes) != s.encrypt)
    Fail(Kind::WrongPasswordOrDamaged, path, s.encrypt ? "the file is not encrypted" : "the file is encrypted");

  Bytes content;
  if (mode == kModeAes) {
    content = Decrypt(file, s.password, path);
  } else {
    const std::string_view body(file.data() + kPrefixSize, file.size() - kPrefixSize);
    if (Sha256(std::string_view(file.data(), kHeaderSize), body, path) != file.substr(kHeaderSize, kDigestSize))
      Fail(Kind::Damaged, path, "checksum mismatch");
    content.assign(body);
  }
  Json doc;
  try {
    doc = Json::parse(content);
  } catch (const nlohmann::json::exception& e) {
    Fail(Kind::Damaged, path, e.what());
  }
  if (!doc.is_object()) Fail(Kind::Damaged, path, "content is not a JSON object");
  return doc;
}

void WriteDocument(const stdfs::path& path, const Json& doc, const SaveSettings& s) {
  std::string error;
  if (!engine::fs::WriteFileAtomic(path, Encode(doc, s, path), &error)) Fail(Kind::Io, path, error);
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
  const stdfs::path path = ResolvePath(s);
  Json doc = Json::object();
  try {
    doc = ReadDocument(path, s);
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
  doc[key] = value;
  WriteDocument(path, doc, s);
}

void SaveFile::DeleteKey(const std::string& key, const SaveSettings& s) {
  const stdfs::path path = ResolvePath(s);
  std::error_code ec;
  if (!stdfs::exists(path, ec)) return;
  Json doc = ReadDocument(path, s);
  if (doc.erase(key) > 0) WriteDocument(path, doc, s);
}

void SaveFile::DeleteFile(const SaveSettings& s) { engine::fs::RemoveFile(ResolvePath(s)); }
