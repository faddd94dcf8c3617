// Sound: the clip bank, the process-wide backend, audio sources, the recording backend and the synthesiser.
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/time.h"

namespace engine::audio {

// ---- recording backend ----

void RecordingBackend::PlayOneShot(const ClipPtr& clip, float volume) {
  // A one-shot belongs to no track, hence -1; a null clip is recorded under an empty name rather
  // than dereferenced.
  calls.push_back({Kind::OneShot, -1, clip ? clip->name : "", volume, false});
}

void RecordingBackend::PlayTrack(int track, const ClipPtr& clip, float volume, bool loop) {
  calls.push_back({Kind::PlayTrack, track, clip ? clip->name : "", volume, loop});
  tracks[track] = TrackState{clip ? clip->name : "", volume, loop, true};
}

void RecordingBackend::SetTrackVolume(int track, float volume) {
  calls.push_back({Kind::SetTrackVolume, track, "", volume, false});
  // Indexing creates the entry of a track that has not played yet, with playing false; the next
  // PlayTrack replaces it whole.
  tracks[track].volume = volume;
}

void RecordingBackend::StopTrack(int track) {
  calls.push_back({Kind::StopTrack, track, "", 0, false});
  tracks[track].playing = false;
}

void RecordingBackend::StopAll() {
  calls.push_back({Kind::StopAll, -1, "", 0, false});
  for (auto& [id, t] : tracks) t.playing = false;
}

std::vector<std::string> RecordingBackend::OneShots() const {
  std::vector<std::string> out;
  for (const Call& c : calls)
    if (c.kind == Kind::OneShot) out.push_back(c.clip);
  return out;
}

RecordingBackend::TrackState RecordingBackend::Track(int track) const {
  const auto it = tracks.find(track);
  return it == tracks.end() ? TrackState{} : it->second;
}

// ---- the current backend ----

namespace {
std::shared_ptr<Backend>& Current() {
  // Never destroyed: sources stopped while the program ends still reach a backend.
  static auto* backend = new std::shared_ptr<Backend>(std::make_shared<SilentBackend>());
  return *backend;
}
// Not set back by the reset below, so sources living across a reset never share a number with
// newer ones. The first number is 1.
int lastTrack = 0;

std::map<std::string, ClipPtr>& Bank() {
  static std::map<std::string, ClipPtr> bank;
  return bank;
}
bool gameClipsMade = false;
}  // namespace

std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend) {
  // Null stands for silence, which keeps the pointer behind CurrentBackend() non-null at all
  // times.
  if (!backend) backend = std::make_shared<SilentBackend>();
  // After the swap the parameter holds the previous backend, which ScopedBackend needs to restore
  // it.
  std::swap(Current(), backend);
  return backend;
}

Backend& CurrentBackend() { return *Current(); }

int NewTrack() { return ++lastTrack; }

// ---- clip bank ----

void ClipBank::Add(ClipPtr clip) {
  // std::move is only a cast here: the key is read from clip->name before the assignment empties
  // clip.
  if (clip) Bank()[clip->name] = std::move(clip);
}

ClipPtr ClipBank::Get(const std::string& name) {
  const auto it = Bank().find(name);
  return it == Bank().end() ? nullptr : it->second;
}

std::vector<ClipPtr> ClipBank::WithPrefix(const std::string& prefix) {
  std::vector<ClipPtr> out;
  // The map is sorted, so names sharing a prefix lie side by side: start at the first candidate
  // and stop at the first mismatch. An empty prefix yields the whole bank.
  for (auto it = Bank().lower_bound(prefix); it != Bank().end() && it->first.starts_with(prefix); ++it)
    out.push_back(it->second);
  return out;
}

void ClipBank::EnsureGameClips() {
  if (gameClipsMade) return;
  gameClipsMade = true;
  // Synthesised once per process (the clips are the same every time and immutable), added again after a
  // clearing of the bank.
  static const std::vector<ClipPtr> made = MakeGameClips();
  for (const ClipPtr& c : made)
    if (!Get(c->name)) Add(c);  // a clip loaded by the front end beforehand wins
}

void ClipBank::Clear() {
  Bank().clear();
  // Must fall together with the bank; otherwise EnsureGameClips would return early and leave the
  // bank empty.
  gameClipsMade = false;
}

