// Frames, records and call payloads.
#include "services/net/wire_frames.h"

namespace net {

// Turns calls into stream bytes and back through three nested layers: a call payload sits in a
// record, and records sit in the body of a frame behind a length and a check byte. For sending,
// records are gathered by FrameBuilder, and Finish must follow the last Add or the records still
// gathered never reach the output. For receiving, bytes are fed to FrameReader, Next is repeated
// until it returns false, NextRecord walks each body, and DecodeCall reads the data of a call.
bool cmd::IsServerCall(uint8_t command) {
  switch (command) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 23: return true;
    default: return false;
  }
}

bool EncodeCall(const WireCall& call, Bytes& out, std::string* error) {
  // Built apart from out, so that a parameter failing halfway leaves no partial call there.
  Bytes payload;
  ByteWriter w(payload);
  // Bit 0 announces a name and bit 1 a number: a named call starts with 1, a named and numbered
  // one with 3.
  w.Byte(static_cast<uint8_t>((call.method.empty() ? 0 : 1) | (call.numbered ? 2 : 0)));
  if (!call.method.empty() && !w.Text(call.method)) {
    if (error) *error = "method name longer than 65535 bytes";
    return false;
  }
  if (call.numbered) w.Var(call.number);
  for (const WireParam& p : call.params) {
    if (p.type == nullptr) {
      if (error) *error = "parameter without a type";
      return false;
    }
    w.Text(p.type->name);
    if (!EncodeObject(*p.type, p.value, w, error)) return false;
  }
  out.insert(out.end(), payload.begin(), payload.end());
  return true;
}

bool DecodeCall(const uint8_t* data, size_t size, const WireTypes& types, WireCall& out, std::string* error) {
  ByteReader in(data, size);
  WireCall call;
  uint8_t flags = 0;
  if (!in.Byte(flags)) {
    if (error) *error = "empty call";
    return false;
  }
  if ((flags & 1u) && !in.Text(call.method)) {
    if (error) *error = "method name cut short";
    return false;
  }
  if (flags & 2u) {
    uint64_t number = 0;
    if (!in.Var(number, 2)) {
      if (error) *error = "method number cut short";
      return false;
    }
    call.numbered = true;
    call.number = static_cast<uint16_t>(number);
  }
  // One budget for the whole call, shared by its parameters, so many small ones cannot exceed the
  // limit together.
  size_t budget = kMaxDecodedValues;
  std::string typeName;
  // No parameter count is sent; the end of the data ends the list, so size must cover exactly this
  // payload.
  while (!in.AtEnd()) {
    if (!in.Text(typeName)) {
      if (error) *error = "type name cut short";
      return false;
    }
    const WireType* type = types.Resolve(typeName);
    if (type == nullptr) {
      if (error) *error = "找不到类型:" + typeName;
      return false;
    }
    WireParam p;
    p.type = type;
    if (!DecodeObject(*type, in, p.value, &budget, error)) return false;
    call.params.push_back(std::move(p));
  }
  out = std::move(call);
  return true;
}

void AppendRecord(Bytes& body, uint8_t marker, uint8_t command, std::span<const uint8_t> data) {
  ByteWriter w(body);
  w.Byte(marker);
  w.Byte(command);
  // 300 bytes of data under command 0 and the call marker start 44 00 02 2C 01.
  w.Var(data.size());
  w.Raw(data.data(), data.size());
}

bool NextRecord(ByteReader& body, RecordView& out, bool* badMarker) {
  if (badMarker) *badMarker = false;
  uint8_t marker = 0;
  uint8_t command = 0;
  uint64_t length = 0;
  if (!body.Byte(marker)) return false;
  if (marker != kCallMarker && marker != kRawMarker) {
    if (badMarker) *badMarker = true;
    return false;
  }
  const uint8_t* data = nullptr;
  if (!body.Byte(command) || !body.Var(length) || length > body.Left() || !body.Take(static_cast<size_t>(length), data))
    return false;
  out.marker = marker;
  out.command = command;
  out.data = std::span<const uint8_t>(data, static_cast<size_t>(length));
  return true;
}

void AppendFrame(Bytes& out, std::span<const uint8_t> body) {
  ByteWriter w(out);
  // out may already hold earlier frames, so the hash must start at this frame's own length bytes.
  const size_t at = out.size();
  w.Int32LE(static_cast<int32_t>(body.size()));
  w.Byte(PearsonHash(out.data() + at, 4));
  w.Raw(body.data(), body.size());
}

void FrameBuilder::Add(uint8_t marker, uint8_t command, std::span<const uint8_t> data) {
  // With 1000 bytes gathered, 280 more of data make 1000 + 5 + 280 + 15 = 1300 and close the frame
  // first; 279 still fit.
  if (split_ && records_ > 0 && body_.size() + kFrameHeader + data.size() + 15 >= kFrameSplit) Finish();
  AppendRecord(body_, marker, command, data);
  ++records_;
  if (records_ >= kMaxRecordsPerFrame || (marker == kRawMarker && data.size() > kLargeRecord)) Finish();
}

void FrameBuilder::Finish() {
  if (records_ > 0) AppendFrame(out_, body_);
  body_.clear();
  records_ = 0;
}

void FrameReader::Feed(const uint8_t* data, size_t size) {
  // Move the unread rest to the front once the read part dominates, so the buffer does not creep.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

bool FrameReader::Next(std::span<const uint8_t>& body, Problem& problem) {
  problem = Problem::None;
  const size_t have = buffer_.size() - start_;
  if (have < kFrameHeader) return false;
  const uint8_t* p = buffer_.data() + start_;
  // The check comes before the length is used. With a wrong length the start of the next frame is
  // unknown, so the whole buffer goes.
  if (PearsonHash(p, 4) != p[4]) {
    Clear();
    problem = Problem::BadCheck;
    return false;
  }
  const auto length = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  if (length < 0 || length > kMaxFrameBody) {
    Clear();
    problem = Problem::BadLength;
    return false;
  }
  // The frame is incomplete: start_ stays put, and the header is checked again after the next
  // Feed.
  if (have < kFrameHeader + static_cast<size_t>(length)) return false;
  body = std::span<const uint8_t>(p + kFrameHeader, static_cast<size_t>(length));
  start_ += kFrameHeader + static_cast<size_t>(length);
  return true;
}

void FrameReader::Clear() {
  buffer_.clear();
  start_ = 0;
}

}  // namespace net
