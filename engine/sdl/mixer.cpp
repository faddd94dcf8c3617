// Clips converted once to the device's format, tracks on reserved mixer channels, one-shots on the rest.
#include "engine/sdl/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace engine::sdl {

namespace {

// Plays audio clips through SDL_mixer. OpenMixer starts SDL audio, opens the device and hands the
// format it reports to a MixerBackend, which converts a clip on first use and caches the result by
// the clip's address. Channels 0 to 15 are kept for tracks and picked by FreeTrackChannel, while
// one-shots take a free channel from 16 to 47. tracks_ remembers which channel and chunk a track
// was given, and an entry counts only while that channel still plays that chunk.
constexpr int kTrackChannels = 16;
constexpr int kAllChannels = 48;

// A volume of 0.5 becomes 64, as MIX_MAX_VOLUME is 128. NaN is caught first because clamp would
// pass it on to lround.
int Vol(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

class MixerBackend : public audio::Backend {
 public:
  MixerBackend(int freq, Uint16 format, int channels) : freq_(freq), format_(format), channels_(channels) {}
  ~MixerBackend() override {
    // Playback stops before the chunks are freed; the sample buffers in chunks_ go only after this
    // body, when the members are destroyed.
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void PlayOneShot(const audio::ClipPtr& clip, float volume) override {
    Mix_Chunk* chunk = Chunk(clip);
    if (chunk == nullptr) return;
    // The mixer picks the channel, so the volume can only be set afterwards; with no unreserved
    // channel free the sound is dropped.
    const int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch >= 0) Mix_Volume(ch, Vol(volume));
  }

  void PlayTrack(int track, const audio::ClipPtr& clip, float volume, bool loop) override {
    StopTrack(track);
    Mix_Chunk* chunk = Chunk(clip);
    if (chunk == nullptr) return;
    const int ch = FreeTrackChannel();
    if (ch < 0) return;
    // Channels keep their last volume, so it is set before the first sample plays.
    Mix_Volume(ch, Vol(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return;
    tracks_[track] = Playing{ch, chunk};
  }

  void SetTrackVolume(int track, float volume) override {
    if (int ch = Channel(track); ch >= 0) Mix_Volume(ch, Vol(volume));
  }

  void StopTrack(int track) override {
    if (int ch = Channel(track); ch >= 0) Mix_HaltChannel(ch);
    tracks_.erase(track);
  }

  void StopAll() override {
    Mix_HaltChannel(-1);
    tracks_.clear();
  }

 private:
  struct Converted {
    audio::ClipPtr clip;  ///< keeps the clip (and so its address) alive
    std::vector<Uint8> data;
    Mix_Chunk* chunk = nullptr;
  };
  struct Playing {
    int channel;
    Mix_Chunk* chunk;
  };

  /// The track's channel while it still plays the track's clip (a finished channel may be reused).
  int Channel(int track) {
    auto it = tracks_.find(track);
    if (it == tracks_.end()) return -1;
    const int ch = it->second.channel;
    if (Mix_Playing(ch) == 0 || Mix_GetChunk(ch) != it->second.chunk) {
      tracks_.erase(it);
      return -1;
    }
    return ch;
  }

  int FreeTrackChannel() {
    // Finished tracks go first: a stale entry could otherwise match again once its channel plays
    // the same clip for another track.
    for (auto it = tracks_.begin(); it != tracks_.end();) {
      const bool done = Mix_Playing(it->second.channel) == 0 || Mix_GetChunk(it->second.channel) != it->second.chunk;
      it = done ? tracks_.erase(it) : std::next(it);
    }
    for (int ch = 0; ch < kTrackChannels; ++ch) {
      bool owned = false;
      for (const auto& [track, p] : tracks_) owned = owned || p.channel == ch;
      if (!owned && Mix_Playing(ch) == 0) return ch;
    }
    return -1;
  }

  Mix_Chunk* Chunk(const audio::ClipPtr& clip) {
    if (!clip || clip->samples.empty() || clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0) return nullptr;
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.chunk;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate, format_,
                          static_cast<Uint8>(channels_), freq_) < 0)
      return nullptr;
    Converted c;
    c.clip = clip;
    const size_t bytes = clip->samples.size() * sizeof(int16_t);
    // Conversion works in place, so the buffer needs room for the largest intermediate size: 2000
    // bytes with len_mult 2 take 4000.
    c.data.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(c.data.data(), clip->samples.data(), bytes);
    if (cvt.needed != 0) {
      cvt.buf = c.data.data();
      cvt.len = static_cast<int>(bytes);
      if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
      c.data.resize(static_cast<size_t>(cvt.len_cvt));
    }
    // The chunk points into data without copying it. The move into chunks_ keeps the vector's heap
    // block, so the pointer stays valid.
    c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
    if (c.chunk == nullptr) return nullptr;
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(clip.get(), std::move(c));
    return chunk;
  }

  int freq_;
  Uint16 format_;
  int channels_;
  std::map<const audio::Clip*, Converted> chunks_;
  std::map<int, Playing> tracks_;
};

}  // namespace

std::shared_ptr<audio::Backend> OpenMixer(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (Mix_OpenAudio(audio::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("no audio device (") + Mix_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  // Reserving is capped at the channels that exist, so the allocation comes first; 32 remain for
  // one-shots.
  Mix_AllocateChannels(kAllChannels);
  Mix_ReserveChannels(kTrackChannels);
  return std::make_shared<MixerBackend>(freq, format, channels);
}

}  // namespace engine::sdl
