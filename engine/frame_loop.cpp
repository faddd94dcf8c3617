// The frame loop shared by the window and the headless runner.
#include "engine/frame_loop.h"

#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

// The order is fixed: the clocks move first, so the frame's code reads the new time. A pending
// load comes before the starts and updates, which then run on the new scene, and routines follow
// the updates.
void FrameLoop::Step(float realDelta) {
  AdvanceTime(realDelta);
  SceneManager::ProcessPendingLoad();
  if (Scene* s = SceneManager::ActiveScene()) {
    s->RunPendingStarts();
    s->RunUpdates();
  }
  Scheduler::Tick();
  // Looked up again, because the pointer from before the updates and routines may no longer be the
  // active scene.
  if (Scene* s = SceneManager::ActiveScene()) s->Sweep();
}

void FrameLoop::SendApplicationPause(bool paused) {
  if (Scene* s = SceneManager::ActiveScene()) s->BroadcastPause(paused);
}

void FrameLoop::SendApplicationFocus(bool focused) {
  if (Scene* s = SceneManager::ActiveScene()) s->BroadcastFocus(focused);
}

void FrameLoop::SendApplicationQuit() {
  if (Scene* s = SceneManager::ActiveScene()) s->BroadcastQuit();
}

void FrameLoop::Reset() {
  SceneManager::Unload();
  Scheduler::StopAll();
  ResetTime();
  // Set apart from the clocks, so that a slowed or stopped game doesn't carry over.
  Time::SetTimeScale(1);
  Application::ClearQuitRequest();
}

}  // namespace engine

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::Scenes, "the scene, its routines and time",
                                          [] { engine::FrameLoop::Reset(); });
}  // namespace
