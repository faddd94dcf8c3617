// The sound manager: wiring of sources and clips, the one-shots, music, fades and the mute switch.
#include "shell/sound_manager.h"

#include <algorithm>

#include "core/game_saver.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/time.h"

using engine::Ref;
using engine::Routine;
using engine::audio::AudioSource;
using engine::audio::ClipBank;

namespace {
// Holds the game's audio sources and clips and plays them on request. Awake() fills in the sources
// and clips still missing, then indexes the voice clips by name. One-shots share a single source;
// music and ambience have their own, faded by coroutines that advance once per frame. The mute
// flag is read from the game saver when there is one, else from a static, and switching it enables
// or disables the sources found in a fresh scan of the scene.
void Fill(engine::audio::ClipPtr& clip, const char* name) {
  if (!clip) clip = ClipBank::Get(name);
}
}  // namespace

AudioSource* SoundManager::MakeSource(const std::string& objectName, bool loop) {
  engine::SceneObject* o = gameObject()->scene()->CreateObject(objectName, gameObject());
  auto* s = o->AddComponent<AudioSource>();
  s->loop = loop;
  return s;
}

void SoundManager::Awake() {
  MonoSingleton<SoundManager>::Awake();
  // The lookups below take their clips from the bank, so it is prepared first.
  ClipBank::EnsureGameClips();
  if (!audioSource) audioSource = MakeSource("OneShot", false);
  if (!background) background = MakeSource("Background", true);
  if (!battleBackgroundAmbience) battleBackgroundAmbience = MakeSource("BattleAmbience", true);
  if (!massgaeSound) massgaeSound = MakeSource("Massage", false);
  if (!reward) reward = MakeSource("Reward", false);

  Fill(mainBackgroundMusic, "music_main");
  Fill(battleAmbience, "ambience_battle");
  Fill(clickSound, "click");
  Fill(loseSound, "lose");
  Fill(recrewSound, "recruit");
  Fill(Upgrade, "character_upgrade");
  Fill(missionComplet, "mission_complete");
  Fill(cellClickSound, "cell_click");
  Fill(legacyPanelClick, "legacy_click");
  Fill(onIndustry, "industry");
  Fill(OnOpenIndustryPanel, "industry_panel");
  Fill(ageUpgrade, "age_upgrade");
  Fill(ageUpgrade_2, "age_upgrade_2");
  Fill(battleStart, "battle_start");
  Fill(mapClose, "map_close");
  Fill(battleOut, "battle_out");
  Fill(upgradeSound, "upgrade");
  Fill(rewardClip, "reward");
  Fill(tip, "tip");
  // This source and the toast source are started with Play(), which uses the clip set on the
  // source itself, so their clips go there and not into a field of the manager.
  if (!battleBackgroundAmbience->clip) battleBackgroundAmbience->clip = ClipBank::Get("ambience_battle_2");
  if (!massgaeSound->clip) massgaeSound->clip = ClipBank::Get("message");
  if (!reward->clip) reward->clip = rewardClip;
  if (sword_Sound.empty()) sword_Sound = ClipBank::WithPrefix("sword_");
  if (allteachClip.empty()) allteachClip = ClipBank::WithPrefix("teach_");

  // Runs after the MakeSource() calls so that the sources just made are in the list too.
  CollectSources();
  for (const ClipPtr& c : allteachClip)
    if (c) audioClips.emplace(c->name, c);  // emplace keeps the first clip of a name
}

void SoundManager::CollectSources() {
  // Rebuilt from nothing on each call, skipping destroyed objects and components. The entries are
  // Refs, as a source may be destroyed between scans; the loops over the list therefore test get()
  // before use.
  allaudio.clear();
  engine::Scene* scene = gameObject()->scene();
  for (const auto& o : scene->objects()) {
    if (o->destroyed()) continue;
    for (const auto& c : o->components())
      if (auto* s = dynamic_cast<AudioSource*>(c.get()); s != nullptr && !s->destroyed()) allaudio.emplace_back(s);
  }
}

void SoundManager::OneShot(const ClipPtr& clip) {
  if (audioSource && clip) audioSource->PlayOneShot(clip);
}

void SoundManager::PlaySowrdSwing() {
  // Without clips there is no valid index to draw.
  if (sword_Sound.empty()) return;
  OneShot(sword_Sound[static_cast<size_t>(swingRng.Range(0, static_cast<int>(sword_Sound.size())))]);
}

void SoundManager::PlayMassage() {
  if (massgaeSound) massgaeSound->Play();
}

