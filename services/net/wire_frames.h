// Frames and records of the game-server stream, the call payload, and the cutting of frames from reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "services/net/wire.h"
#include "services/net/wire_types.h"

namespace net {

inline constexpr size_t kFrameHeader = 5;            ///< body length (4 bytes) and the check byte
inline constexpr int64_t kMaxFrameBody = 5'242'880;  ///< a longer (or negative) length is refused
inline constexpr size_t kFrameSplit = 1300;          ///< ordinary records are spread over frames of this size
inline constexpr size_t kMaxRecordsPerFrame = 1000;
inline constexpr size_t kLargeRecord = 32767;        ///< a raw record with more data ends its frame
inline constexpr uint8_t kCallMarker = 0x44;         ///< "D": a remote call
inline constexpr uint8_t kRawMarker = 0x4A;          ///< "J": a control message

/// Command numbers of the stream.
namespace cmd {
inline constexpr uint8_t kRequest = 0;   ///< the game's ordinary requests
inline constexpr uint8_t kLogin = 1;     ///< "Login", "Register"; and the server's calls
inline constexpr uint8_t kHeartbeat = 8;
inline constexpr uint8_t kHeartbeatAnswer = 9;
inline constexpr uint8_t kIdentify = 18;
inline constexpr uint8_t kMarkConnected = 21;
inline constexpr uint8_t kPing = 24;
inline constexpr uint8_t kPong = 25;
inline constexpr uint8_t kFileChunk = 30;
inline constexpr uint8_t kNextChunk = 31;
inline constexpr uint8_t kQueuePosition = 35;
inline constexpr uint8_t kQueueCancelled = 36;
inline constexpr uint8_t kServerFull = 37;
/// The server's calls to the game travel with one of these.
bool IsServerCall(uint8_t command);
}  // namespace cmd

/// One typed parameter of a call.
struct WireParam {
  const WireType* type = nullptr;
  WireValue value;
};

/// A remote call: a method name (the game never numbers its calls) and positional parameters.
struct WireCall {
  std::string method;
  bool numbered = false;
  uint16_t number = 0;
  std::vector<WireParam> params;
};

/// The call payload: flags, name, then each parameter's type name and value. False with a reason when a
/// parameter cannot be represented; out is then left as it was.
bool EncodeCall(const WireCall& call, Bytes& out, std::string* error);
/// Reads a payload that ends with the data; false with a reason ("找不到类型:" and the name for a type that
/// resolves to none).
bool DecodeCall(const uint8_t* data, size_t size, const WireTypes& types, WireCall& out, std::string* error);

/// A record inside a frame body.
struct RecordView {
  uint8_t marker = 0;
  uint8_t command = 0;
  std::span<const uint8_t> data;
};

/// Appends one record (marker, command, var data length, data) to a frame body.
void AppendRecord(Bytes& body, uint8_t marker, uint8_t command, std::span<const uint8_t> data);

/// Reads the next record of a frame body. False at the end of the body, and when the body cannot go on:
/// bad marker (`badMarker`, the rest of the frame is dropped) or data that runs past the end.
bool NextRecord(ByteReader& body, RecordView& out, bool* badMarker);

/// Appends a whole frame (length, check byte, body) to out.
void AppendFrame(Bytes& out, std::span<const uint8_t> body);

/// Builds the frames of one send pass: records are gathered into a body and a body becomes a frame when the
/// next record would bring it to the split size (ordinary records only), after 1,000 records, or right after
/// a large raw record. Frames are appended to the output as they are completed; an empty body is never sent.
class FrameBuilder {
 public:
  FrameBuilder(Bytes& out, bool split) : out_(out), split_(split) {}
  void Add(uint8_t marker, uint8_t command, std::span<const uint8_t> data);
  /// Completes the frame being built.
  void Finish();

 private:
  Bytes& out_;
  bool split_;
  Bytes body_;
  size_t records_ = 0;
};

/// Cuts frames from the bytes of the stream as they are read.
class FrameReader {
 public:
  enum class Problem {
    None,
    BadCheck,   ///< the check byte does not match the length: everything buffered was dropped
    BadLength,  ///< a negative length or one above kMaxFrameBody: everything buffered was dropped
  };

  void Feed(const uint8_t* data, size_t size);
  /// The next complete frame's body, valid until the next Feed or Next; false when no whole frame is
  /// buffered or when a problem dropped the buffer (problem says which).
  bool Next(std::span<const uint8_t>& body, Problem& problem);
  void Clear();
  size_t Buffered() const { return buffer_.size() - start_; }

 private:
  Bytes buffer_;
  size_t start_ = 0;
};

}  // namespace net
