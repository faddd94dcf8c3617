// The sound manager on a recording backend: event clips, the mute switch, the music and the battle fades.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "shell/sound_manager.h"

namespace {

using engine::audio::RecordingBackend;

// Plays the sound manager's events against a recording backend and reads back what reached it:
// one-shot clips by name, the state of a track, or the raw list of calls. The manager is made in
// SetUp, after the member initialisers have put the backend in place, and rec has to be declared
// ahead of scoped for that. Fades move only when Frames steps the loop, so volumes are checked at
// chosen moments. Tests clear the record before the part they judge, so that earlier sounds do not
// count.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound = engine::CreateObject("SoundManager")->AddComponent<SoundManager>();
  }
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  RecordingBackend::TrackState Track(const engine::audio::AudioSource* s) const { return rec->Track(s->track()); }

  std::shared_ptr<RecordingBackend> rec = std::make_shared<RecordingBackend>();
  engine::audio::ScopedBackend scoped{rec};
  SoundManager* sound = nullptr;
};

TEST_F(SoundTest, EveryEventPlaysItsOwnClip) {
  // The lambdas capture nothing and so convert to plain function pointers. The one-shots are
  // compared as a whole list, so an event that plays two clips, or none, fails as well.
  const std::vector<std::pair<void (*)(SoundManager&), const char*>> cases = {
      {[](SoundManager& m) { m.PlayCellClick(); }, "cell_click"},
      {[](SoundManager& m) { m.PlayUpgradeSound(); }, "upgrade"},
      {[](SoundManager& m) { m.PlayReward(); }, "reward"},
      {[](SoundManager& m) { m.PlayerLegecyClick(); }, "legacy_click"},
      {[](SoundManager& m) { m.PlayRecrew(); }, "recruit"},
      {[](SoundManager& m) { m.PlayCharacterUpgrade(); }, "character_upgrade"},
      {[](SoundManager& m) { m.PlayLose(); }, "lose"},
      {[](SoundManager& m) { m.PlayButtonClick(); }, "click"},
      {[](SoundManager& m) { m.PlayMissionComplet(); }, "mission_complete"},
      {[](SoundManager& m) { m.PlayUpgradeAge(); }, "age_upgrade"},
      {[](SoundManager& m) { m.PlayUpgradeAge_2(); }, "age_upgrade_2"},
      {[](SoundManager& m) { m.PlayTip(); }, "tip"},
      {[](SoundManager& m) { m.PlayerIndustry(); }, "industry"},
      {[](SoundManager& m) { m.PlayOpenIndustryPanel(); }, "industry_panel"},
      {[](SoundManager& m) { m.PlayClose(); }, "map_close"},
  };
  std::vector<std::string> expected;
  for (const auto& [play, clip] : cases) {
    play(*sound);
    expected.push_back(clip);
  }
  EXPECT_EQ(rec->OneShots(), expected);

  rec->Clear();
  // The clip may differ from swing to swing, so just its prefix is checked, along with one clip
  // for each swing.
  for (int i = 0; i < 20; ++i) sound->PlaySowrdSwing();
  ASSERT_EQ(rec->OneShots().size(), 20u);
  for (const std::string& s : rec->OneShots()) EXPECT_TRUE(s.starts_with("sword_")) << s;

  sound->PlayMassage();
  // A second toast reuses the same track and leaves it playing, unlike the one-shots above, which
  // pile up in the list.
  sound->PlayMassage();
  const auto toast = Track(sound->massgaeSound);
  EXPECT_TRUE(toast.playing);
  EXPECT_EQ(toast.clip, "message");
  EXPECT_FALSE(toast.loop);
}

TEST_F(SoundTest, SoundOffSilencesEverySourceAndSoundOnRestartsTheMusic) {
  auto* later = engine::CreateObject("Effect")->AddComponent<engine::audio::AudioSource>();
  sound->PlayMainBackGround();
  ASSERT_TRUE(Track(sound->background).playing);
  EXPECT_EQ(Track(sound->background).clip, "music_main");

  sound->SetIsSoundOff(true);
  EXPECT_TRUE(sound->isSoundOff());
  EXPECT_FALSE(Track(sound->background).playing);
  EXPECT_FALSE(later->enabled());  // made after the manager woke, switched all the same
  // Leaves out the calls made by switching off, so the check below covers just the three requests
  // made in silence.
  rec->Clear();
  sound->PlayReward();
  sound->PlayMassage();
  sound->PlayMainBackGround();
  EXPECT_TRUE(rec->calls.empty());

  sound->SetIsSoundOff(false);
  EXPECT_TRUE(later->enabled());
  // One call in all: the music comes back, while the reward and the toast asked for in silence are
  // dropped, not kept for later.
  ASSERT_EQ(rec->calls.size(), 1u);
  EXPECT_EQ(rec->calls[0].kind, RecordingBackend::Kind::PlayTrack);  // from its start
  EXPECT_EQ(rec->calls[0].clip, "music_main");
}

