// Tween playback, easing and the built-in animated properties.
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/time.h"
#include "engine/ui.h"

namespace engine {

// Tweens turn elapsed seconds into an eased progress and write it to scene objects. Update feeds
// frame time to Advance, which uses up the delay, moves elapsed_ and calls ApplyAt; that maps
// elapsed_ through Evaluate to the subclass's Apply. Playback state and updating are switched
// together by SetPlaying, so a stopped tween asks for no updates. The functions at the end start
// tweens by id across an object tree, or reuse one punch component per object.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    // Overshoots before settling: t = 0.5 gives about 1.09, so Apply must accept progress above 1.
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

void Tween::Restart() {
  elapsed_ = 0;
  wait_ = delay;
  backwards_ = false;
  SetPlaying(true);
  // Capture must precede ApplyAt, which already writes the start value over the current one.
  Capture();
  ApplyAt();
}

void Tween::PlayForward() {
  if (elapsed_ <= 0) {
    Restart();
    return;
  }
  backwards_ = false;
  // A tween already at its end stays stopped, so onComplete does not fire again.
  SetPlaying(elapsed_ < duration);
}

void Tween::PlayBackwards() {
  backwards_ = true;
  wait_ = 0;
  SetPlaying(elapsed_ > 0);
}

void Tween::Rewind() {
  SetPlaying(false);
  backwards_ = false;
  elapsed_ = 0;
  ApplyAt();
}

// Jumps to the end value without invoking onComplete; only Advance raises the events.
void Tween::Complete() {
  SetPlaying(false);
  elapsed_ = duration;
  ApplyAt();
}

void Tween::Kill(bool complete) {
  if (complete) Complete();
  SetPlaying(false);
}

void Tween::ApplyAt() {
  const float t = duration > 0 ? elapsed_ / duration : (elapsed_ > 0 ? 1.0f : 0.0f);
  Apply(Evaluate(ease, t));
}

void Tween::Advance(float seconds) {
  // The negated test also rejects a NaN step.
  if (!playing_ || !(seconds > 0)) return;
  if (!backwards_ && wait_ > 0) {
    const float used = std::min(wait_, seconds);
    wait_ -= used;
    // Time left after the delay goes into the tween: a 0.25 s step with 0.1 s of delay left
    // advances it by 0.15 s.
    seconds -= used;
    if (seconds <= 0) return;
  }
  if (backwards_) {
    elapsed_ = std::max(0.0f, elapsed_ - seconds);
    ApplyAt();
    if (elapsed_ <= 0) {
      SetPlaying(false);
      onRewind.Invoke();
    }
  } else {
    elapsed_ = std::min(duration, elapsed_ + seconds);
    ApplyAt();
    if (elapsed_ >= duration) {
      // Stopped before the event, so a handler that restarts this tween is not undone afterwards.
      SetPlaying(false);
      onComplete.Invoke();
    }
  }
}

void Tween::Start() {
  if (autoPlay) Restart();
  // Keeps a tween going that was started before Start ran, and turns updates off for an idle one.
  SetUpdating(playing_);
}

void Tween::SetPlaying(bool on) {
  playing_ = on;
  SetUpdating(on);
}

void Tween::Update() { Advance(realTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

// ---- properties ----

namespace {
Vec2 Lerp(Vec2 a, Vec2 b, float p) { return {a.x + (b.x - a.x) * p, a.y + (b.y - a.y) * p}; }
}  // namespace

void MoveTween::Capture() {
  if (!fromCurrent) return;
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) {
    from = rt->anchoredPosition;
  } else {
    from = gameObject()->transform.position;
  }
}

void MoveTween::Apply(float p) {
  const Vec2 v = Lerp(from, to, p);
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) {
    rt->anchoredPosition = v;
  } else {
    gameObject()->transform.position = v;
  }
}

void ScaleTween::Apply(float p) { gameObject()->transform.localScale = Lerp(from, to, p); }

void FadeTween::Apply(float p) {
  const float a = from + (to - from) * p;
  // With a target only its alpha changes; otherwise every Graphic on this object and its
  // descendants gets the same alpha.
  if (target != nullptr) {
    target->color.a = a;
    return;
  }
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    for (const auto& c : o->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get())) g->color.a = a;
    for (SceneObject* ch : o->children()) walk(ch);
  };
  walk(gameObject());
}

void PunchScaleTween::Apply(float p) {
  float swing = 0;
  // At or beyond either end the swing is zero, so the scale lands exactly on rest.
  if (p > 0 && p < 1) {
    const float wave = std::sin(std::numbers::pi_v<float> * static_cast<float>(std::max(1, vibrato)) * p);
    // The swing fades as p grows, and elasticity scales only the part below rest. With vibrato 2
    // and elasticity 0.5, p = 0.25 gives 0.75 and p = 0.75 gives -0.125.
    swing = (1 - p) * (wave < 0 ? wave * std::clamp(elasticity, 0.0f, 1.0f) : wave);
  }
  gameObject()->transform.localScale = {rest.x + punch.x * swing, rest.y + punch.y * swing};
}

// ---- by id ----

namespace {
int ForTweens(SceneObject* root, const std::string& id, void (Tween::*op)()) {
  if (root == nullptr) return 0;
  int n = 0;
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    // A destroyed object hides its whole subtree from the search.
    if (o->destroyed()) return;
    for (const auto& c : o->components()) {
      auto* t = dynamic_cast<Tween*>(c.get());
      if (t != nullptr && !t->destroyed() && t->id == id) {
        (t->*op)();
        ++n;
      }
    }
    for (SceneObject* ch : o->children()) walk(ch);
  };
  walk(root);
  return n;
}
}  // namespace

int RestartTweensById(SceneObject* root, const std::string& id) { return ForTweens(root, id, &Tween::Restart); }
int PlayBackwardsTweensById(SceneObject* root, const std::string& id) { return ForTweens(root, id, &Tween::PlayBackwards); }
int PlayForwardTweensById(SceneObject* root, const std::string& id) { return ForTweens(root, id, &Tween::PlayForward); }

PunchScaleTween* PunchScale(SceneObject* object, Vec2 rest, Vec2 punch, float duration, int vibrato, float elasticity) {
  if (object == nullptr || object->destroyed()) return nullptr;
  auto* t = object->GetComponent<PunchScaleTween>();
  if (t == nullptr) t = object->AddComponent<PunchScaleTween>();
  t->Kill();
  // An interrupted punch may have left the scale off rest, so it is reset before the component is
  // reused.
  object->transform.localScale = rest;
  t->rest = rest;
  t->punch = punch;
  t->duration = duration;
  t->vibrato = vibrato;
  t->elasticity = elasticity;
  t->Restart();
  return t;
}

}  // namespace engine
