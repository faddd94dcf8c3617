// The game-server stream's smallest pieces: variable-length integers, texts, the check byte, bounded reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

using Bytes = std::vector<uint8_t>;

/// Longest text the stream can carry: its length travels in two bytes.
inline constexpr size_t kMaxTextBytes = 65535;

/// The 8-bit Pearson hash (h = T[h ^ byte], from 0) that checks a frame's four length bytes.
uint8_t PearsonHash(const uint8_t* data, size_t size);

/// Appends to a byte buffer.
class ByteWriter {
 public:
  explicit ByteWriter(Bytes& out) : out_(out) {}

  void Byte(uint8_t b) { out_.push_back(b); }
  void Raw(const void* data, size_t size);
  /// 0 is the byte 0x00; any other value a count byte k (1 to 8) and its k low bytes, least significant first.
  void Var(uint64_t value);
  /// Empty is the byte 0x00; else 0x02, the UTF-8 length in two bytes little-endian, the bytes. False (and
  /// nothing written) for a text longer than kMaxTextBytes.
  bool Text(std::string_view text);
  void Int32LE(int32_t v);

 private:
  Bytes& out_;
};

/// Reads from a byte range; a read past the end fails and leaves the position where it was.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  bool AtEnd() const { return p_ == end_; }
  const uint8_t* Position() const { return p_; }

  bool Byte(uint8_t& out);
  /// A count byte up to maxBytes (the type's width) and that many little-endian bytes.
  bool Var(uint64_t& out, int maxBytes = 8);
  /// A count byte 0 to 4, that many little-endian length bytes, then the bytes; the length is checked
  /// against what is left before anything is copied.
  bool Text(std::string& out);
  /// n raw bytes, not copied.
  bool Take(size_t n, const uint8_t*& out);
  bool Skip(size_t n);

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace net
