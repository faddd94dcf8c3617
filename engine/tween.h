// Tweens on scene objects played by id (restart, forward, backwards) and the tap's scale punch.
#pragma once

#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/scene.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float Evaluate(Ease ease, float t);

/// One animation from its start (0) to its end (1). Restart plays it forward from the start; PlayBackwards
/// plays it towards the start from where it is. Paused at rest until played (or autoPlay at Start).
class Tween : public Component {
 public:
  std::string id;          ///< for the *ById calls
  float duration = 0.3f;   ///< seconds
  float delay = 0;         ///< seconds before a forward play moves (a backwards play does not wait)
  Ease ease = Ease::OutQuad;
  bool realTime = false;   ///< advance by real seconds, whatever the time scale
  bool autoPlay = false;   ///< plays forward when the object starts
  Event<> onComplete;      ///< reached the end playing forward
  Event<> onRewind;        ///< reached the start playing backwards

  void Restart();
  void PlayForward();
  void PlayBackwards();
  void Pause() { SetPlaying(false); }
  /// Jumps to the start (or end) and stops, applying that pose.
  void Rewind();
  void Complete();
  /// Stops where it is; with complete, jumps to the end first.
  void Kill(bool complete = false);

  bool isPlaying() const { return playing_; }
  bool isBackwards() const { return backwards_; }
  /// Seconds into the animation (0 to duration).
  float elapsed() const { return elapsed_; }
  /// Moves the animation by seconds (the frame update does this; tests may call it).
  void Advance(float seconds);

  void Start() override;
  void Update() override;

 protected:
  /// Sets the animated property for eased progress p (0 at the start, 1 at the end; may overshoot).
  virtual void Apply(float p) = 0;
  /// Takes start values from the object when a forward play begins from the start.
  virtual void Capture() {}

 private:
  void ApplyAt();
  void SetPlaying(bool on);
  float elapsed_ = 0;
  float wait_ = 0;
  bool playing_ = false;
  bool backwards_ = false;
};

/// Moves the object's RectTransform anchoredPosition (or its transform position when it has none).
class MoveTween : public Tween {
 public:
  Vec2 from, to;
  bool fromCurrent = false;  ///< start each Restart from where the object is

 protected:
  void Apply(float p) override;
  void Capture() override;
};

class ScaleTween : public Tween {
 public:
  Vec2 from{1, 1}, to{1, 1};

 protected:
  void Apply(float p) override;
};

/// Fades the alpha of every Graphic on the object and its children (or of one target when set).
class FadeTween : public Tween {
 public:
  float from = 1, to = 0;
  class Graphic* target = nullptr;

 protected:
  void Apply(float p) override;
};

/// Any property: apply(p) gets the eased progress.
class CallbackTween : public Tween {
 public:
  std::function<void(float)> apply;

 protected:
  void Apply(float p) override {
    if (apply) apply(p);
  }
};

/// A scale punch: the object's scale swings around its rest by `punch`, dying out, and ends exactly at
/// rest. vibrato is the number of swings, elasticity (0 to 1) how far it swings back past the rest.
class PunchScaleTween : public Tween {
 public:
  PunchScaleTween() { ease = Ease::Linear; }
  Vec2 rest{1, 1};
  Vec2 punch{0.1f, 0.1f};
  int vibrato = 10;
  float elasticity = 1;

 protected:
  void Apply(float p) override;
};

/// Plays tweens on an object and its children by id; the count of tweens reached.
int RestartTweensById(SceneObject* root, const std::string& id);
int PlayBackwardsTweensById(SceneObject* root, const std::string& id);
int PlayForwardTweensById(SceneObject* root, const std::string& id);

/// Stops the object's running punch (without completing it), sets its scale to rest and starts a new punch.
PunchScaleTween* PunchScale(SceneObject* object, Vec2 rest, Vec2 punch, float duration, int vibrato = 10,
                            float elasticity = 1);

}  // namespace engine
