// Sound: clips as PCM buffers by name, the backend that plays them, audio sources, and the clip synthesiser.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"

namespace engine::audio {

constexpr int kSampleRate = 44100;

/// A sound as signed 16-bit PCM at 44100 Hz; stereo samples are interleaved left, right.
struct Clip {
  std::string name;
  int channels = 1;  ///< 1 mono, 2 stereo
  int sampleRate = kSampleRate;
  std::vector<int16_t> samples;

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0; }
};
using ClipPtr = std::shared_ptr<const Clip>;

/// What plays the sound. Tracks are numbered by the caller (one per audio source): a track plays one clip
/// at a time, looping or once, and a new play on it replaces what it played. One-shots overlap freely.
/// Volumes are 0 to 1. Called on the main thread only; a backend keeps the clips it plays alive by their
/// shared pointer.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void PlayOneShot(const ClipPtr& clip, float volume) = 0;
  virtual void PlayTrack(int track, const ClipPtr& clip, float volume, bool loop) = 0;
  /// Changes the volume of what the track plays now (fades).
  virtual void SetTrackVolume(int track, float volume) = 0;
  virtual void StopTrack(int track) = 0;
  /// Stops every track and every one-shot.
  virtual void StopAll() = 0;
};

/// Plays nothing: the backend of headless runs and the default.
class SilentBackend : public Backend {
 public:
  void PlayOneShot(const ClipPtr&, float) override {}
  void PlayTrack(int, const ClipPtr&, float, bool) override {}
  void SetTrackVolume(int, float) override {}
  void StopTrack(int) override {}
  void StopAll() override {}
};

/// Remembers every call and the state of every track, for tests.
class RecordingBackend : public Backend {
 public:
  enum class Kind { OneShot, PlayTrack, SetTrackVolume, StopTrack, StopAll };
  struct Call {
    Kind kind;
    int track = -1;
    std::string clip;  ///< the clip's name ("" for calls without a clip)
    float volume = 0;
    bool loop = false;
  };
  struct TrackState {
    std::string clip;
    float volume = 0;
    bool loop = false;
    bool playing = false;
  };

  std::vector<Call> calls;
  std::map<int, TrackState> tracks;

  void PlayOneShot(const ClipPtr& clip, float volume) override;
  void PlayTrack(int track, const ClipPtr& clip, float volume, bool loop) override;
  void SetTrackVolume(int track, float volume) override;
  void StopTrack(int track) override;
  void StopAll() override;

  /// Names of the one-shots played, in order.
  std::vector<std::string> OneShots() const;
  /// The state of a track (a stopped, never-played one when the track is unknown).
  TrackState Track(int track) const;
  void Clear() {
    calls.clear();
    tracks.clear();
  }
};

/// The process-wide backend (silent until the front end installs another). Returns the previous one.
std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend);
Backend& CurrentBackend();
/// A new track number, distinct from every other handed out in this process.
int NewTrack();

/// Installs a backend for a scope and puts the previous one back (tests).
class ScopedBackend {
 public:
  explicit ScopedBackend(std::shared_ptr<Backend> backend) : previous_(SetBackend(std::move(backend))) {}
  ~ScopedBackend() { SetBackend(std::move(previous_)); }
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  std::shared_ptr<Backend> previous_;
};

/// The game's clips by name. Filled at start (the synthesised set, or clips a front end loads); clips are
/// immutable once added, so a pointer stays valid while anything plays it.
class ClipBank {
 public:
  /// Adds or replaces the clip of its name.
  static void Add(ClipPtr clip);
  /// The clip of that name, or null.
  static ClipPtr Get(const std::string& name);
  /// Every clip whose name starts with prefix, in name order.
  static std::vector<ClipPtr> WithPrefix(const std::string& prefix);
  /// Adds the synthesised game clips (MakeGameClips) once per process; later calls do nothing.
  static void EnsureGameClips();
  static void Clear();
};

/// A player of one clip at a time, like a speaker placed on a scene object: Play starts its clip from the
/// beginning (looping when loop is set), PlayOneShot overlaps any clip. A disabled source (or one on an
/// inactive object) plays nothing and stops what it played; a muted one plays at volume 0.
class AudioSource : public Component {
 public:
  AudioSource();
  ClipPtr clip;
  bool loop = false;
  bool playOnAwake = false;

  float volume() const { return volume_; }
  /// Clamped to 0..1; reaches the backend at once (fades set it every frame).
  void SetVolume(float v);
  bool mute() const { return mute_; }
  void SetMute(bool on);

  void Play();
  void Stop();
  void PlayOneShot(const ClipPtr& oneShot, float volumeScale = 1);
  /// A looping clip plays until stopped; a clip played once until its length has passed in real time.
  bool isPlaying() const;
  int track() const { return track_; }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float Effective() const { return mute_ ? 0.0f : volume_; }
  int track_;
  float volume_ = 1;
  bool mute_ = false;
  bool playing_ = false;
  double startedAt_ = 0;  ///< real time of the last Play
};

/// Building blocks of the synthesised sounds: mono float buffers at kSampleRate, -1 to 1.
namespace synth {
using Buffer = std::vector<float>;
enum class Wave { Sine, Square, Triangle, Saw };

/// A tone gliding from f0 to f1 Hz over the length (f1 = f0 for a steady pitch).
Buffer Tone(float f0, float f1, float seconds, Wave wave = Wave::Sine, float amplitude = 0.5f);
/// White noise from a fixed seed, optionally smoothed by a one-pole low-pass (0 = none, towards 1 = darker).
Buffer Noise(float seconds, float amplitude = 0.5f, float lowpass = 0, uint64_t seed = 1);
/// Attack, decay to the sustain level, release at the end (seconds; levels 0 to 1), in place.
void Envelope(Buffer& b, float attack, float decay, float sustain, float release);
/// Adds src into dst from offset seconds on, growing dst as needed.
void MixInto(Buffer& dst, const Buffer& src, float offsetSeconds = 0, float gain = 1);
/// Silence of that length.
Buffer Silence(float seconds);
/// Converts to a 16-bit clip (clipped to the range), optionally duplicated to stereo.
ClipPtr ToClip(const std::string& name, const Buffer& b, bool stereo = false);
}  // namespace synth

/// The game's own sounds, made in code: clicks, coins, upgrades, building, warnings, rewards, sword swings,
/// tutorial voice chirps, the main music loop and the battle ambience.
std::vector<ClipPtr> MakeGameClips();

}  // namespace engine::audio