TEST_F(SoundTest, PrepareBattleFadesTheAmbienceInUpToOne) {
  sound->PlayMainBackGround();
  sound->PlayPrepareBattle();
  EXPECT_EQ(Track(sound->background).clip, "ambience_battle");
  Frames(11);  // 0.3 per second
  // 11 frames of 0.1 s at 0.3 a second make 0.33. The tolerance is a little over one frame's step
  // of 0.03, so it does not matter whether the first frame already counts.
  EXPECT_NEAR(sound->background->volume(), 0.3f, 0.035f);
  Frames(30);
  // After 41 frames the sum would be 1.23, so the volume has to be capped at 1. The loop below
  // checks the recorded calls too, to catch an overshoot on the way.
  EXPECT_EQ(sound->background->volume(), 1.0f);
  for (const auto& c : rec->calls) EXPECT_LE(c.volume, 1.0f);
}

TEST_F(SoundTest, BattleOutFadesBothAmbiencesToAStopAndMusicComesBack) {
  sound->PlayPrepareBattle();
  // Four seconds bring the ambience to full volume, so the fade out starts from 1.
  Frames(40);
  sound->PlayBattleStart();
  ASSERT_TRUE(Track(sound->battleBackgroundAmbience).playing);
  rec->Clear();
  sound->PlayBattleOut();
  EXPECT_EQ(rec->OneShots(), (std::vector<std::string>{"battle_out"}));
  // Half a second falls inside the fade, and the 8 frames further down bring it to 1.3 s, past its
  // end.
  Frames(5);
  EXPECT_GT(sound->background->volume(), 0.0f);
  EXPECT_LT(sound->background->volume(), 1.0f);
  Frames(8);
  EXPECT_FALSE(Track(sound->background).playing);
  EXPECT_FALSE(Track(sound->battleBackgroundAmbience).playing);
  EXPECT_EQ(sound->background->volume(), 1.0f);  // ready for the next play
  EXPECT_EQ(sound->battleBackgroundAmbience->volume(), 1.0f);
  sound->PlayMainBackGround();
  // The background source is shared by music and ambience. If the faded volume were left on it,
  // the music would come back silent.
  EXPECT_EQ(Track(sound->background).clip, "music_main");
  EXPECT_EQ(Track(sound->background).volume, 1.0f);
}

TEST_F(SoundTest, BattleSoundsWithSoundOffLeaveEverythingAsItWas) {
  sound->PlayMainBackGround();
  sound->SetIsSoundOff(true);
  rec->Clear();
  sound->PlayPrepareBattle();
  sound->PlayBattleStart();
  sound->PlayBattleOut();
  Frames(20);
  EXPECT_TRUE(rec->calls.empty());
  // Switching the sound on again restarts the clip held by this source, so the battle calls must
  // not swap it while the sound is off.
  EXPECT_EQ(sound->background->clip->name, "music_main");
}

TEST_F(SoundTest, MuteKeepsPlayingAtVolumeZero) {
  sound->PlayMainBackGround();
  // Unlike the sound switch, muting keeps the track running, so the music carries on when the mute
  // ends. One-shots asked for meanwhile are dropped.
  sound->SetMute(true);
  EXPECT_TRUE(Track(sound->background).playing);
  EXPECT_EQ(Track(sound->background).volume, 0.0f);
  rec->Clear();
  sound->PlayCellClick();
  EXPECT_TRUE(rec->OneShots().empty());
  sound->SetMute(false);
  EXPECT_EQ(Track(sound->background).volume, 1.0f);
}

TEST_F(SoundTest, VoiceClipsByNameFirstOneWins) {
  EXPECT_NE(sound->GetAudio("teach_01"), nullptr);
  EXPECT_EQ(sound->GetAudio("no such clip"), nullptr);

  // Both clips have the same name and differ in length; the pointers tell which one was found.
  auto first = engine::audio::synth::ToClip("line", engine::audio::synth::Silence(0.1f));
  auto second = engine::audio::synth::ToClip("line", engine::audio::synth::Silence(0.2f));
  // The clips are captured by reference, so this scene can be loaded only while the test is
  // running.
  engine::SceneManager::RegisterScene("VoiceScene", [&](engine::Scene& s) {
    auto* m = s.CreateObject("Voices")->AddComponent<SoundManager>();
    m->allteachClip = {first, second};
  });
  engine::SceneManager::LoadSceneNow("VoiceScene");
  SoundManager* m = SoundManager::Instance();
  ASSERT_EQ(m->gameObject()->name(), "Voices") << "the new scene's manager, not the old one";
  EXPECT_EQ(m->GetAudio("line"), first);
  // The clip found on the fixture's manager is missing here, because this manager searches the two
  // clips it was given.
  EXPECT_EQ(m->GetAudio("teach_01"), nullptr);
}

}  // namespace
