// Cost of the game-server receive path: cutting chat frames from the stream and decoding their calls.
#include <benchmark/benchmark.h>

#include <string>

#include "services/net/wire_frames.h"
#include "services/net/wire_game_types.h"

namespace {

// One frame per chat line, as the server pushes them: "Chat" with a text of 10 to 40 characters.
net::Bytes ChatStream(int frames) {
  net::Bytes stream;
  for (int i = 0; i < frames; ++i) {
    net::WireCall call;
    call.method = "Chat";
    // The filler grows with the index and wraps: i = 29 gives 39 letters, i = 30 is back to 10.
    call.params.push_back(net::Param(std::string("玩家") + std::to_string(i) + "：" + std::string(10 + i % 30, 'x')));
    net::Bytes payload;
    net::EncodeCall(call, payload, nullptr);
    // Three layers are nested here: the call's bytes go into a record, the record into a frame.
    // Payload and body start empty for each line; only the stream accumulates.
    net::Bytes body;
    net::AppendRecord(body, net::kCallMarker, net::cmd::kLogin, payload);
    net::AppendFrame(stream, body);
  }
  return stream;
}

// Undoes the nesting of ChatStream, from frame to record to call. The stream is built once,
// outside the timing.
void BM_DecodeChatFrames(benchmark::State& state) {
  constexpr int kFrames = 4096;
  const net::Bytes stream = ChatStream(kFrames);
  const net::WireTypes& types = net::WireTypes::Game();
  size_t decoded = 0;
  for (auto _ : state) {
    net::FrameReader reader;
    // Reads of the receive thread's size.
    for (size_t at = 0; at < stream.size(); at += 65507) {
      // The last read is shorter when the stream is no multiple of 65507. Reads are cut without
      // regard to frame borders, so a frame may be split between two Feed calls, and one reader
      // has to serve the whole stream.
      const size_t n = std::min<size_t>(65507, stream.size() - at);
      reader.Feed(stream.data() + at, n);
      std::span<const uint8_t> body;
      net::FrameReader::Problem problem;
      while (reader.Next(body, problem)) {
        net::ByteReader in(body.data(), body.size());
        net::RecordView rec;
        while (net::NextRecord(in, rec, nullptr)) {
          net::WireCall call;
          if (net::DecodeCall(rec.data.data(), rec.data.size(), types, call, nullptr)) {
            // Index 0 needs no size check here, because ChatStream gives every call exactly one
            // parameter.
            benchmark::DoNotOptimize(net::WireTraits<std::string>::From(call.params[0].value));
            ++decoded;
          }
        }
      }
    }
  }
  // Every frame must decode in every iteration: 10 iterations require 40,960 calls. Otherwise the
  // speed would be that of skipped work.
  if (decoded != static_cast<size_t>(kFrames) * state.iterations()) state.SkipWithError("a frame did not decode");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeChatFrames);

}  // namespace
