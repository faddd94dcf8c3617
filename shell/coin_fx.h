// The coin-fly effect of money rewards: coins scatter at a point and fly to the money display.
#pragma once

#include <vector>

#include "engine/audio.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene.h"

class CoinFX : public MonoSingleton<CoinFX> {
 public:
  engine::SceneObject* coin = nullptr;    ///< the coin template (an interface element)
  float offset = 40;                      ///< scatter radius, canvas units
  int amount = 15;
  engine::SceneObject* target = nullptr;  ///< the money display the coins fly to
  float durain = 0.6f;                    ///< flight time, seconds of game time
  engine::audio::AudioSource* audioSource = nullptr;  ///< its own, taken (or made) on wake
  std::vector<engine::audio::ClipPtr> clips;
  engine::audio::ClipPtr doneClip;
  /// Raised when the coins have arrived at the money display (the display pulses).
  engine::Event<> OnMoneyChanged;

  void Awake() override;
  /// Starts a show from the object's place on its canvas.
  static void OnShow(engine::SceneObject* trans);
  engine::Routine Show(engine::SceneObject* trans);
  engine::Routine DoMove(engine::SceneObject* tra);

  /// Where an object stands: the centre of its rectangle on its canvas (its position without one).
  static engine::Vec2 PointOf(const engine::SceneObject* o);

 private:
  engine::Rng rng_{0xC01F};  ///< cosmetic draws, apart from the game's random source
};
