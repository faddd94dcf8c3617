// The sound manager: event one-shots, the music and battle ambience with their fades, voice clips, mute.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/mono_singleton.h"
#include "engine/random.h"
#include "engine/routine.h"

/// Every sound of the game goes through here. Missing sources are made as children of the manager's object
/// and missing clips are taken from the clip bank (the synthesised set) when the manager wakes.
class SoundManager : public MonoSingleton<SoundManager> {
 public:
  using AudioSource = engine::audio::AudioSource;
  using ClipPtr = engine::audio::ClipPtr;

  AudioSource* audioSource = nullptr;               ///< plays every one-shot
  AudioSource* background = nullptr;                ///< the music; also the pre-battle ambience
  AudioSource* battleBackgroundAmbience = nullptr;  ///< the second ambience during a battle
  AudioSource* massgaeSound = nullptr;              ///< the toast sound, played whole
  AudioSource* reward = nullptr;                    ///< not played by code

  ClipPtr mainBackgroundMusic, battleAmbience;
  ClipPtr clickSound, loseSound, recrewSound, Upgrade, missionComplet, cellClickSound, legacyPanelClick, onIndustry,
      OnOpenIndustryPanel, ageUpgrade, ageUpgrade_2, battleStart, mapClose, battleOut, upgradeSound, rewardClip, tip;
  std::vector<ClipPtr> sword_Sound;   ///< one drawn at random per swing
  std::vector<ClipPtr> allteachClip;  ///< tutorial voice clips
  std::map<std::string, ClipPtr> audioClips;  ///< voice clips by name; built on wake, the first of a name wins
  std::vector<engine::Ref<AudioSource>> allaudio;  ///< every audio source of the scene (see CollectSources)

  void Awake() override;

  // ---- one-shot events ----
  void PlayCellClick() { OneShot(cellClickSound); }
  void PlayUpgradeSound() { OneShot(upgradeSound); }
  void PlayReward() { OneShot(rewardClip); }
  void PlayerLegecyClick() { OneShot(legacyPanelClick); }
  void PlayRecrew() { OneShot(recrewSound); }
  void PlayCharacterUpgrade() { OneShot(Upgrade); }
  void PlayLose() { OneShot(loseSound); }
  void PlayButtonClick() { OneShot(clickSound); }
  void PlayMissionComplet() { OneShot(missionComplet); }
  void PlayUpgradeAge() { OneShot(ageUpgrade); }
  void PlayUpgradeAge_2() { OneShot(ageUpgrade_2); }
  void PlayTip() { OneShot(tip); }
  void PlayerIndustry() { OneShot(onIndustry); }
  void PlayOpenIndustryPanel() { OneShot(OnOpenIndustryPanel); }
  void PlayClose() { OneShot(mapClose); }
  void PlaySowrdSwing();

  // ---- sources ----
  /// The toast sound from its start.
  void PlayMassage();
  void PlayMainBackGround();
  void PlayBackGround();
  /// The pre-battle ambience on the music source, faded in to 1 at 0.3 per second (not with sound off).
  void PlayPrepareBattle();
  void PlayBattleStart();
  /// Fades both ambience sources out at 1 per second and plays the battle-end clip (not with sound off).
  void PlayBattleOut();
  void AudioIn(AudioSource* source, float targeVolom, float speed);
  void AudioOut(AudioSource* source, float speed);

  /// The saved mute flag (the settings record of the game saver).
  bool isSoundOff() const;
  /// Disables every source when on, enables them when off and then starts the main music; stores the flag.
  void SetIsSoundOff(bool v);
  void SwtichBackground();
  /// Mutes or unmutes every source.
  void SetMute(bool target);
  /// The voice clip of that name, or null.
  ClipPtr GetAudio(const std::string& auClipStr) const;

  /// Sets allaudio to every audio source of the scene, inactive ones included.
  void CollectSources();

  /// Where the flag lives when no game saver exists (a scene without the boot, tests).
  static inline bool soundOffWithoutSaver = false;

 private:
  void OneShot(const ClipPtr& clip);
  engine::Routine FadeIn(engine::Ref<AudioSource> source, float target, float speed);
  engine::Routine FadeOut(engine::Ref<AudioSource> source, float speed);
  AudioSource* MakeSource(const std::string& objectName, bool loop);
  engine::Rng swingRng{0x5a0d};  ///< cosmetic draws, apart from the game's random source
};