// ---- audio source ----

AudioSource::AudioSource() : track_(NewTrack()) {}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::SetVolume(float v) {
  // std::clamp lets NaN through, since its comparisons are all false, so NaN becomes 0 first.
  volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  // A volume set while idle is not lost: the next Play hands Effective() to the backend.
  if (playing_) CurrentBackend().SetTrackVolume(track_, Effective());
}

void AudioSource::SetMute(bool on) {
  // volume_ stays untouched, so unmuting brings back the level set before or during the mute.
  mute_ = on;
  if (playing_) CurrentBackend().SetTrackVolume(track_, Effective());
}

void AudioSource::Play() {
  // A refused Play leaves whatever the track already plays running.
  if (!isActiveAndEnabled() || !clip) return;
  playing_ = true;
  startedAt_ = Time::realtimeSinceStartup();
  CurrentBackend().PlayTrack(track_, clip, Effective(), loop);
}

void AudioSource::Stop() {
  // Makes OnDisable followed by OnDestroy send a single StopTrack. playing_ also stays true after
  // an unlooped clip runs out, so a later Stop still reaches the backend.
  if (!playing_) return;
  playing_ = false;
  CurrentBackend().StopTrack(track_);
}

void AudioSource::PlayOneShot(const ClipPtr& oneShot, float volumeScale) {
  // A muted one-shot is dropped instead of started at volume 0, because the backend has no call to
  // raise its volume after an unmute.
  if (!isActiveAndEnabled() || !oneShot || mute_) return;
  // The scale may exceed 1, but the product may not: 0.8 * 2 = 1.6 plays at 1.
  CurrentBackend().PlayOneShot(oneShot, std::clamp(volume_ * volumeScale, 0.0f, 1.0f));
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  if (loop) return true;
  // Judged by the clock, not by asking the backend, so the answer is the same when the backend is
  // silent.
  return Time::realtimeSinceStartup() - startedAt_ < clip->seconds();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

// ---- synthesiser ----

namespace synth {

namespace {
// Rounds down to whole samples: 0.5 s gives 22050. Zero, negative and NaN lengths give an empty
// buffer.
size_t Samples(float seconds) { return seconds > 0 ? static_cast<size_t>(seconds * kSampleRate) : 0; }

float Shape(Wave w, double phase) {  // phase in cycles, 0 to 1
  switch (w) {
    case Wave::Sine: return static_cast<float>(std::sin(2 * std::numbers::pi * phase));
    case Wave::Square: return phase < 0.5 ? 1.0f : -1.0f;
    // Rises from -1 at phase 0 to 1 at 0.5, then falls back to -1, so consecutive cycles join
    // without a jump.
    case Wave::Triangle: return static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    case Wave::Saw: return static_cast<float>(2 * phase - 1);
  }
  return 0;
}
}  // namespace

Buffer Tone(float f0, float f1, float seconds, Wave wave, float amplitude) {
  const size_t n = Samples(seconds);
  Buffer b(n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    // Reaches exactly 1 on the last sample, so the glide ends on f1; a single sample would
    // otherwise divide by zero.
    const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
    const double f = f0 + (f1 - f0) * t;
    b[i] = amplitude * Shape(wave, phase);
    // Phase is accumulated step by step so the wave stays continuous while f changes; the wrap
    // keeps it in the 0 to 1 range Shape expects.
    phase += f / kSampleRate;
    phase -= std::floor(phase);
  }
  return b;
}

Buffer Noise(float seconds, float amplitude, float lowpass, uint64_t seed) {
  Rng rng(seed);
  const size_t n = Samples(seconds);
  Buffer b(n);
  // Kept below 1, because at 1 new samples would get weight 0 and the output would stay silent.
  const float k = std::clamp(lowpass, 0.0f, 0.99f);
  float y = 0;
  for (size_t i = 0; i < n; ++i) {
    const float x = rng.Range(-1.0f, 1.0f);
    y = k * y + (1 - k) * x;
    b[i] = amplitude * y;
  }
  return b;
}

void Envelope(Buffer& b, float attack, float decay, float sustain, float release) {
  const size_t n = b.size();
  // Stage lengths in samples. A stage of length 0 is never entered below, so its division by zero
  // cannot happen.
  const double a = Samples(attack), d = Samples(decay), r = Samples(release);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    double g;
    if (t < a) {
      g = t / a;
    } else if (t < a + d) {
      // Falls linearly from 1 to sustain: with sustain 0.25, halfway through the decay g is 0.625.
      g = 1 - (1 - sustain) * (t - a) / d;
    } else {
      g = sustain;
    }
    const double left = static_cast<double>(n - i);
    // The release is counted back from the end and multiplies the current stage, so in a short
    // buffer it overlaps attack or decay. The last sample has left = 1, which leaves 1/r of the
    // level.
    if (r > 0 && left < r) g *= left / r;
    b[i] = static_cast<float>(b[i] * g);
  }
}

void MixInto(Buffer& dst, const Buffer& src, float offsetSeconds, float gain) {
  const size_t off = Samples(offsetSeconds);
  // Only ever grows dst, so a short src leaves the tail alone. Sums may pass 1; ToClip clamps them
  // at the end.
  if (dst.size() < off + src.size()) dst.resize(off + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[off + i] += gain * src[i];
}

Buffer Silence(float seconds) { return Buffer(Samples(seconds), 0.0f); }

ClipPtr ToClip(const std::string& name, const Buffer& b, bool stereo) {
  auto c = std::make_shared<Clip>();
  c->name = name;
  c->channels = stereo ? 2 : 1;
  c->samples.reserve(b.size() * static_cast<size_t>(c->channels));
  for (float v : b) {
    const float s = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    // Scaling by 32767 on both sides keeps -1 and 1 within int16_t.
    const auto q = static_cast<int16_t>(std::lrint(s * 32767.0f));
    for (int ch = 0; ch < c->channels; ++ch) c->samples.push_back(q);
  }
  return c;
}

}  // namespace synth

namespace {

using synth::Buffer;
using synth::Envelope;
using synth::MixInto;
using synth::Noise;
using synth::Tone;
using synth::Wave;

// Twelve semitones double the frequency: 0 is 440 Hz, 12 is 880 Hz, -12 is 220 Hz.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

/// A plucked note: quick attack, exponential-ish decay.
Buffer Pluck(float freq, float seconds, Wave wave = Wave::Triangle, float amp = 0.4f) {
  // For 0.3 s, the decay ends at 0.185 s and the release starts at 0.195 s, so the sustain level
  // is held only briefly.
  Buffer b = Tone(freq, freq, seconds, wave, amp);
  Envelope(b, 0.005f, seconds * 0.6f, 0.25f, seconds * 0.35f);
  return b;
}

/// Notes one after another, each `step` seconds apart.
Buffer Arpeggio(const std::vector<int>& notes, float step, float length, Wave wave, float amp) {
  Buffer out;
  // Notes ring into each other when length exceeds step: four notes of 0.3 s at a step of 0.06 s
  // last 0.48 s.
  for (size_t i = 0; i < notes.size(); ++i) MixInto(out, Pluck(Note(notes[i]), length, wave, amp), step * static_cast<float>(i));
  return out;
}

Buffer Click(float freq) {
  Buffer b = Tone(freq, freq * 0.6f, 0.04f, Wave::Square, 0.25f);
  Envelope(b, 0.001f, 0.02f, 0.2f, 0.015f);
  // A burst of noise over the first half of the 0.04 s tone gives the click its edge; the fixed
  // seed keeps it identical on each run.
  Buffer n = Noise(0.02f, 0.2f, 0.3f, 7);
  Envelope(n, 0.0f, 0.01f, 0.0f, 0.005f);
  MixInto(b, n);
  return b;
}

Buffer Coin(int n0, uint64_t seed) {
  Buffer b = Pluck(Note(n0), 0.08f, Wave::Square, 0.2f);
  // The second note, five semitones higher, enters at 0.07 s, just before the first ends at 0.08
  // s.
  MixInto(b, Pluck(Note(n0 + 5), 0.25f, Wave::Square, 0.2f), 0.07f);
  Buffer shimmer = Noise(0.05f, 0.05f, 0.0f, seed);
  Envelope(shimmer, 0.0f, 0.03f, 0.0f, 0.02f);
  MixInto(b, shimmer, 0.07f);
  return b;
}

Buffer Swing(float from, float to, uint64_t seed) {
  Buffer b = Noise(0.28f, 0.55f, 0.55f, seed);
  Envelope(b, 0.08f, 0.1f, 0.3f, 0.1f);
  // As long as the noise, so mixing does not lengthen the swing.
  Buffer ring = Tone(from, to, 0.28f, Wave::Saw, 0.08f);
  Envelope(ring, 0.05f, 0.1f, 0.2f, 0.12f);
  MixInto(b, ring);
  return b;
}

Buffer Drum(float freq, float seconds, float amp) {
  // The pitch drops while it sounds: 60 Hz starts at 96 Hz.
  Buffer b = Tone(freq * 1.6f, freq, seconds, Wave::Sine, amp);
  Envelope(b, 0.002f, seconds * 0.5f, 0.1f, seconds * 0.4f);
  return b;
}

/// A calm loop of eight bars: chords in the bass, a pentatonic line above. Ends where it starts.
Buffer MainMusic() {
  const float beat = 0.5f;
  const std::vector<std::vector<int>> chords = {{-21, -14, -9}, {-16, -9, -4}, {-19, -12, -7}, {-14, -7, -2}};
  const std::vector<int> melody = {3, 5, 7, 10, 7, 5, 3, 0, 3, 5, 7, 12, 10, 7, 5, 3,
                                   0, 3, 5, 7, 5, 3, 0, -2, 0, 3, 5, 3, 0, -2, -5, 0};
  // 32 beats of 0.5 s: eight bars of 2 s, 16 s in all.
  Buffer out = synth::Silence(beat * 32);
  for (size_t bar = 0; bar < 8; ++bar) {
    const auto& chord = chords[bar % chords.size()];
    for (int n : chord) {
      Buffer pad = Tone(Note(n), Note(n), beat * 4, Wave::Triangle, 0.09f);
      // Each pad fades in and out within its own bar, so chords change without a click.
      Envelope(pad, 0.15f, 0.5f, 0.7f, 0.4f);
      MixInto(out, pad, beat * 4 * static_cast<float>(bar));
    }
  }
  for (size_t i = 0; i < melody.size(); ++i)
    MixInto(out, Pluck(Note(melody[i]), beat * 0.9f, Wave::Sine, 0.22f), beat * static_cast<float>(i));
  // Fixes the loop length even if rounding in a mix added samples, so that repeats stay on the
  // beat.
  out.resize(static_cast<size_t>(beat * 32 * kSampleRate));
  return out;
}

/// Low drums and wind for the battle: a loop of two bars.
Buffer BattleAmbience(uint64_t seed, float drumFreq) {
  const float beat = 0.45f;
  Buffer out = Noise(beat * 8, 0.12f, 0.97f, seed);
  for (int i = 0; i < 8; ++i) {
    // The first of each four beats is louder, which marks the two bars.
    const float amp = (i % 4 == 0) ? 0.6f : 0.35f;
    MixInto(out, Drum(drumFreq, 0.3f, amp), beat * static_cast<float>(i));
  }
  out.resize(static_cast<size_t>(beat * 8 * kSampleRate));
  return out;
}

/// A short sung-like chirp standing in for a voice line: vowels as vibrato tones.
Buffer Voice(int index) {
  Buffer out;
  // Three to six syllables: index 13 gives 3 + 1 = 4.
  const int syllables = 3 + index % 4;
  for (int s = 0; s < syllables; ++s) {
    // Spreads the pitches over semitones -5 to 3: index 1 gives 2, -4, -1, 2.
    const float f = Note(-5 + (index * 7 + s * 3) % 9);
    Buffer syl = Tone(f, f * 1.05f, 0.16f, Wave::Triangle, 0.3f);
    Envelope(syl, 0.02f, 0.06f, 0.6f, 0.05f);
    // Syllables of 0.16 s start every 0.18 s, leaving a short gap between them.
    MixInto(out, syl, 0.18f * static_cast<float>(s));
  }
  return out;
}

}  // namespace

std::vector<ClipPtr> MakeGameClips() {
  using synth::ToClip;
  std::vector<ClipPtr> clips;
  auto add = [&clips](const std::string& name, const Buffer& b) { clips.push_back(ToClip(name, b)); };

  add("click", Click(1800));
  add("cell_click", Click(1100));
  add("legacy_click", Arpeggio({7, 14}, 0.05f, 0.12f, Wave::Sine, 0.3f));
  add("coin_1", Coin(19, 11));
  add("coin_2", Coin(21, 12));
  add("coin_3", Coin(24, 13));
  add("coin_done", Arpeggio({12, 16, 19, 24}, 0.06f, 0.3f, Wave::Square, 0.15f));
  add("upgrade", Arpeggio({0, 4, 7, 12}, 0.07f, 0.25f, Wave::Triangle, 0.35f));
  add("character_upgrade", Arpeggio({2, 7, 11}, 0.08f, 0.3f, Wave::Triangle, 0.35f));
  add("recruit", Arpeggio({-5, 0, 4, 7, 12}, 0.09f, 0.35f, Wave::Saw, 0.15f));
  add("lose", Arpeggio({0, -3, -7, -12}, 0.14f, 0.35f, Wave::Triangle, 0.35f));
  add("mission_complete", Arpeggio({0, 4, 7, 12, 16}, 0.08f, 0.4f, Wave::Square, 0.15f));
  add("reward", Arpeggio({7, 12, 16, 19, 24}, 0.06f, 0.35f, Wave::Square, 0.14f));
  add("tip", Arpeggio({12, 19}, 0.09f, 0.25f, Wave::Sine, 0.3f));
  add("message", Arpeggio({7, 12}, 0.07f, 0.2f, Wave::Sine, 0.28f));
  add("warning", Arpeggio({5, 5, 1}, 0.16f, 0.15f, Wave::Square, 0.15f));
  {
    Buffer build = Drum(110, 0.2f, 0.5f);
    MixInto(build, Drum(90, 0.2f, 0.45f), 0.18f);
    Buffer dust = Noise(0.25f, 0.15f, 0.8f, 21);
    Envelope(dust, 0.01f, 0.1f, 0.3f, 0.1f);
    MixInto(build, dust, 0.05f);
    add("build", build);
  }
  add("industry", Arpeggio({-12, -5, 0, 7}, 0.12f, 0.5f, Wave::Saw, 0.15f));
  add("industry_panel", Arpeggio({0, 7}, 0.06f, 0.2f, Wave::Saw, 0.15f));
  add("age_upgrade", Arpeggio({-12, -5, 0, 4, 7, 12}, 0.1f, 0.6f, Wave::Triangle, 0.3f));
  add("age_upgrade_2", Arpeggio({0, 4, 7, 12, 16, 19, 24}, 0.07f, 0.8f, Wave::Square, 0.12f));
  {
    Buffer horn = Tone(Note(-17), Note(-17), 0.7f, Wave::Saw, 0.2f);
    Envelope(horn, 0.08f, 0.2f, 0.7f, 0.25f);
    MixInto(horn, Drum(70, 0.4f, 0.5f));
    add("battle_start", horn);
  }
  add("battle_out", Arpeggio({0, -5, -12}, 0.2f, 0.6f, Wave::Triangle, 0.3f));
  add("map_close", Click(600));
  add("sword_1", Swing(2400, 900, 31));
  add("sword_2", Swing(2000, 700, 32));
  add("sword_3", Swing(2800, 1200, 33));
  // The zero padding makes name order match number order, which is the order WithPrefix returns.
  for (int i = 1; i <= 13; ++i) add((i < 10 ? "teach_0" : "teach_") + std::to_string(i), Voice(i));
  add("music_main", MainMusic());
  add("ambience_battle", BattleAmbience(41, 60));
  add("ambience_battle_2", BattleAmbience(42, 48));
  return clips;
}

}  // namespace engine::audio

namespace {
// Null installs a silent backend, and clearing the bank lets the next EnsureGameClips fill it
// again from the clips already synthesised.
const bool kReset = engine::RegisterReset(engine::ResetStage::Settings, "the audio backend and the clip bank", [] {
  engine::audio::SetBackend(nullptr);
  engine::audio::ClipBank::Clear();
});
}  // namespace
