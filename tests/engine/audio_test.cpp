// Sound: audio sources on a recording backend, the synthesised clip set, the clip bank.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"

namespace {

using namespace engine::audio;

// Puts a recording backend in place for each test, so that the checks read which clip, volume and
// state reached a track. The recorder must be declared before the scope object, because members
// are built in order and the second takes the first.
class AudioTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingBackend> rec = std::make_shared<RecordingBackend>();
  ScopedBackend scoped{rec};
};

TEST_F(AudioTest, SourceRoutesPlayVolumeAndStop) {
  auto* s = engine::CreateObject("Speaker")->AddComponent<AudioSource>();
  s->clip = synth::ToClip("tone", synth::Tone(440, 440, 0.5f));
  s->SetVolume(1.5f);
  EXPECT_EQ(s->volume(), 1.0f);
  // NaN compares false with both ends of a range, so it needs its own handling; it has to end as
  // silence.
  s->SetVolume(std::nanf(""));
  EXPECT_EQ(s->volume(), 0.0f);
  s->SetVolume(0.5f);
  s->Play();
  EXPECT_EQ(rec->Track(s->track()).clip, "tone");
  EXPECT_EQ(rec->Track(s->track()).volume, 0.5f);
  EXPECT_TRUE(s->isPlaying());
  // The tone lasts 0.5 seconds, so one step of 0.6 passes its end.
  engine::FrameLoop::Step(0.6f);
  EXPECT_FALSE(s->isPlaying());  // played once, its length has passed

  s->loop = true;
  s->Play();
  // Muting sends volume 0 and leaves the track running, while deactivating the object stops it.
  s->SetMute(true);
  EXPECT_EQ(rec->Track(s->track()).volume, 0.0f);
  EXPECT_TRUE(rec->Track(s->track()).playing);
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(rec->Track(s->track()).playing);
  // Empties the record, so that a call found below could come just from the two plays that follow.
  rec->Clear();
  s->Play();
  s->PlayOneShot(s->clip);
  EXPECT_TRUE(rec->calls.empty());  // an inactive source plays nothing
}

TEST_F(AudioTest, OneShotsOverlapAndScaleWithTheSourceVolume) {
  auto* s = engine::CreateObject("Speaker")->AddComponent<AudioSource>();
  auto click = synth::ToClip("click", synth::Tone(1000, 1000, 0.05f));
  s->SetVolume(0.5f);
  // Scale and source volume multiply: 0.5 * 0.5 gives 0.25. The next call leaves the scale at its
  // default of 1 and gives 0.5.
  s->PlayOneShot(click, 0.5f);
  s->PlayOneShot(click);
  ASSERT_EQ(rec->calls.size(), 2u);
  EXPECT_EQ(rec->calls[0].volume, 0.25f);
  EXPECT_EQ(rec->calls[1].volume, 0.5f);
  s->SetEnabled(false);
  s->PlayOneShot(click);
  EXPECT_EQ(rec->calls.size(), 2u);
}

TEST(AudioClips, TheGameClipsAreDistinctAudibleAndInFormat) {
  const auto clips = MakeGameClips();
  std::set<std::string> names;
  for (const ClipPtr& c : clips) {
    ASSERT_TRUE(c);
    EXPECT_TRUE(names.insert(c->name).second) << c->name;
    EXPECT_EQ(c->sampleRate, kSampleRate);
    EXPECT_EQ(c->channels, 1);
    ASSERT_FALSE(c->samples.empty()) << c->name;
    int peak = 0;
    // Widened to int first, because -32768 has no positive counterpart in 16 bits.
    for (int16_t v : c->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 2000) << c->name << " is nearly silent";
    EXPECT_LT(c->seconds(), 20.0) << c->name;
  }
  for (const char* needed : {"music_main", "ambience_battle", "sword_1", "teach_13", "click", "coin_1", "build", "warning"})
    EXPECT_TRUE(names.count(needed)) << needed;
}

TEST(AudioClips, ConversionClipsAndDuplicatesToStereo) {
  // Values beyond 1 are cut to the limit, so 2.0 becomes 32767. The last, 0.5 * 32767 = 16383.5,
  // rounds to 16384. Each value is written once per channel, which makes six samples but three
  // frames.
  const ClipPtr c = synth::ToClip("x", {2.0f, -2.0f, 0.5f}, true);
  EXPECT_EQ(c->samples, (std::vector<int16_t>{32767, 32767, -32767, -32767, 16384, 16384}));
  EXPECT_EQ(c->frames(), 3u);
}

TEST(AudioClips, BankKeepsAClipLoadedBeforeTheSynthesisedSet) {
  ClipBank::Clear();
  const ClipPtr own = synth::ToClip("click", synth::Silence(0.01f));
  // Added under a name the synthesised set also has. The same pointer must come back afterwards,
  // while names not yet in the bank are filled in.
  ClipBank::Add(own);
  ClipBank::EnsureGameClips();
  EXPECT_EQ(ClipBank::Get("click"), own);
  EXPECT_NE(ClipBank::Get("coin_1"), nullptr);
  EXPECT_EQ(ClipBank::WithPrefix("sword_").size(), 3u);
}

}  // namespace
