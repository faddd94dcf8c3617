// The coin-fly effect: one coin a frame, all fly together, each show collects only its own coins.
#include "shell/coin_fx.h"

#include <cmath>

#include "core/game_object_pool.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "shell/window_controls.h"

// Runs the coin effect as coroutines on the singleton. Show scatters pooled coins around a start
// point, then starts one DoMove per coin, waits out the flight time, raises OnMoneyChanged and
// hands the coins back. The lists of coins and move handles are local to each Show, so shows may
// overlap, while the clips, target and random source are shared. Every coin position is read
// through PointOf and written through PlaceAtCanvasPoint.
void CoinFX::Awake() {
  MonoSingleton<CoinFX>::Awake();
  if (audioSource == nullptr) audioSource = gameObject()->GetComponent<engine::audio::AudioSource>();
  if (audioSource == nullptr) audioSource = gameObject()->AddComponent<engine::audio::AudioSource>();
}

engine::Vec2 CoinFX::PointOf(const engine::SceneObject* o) {
  if (o == nullptr) return {};
  if (o->GetComponent<engine::RectTransform>() != nullptr) return engine::CanvasRectOf(o).center();
  return o->transform.position;
}

void CoinFX::OnShow(engine::SceneObject* trans) {
  CoinFX* fx = Instance();
  fx->StartCoroutine(fx->Show(trans));
}

engine::Routine CoinFX::Show(engine::SceneObject* trans) {
  const engine::Vec2 p = PointOf(trans);
  GameObjectPool* pool = GameObjectPool::Instance();
  std::vector<engine::SceneObject*> coins;
  std::vector<engine::RoutineHandle> moves;
  for (int i = 0; i < amount && coin != nullptr; ++i) {
    engine::SceneObject* c = pool->Create(coin->name(), coin, {0, 0}, gameObject());
    if (c != nullptr) {
      // Each axis is drawn separately, so the coins fill a square of side 2 * offset around p.
      PlaceAtCanvasPoint(c, {p.x + rng_.Range(-offset, offset), p.y + rng_.Range(-offset, offset)});
      coins.push_back(c);
    }
    if (!clips.empty() && audioSource != nullptr)
      audioSource->PlayOneShot(clips[static_cast<size_t>(rng_.Range(0, static_cast<int>(clips.size())))]);
    co_await engine::NextFrame();
  }
  co_await engine::NextFrame();
  for (engine::SceneObject* c : coins) moves.push_back(StartCoroutine(DoMove(c)));
  co_await engine::WaitForSeconds(durain);
  if (audioSource != nullptr && doneClip) audioSource->PlayOneShot(doneClip);
  OnMoneyChanged.Invoke();
  // A coin still on its way stops before it goes back to the pool.
  for (engine::RoutineHandle h : moves) StopCoroutine(h);
  pool->Collect(coins);
}

engine::Routine CoinFX::DoMove(engine::SceneObject* tra) {
  if (tra == nullptr || target == nullptr) co_return;
  const engine::Vec2 from = PointOf(tra);
  const engine::Vec2 to0 = PointOf(target);
  // Measured once, so the speed stays constant: 300 units in 0.6 s is 500 units a second, or 10
  // units in a 0.02 s frame.
  const float d = std::hypot(to0.x - from.x, to0.y - from.y);
  for (;;) {
    if (tra->destroyed() || target->destroyed()) co_return;
    const engine::Vec2 at = PointOf(tra);
    // Read again each frame, so a coin follows a display that moves during the flight.
    const engine::Vec2 to = PointOf(target);
    const float left = std::hypot(to.x - at.x, to.y - at.y);
    if (left <= 0.1f) co_return;
    // A flight time of 0 (or less) lands the coin at once instead of dividing by it.
    const float step = durain > 0 ? d / durain * Time::deltaTime() : left;
    if (step >= left) {
      PlaceAtCanvasPoint(tra, to);
      co_return;
    }
    PlaceAtCanvasPoint(tra, {at.x + (to.x - at.x) / left * step, at.y + (to.y - at.y) / left * step});
    co_await engine::NextFrame();
  }
}