void SoundManager::PlayMainBackGround() {
  if (!background) return;
  // The pre-battle ambience uses this same source, so the music clip has to be put back before
  // playing.
  background->clip = mainBackgroundMusic;
  background->Play();
}

void SoundManager::PlayBackGround() {
  if (background) background->Play();
}

void SoundManager::PlayPrepareBattle() {
  if (isSoundOff() || !background) return;
  // The volume drops before the clip is swapped, and FadeIn() then starts from 0. At 0.3 per
  // second the full volume takes about 3.3 seconds.
  background->SetVolume(0);
  background->clip = battleAmbience;
  AudioIn(background, 1, 0.3f);
}

void SoundManager::PlayBattleStart() {
  if (isSoundOff()) return;
  if (battleBackgroundAmbience) battleBackgroundAmbience->Play();
  OneShot(battleStart);
}

void SoundManager::PlayBattleOut() {
  if (isSoundOff()) return;
  // Each fade is a coroutine of its own, so both run side by side while the end clip plays on the
  // one-shot source.
  AudioOut(background, 1);
  AudioOut(battleBackgroundAmbience, 1);
  OneShot(battleOut);
}

void SoundManager::AudioIn(AudioSource* source, float targeVolom, float speed) {
  if (source) StartCoroutine(FadeIn(Ref<AudioSource>(source), targeVolom, speed));
}

void SoundManager::AudioOut(AudioSource* source, float speed) {
  if (source) StartCoroutine(FadeOut(Ref<AudioSource>(source), speed));
}

Routine SoundManager::FadeIn(Ref<AudioSource> source, float target, float speed) {
  // A target of 1.5 becomes 1. One of -0.2 becomes 0, and then the loop below does not run at all.
  const float goal = std::clamp(target, 0.0f, 1.0f);
  source->SetVolume(0);
  source->Play();
  // The volume never passes the target; a speed of 0 or less would never arrive, so it jumps there.
  while (source && source->volume() < goal) {
    // At speed 0.3 a frame of 0.1 seconds adds 0.03; the minimum makes the last step land exactly
    // on the goal, which ends the loop.
    source->SetVolume(speed > 0 ? std::min(goal, source->volume() + speed * Time::deltaTime()) : goal);
    co_await engine::NextFrame{};
  }
}

Routine SoundManager::FadeOut(Ref<AudioSource> source, float speed) {
  // The source is tested again after every wait, because it may be destroyed between two frames.
  while (source && source->volume() > 0) {
    source->SetVolume(speed > 0 ? source->volume() - speed * Time::deltaTime() : 0.0f);
    co_await engine::NextFrame{};
  }
  if (!source) co_return;
  // Stopping comes before the volume is restored; the other way round the faded sound would be
  // back at full volume while still playing.
  source->Stop();
  source->SetVolume(1);  // ready for the next play
}

bool SoundManager::isSoundOff() const {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) return saver->isSoundOff();
  return soundOffWithoutSaver;
}

void SoundManager::SetIsSoundOff(bool v) {
  // Sources made since the manager woke (effects, tutorial boxes) are switched too.
  CollectSources();
  for (const auto& s : allaudio)
    if (AudioSource* src = s.get()) src->SetEnabled(!v);
  // Runs once the sources are enabled again, and puts the main music on the background source
  // whatever clip it held.
  if (!v) PlayMainBackGround();
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->config.isSoundOff = v;
  soundOffWithoutSaver = v;
}

// Takes the background volume as the state of the switch: above 0 counts as on. When switching on,
// the volume is raised first, since SetIsSoundOff(false) starts the music.
void SoundManager::SwtichBackground() {
  if (!background) return;
  if (background->volume() > 0) {
    background->SetVolume(0);
    SetIsSoundOff(true);
  } else {
    background->SetVolume(1);
    SetIsSoundOff(false);
  }
}

// Independent of the sound-off flag: it neither stores anything nor enables or disables a source.
void SoundManager::SetMute(bool target) {
  CollectSources();
  for (const auto& s : allaudio)
    if (AudioSource* src = s.get()) src->SetMute(target);
}

SoundManager::ClipPtr SoundManager::GetAudio(const std::string& auClipStr) const {
  const auto it = audioClips.find(auClipStr);
  return it == audioClips.end() ? nullptr : it->second;
}

namespace {
// The flag is a class static and outlives any single manager, so a registered reset puts it back
// to false.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the mute flag kept without a game saver", [] {
  SoundManager::soundOffWithoutSaver = false;
});
}  // namespace
