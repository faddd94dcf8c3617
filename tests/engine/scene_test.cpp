// Scene lifecycle order, singleton registration and timed routines under a fixed step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

using namespace engine;

namespace {

// Steps small scenes frame by frame and checks when components are built, woken, started, updated
// and destroyed, how a MonoSingleton finds its instance, and when routines resume. Probe writes
// its lifecycle into the shared g_log, which the fixture empties before each test, while Counter
// counts its updates and also owns the routines. The routines report into a vector or counter of
// the test itself, so their progress can be read between frames.
std::vector<std::string> g_log;

class Probe : public Component {
 public:
  // The body reads tag_, not the parameter, which has been moved from by then.
  explicit Probe(std::string tag) : tag_(std::move(tag)) { g_log.push_back("ctor " + tag_); }
  void Awake() override { g_log.push_back("awake " + tag_); }
  void Start() override { g_log.push_back("start " + tag_); }
  void OnDestroy() override { g_log.push_back("destroy " + tag_); }

 private:
  std::string tag_;
};

class Counter : public Component {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

class Manager : public MonoSingleton<Manager> {
 public:
  bool woke = false;
  // The override replaces the base's Awake, which does the registering, so it has to call it;
  // without the call a waking Manager would not become the instance.
  void Awake() override {
    MonoSingleton<Manager>::Awake();
    woke = true;
  }
};

// Placed first in its scene, it wakes before any Manager there and so asks for an instance that
// has not registered itself yet.
class AskEarly : public Component {
 public:
  Manager* seen = nullptr;
  void Awake() override { seen = Manager::Instance(); }
};

struct SceneFixture : ::testing::Test {
  void SetUp() override {
    g_log.clear();
  }
  // Simulated time moves on by n * dt: 5 frames of 0.02f are about 0.1 s, however long the test
  // really takes.
  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) FrameLoop::Step(dt);
  }
};

}  // namespace

TEST_F(SceneFixture, ConstructorsThenWakesThenStartsInSceneOrder) {
  SceneManager::RegisterScene("S", [](Scene& s) {
    s.CreateObject("a")->AddComponent<Probe>("a");
    s.CreateObject("b")->AddComponent<Probe>("b");
  });
  SceneManager::LoadSceneAsync("S");
  EXPECT_TRUE(g_log.empty()) << "loading takes effect on the next frame";
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"ctor a", "ctor b", "awake a", "awake b", "start a", "start b"}));
  g_log.clear();
  SceneManager::LoadSceneAsync("S");
  Frames(1);
  // Two entries come before the new "ctor a", so the old scene's objects are destroyed before the
  // new scene is built.
  EXPECT_EQ(g_log.front(), "destroy a");
  EXPECT_EQ(g_log[2], "ctor a");
}

TEST_F(SceneFixture, SingletonRegistrationRules) {
  SceneManager::RegisterScene("S", [](Scene& s) {
    s.CreateObject("asker")->AddComponent<AskEarly>();
    s.CreateObject("first")->AddComponent<Manager>();
    s.CreateObject("second")->AddComponent<Manager>();
  });
  SceneManager::LoadSceneNow("S");
  Manager* first = SceneManager::ActiveScene()->Find("first")->GetComponent<Manager>();
  auto* asker = SceneManager::ActiveScene()->Find("asker")->GetComponent<AskEarly>();
  EXPECT_EQ(asker->seen, first) << "asked before it woke: the scene's object is found and registered";
  EXPECT_TRUE(first->woke);
  EXPECT_EQ(Manager::Instance(), first) << "the second object's wake leaves the registration alone";

  // After a reload the old instance is destroyed and counts as none.
  SceneManager::LoadSceneNow("S");
  // The reload destroyed what first and asker point to, so the object is looked up again.
  // Comparing it with first would prove nothing, as the new object may get the same address.
  Manager* fresh = SceneManager::ActiveScene()->Find("first")->GetComponent<Manager>();
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(Manager::Instance(), fresh);

  // No object of the type at all: one is made and named after the type.
  SceneManager::RegisterScene("Empty", [](Scene&) {});
  SceneManager::LoadSceneNow("Empty");
  Manager* made = Manager::Instance();
  EXPECT_EQ(made->gameObject()->name(), "Singleton of {anonymous}::Manager") << "the full type name";
  EXPECT_EQ(Manager::Instance(), made);
}

TEST_F(SceneFixture, ASingletonBuiltHiddenIsTheInstanceBeforeItWakes) {
  // A window is built hidden: it does not wake with the scene, and is first reached through Instance().
  static Manager* built = nullptr;
  SceneManager::RegisterScene("S", [](Scene& s) {
    SceneObject* canvas = s.CreateObject("canvas");
    SceneObject* window = s.CreateObject("window", canvas);
    // A static local can be assigned in the lambda without a capture.
    built = window->AddComponent<Manager>();
    // Wakes come only after the whole scene is built, so hiding the window here is early enough to
    // keep Manager from waking.
    window->SetActive(false);
    s.CreateObject("gone")->AddComponent<Manager>();
  });
  SceneManager::LoadSceneNow("S");
  Scene& scene = *SceneManager::ActiveScene();
  // The active one registered itself when it woke; gone, it leaves the hidden one to be found.
  Destroy(scene.Find("gone"));
  Frames(1);
  EXPECT_FALSE(built->woke);
  // InstanceIfAny only reports the registration, while Instance also searches the scene, hidden
  // objects included, and registers what it finds. This check must therefore come before the first
  // Instance call.
  EXPECT_EQ(Manager::InstanceIfAny(), nullptr) << "destroyed: no registration is left";
  EXPECT_EQ(Manager::Instance(), built) << "the hidden instance, not a second one";
  EXPECT_EQ(Manager::InstanceIfAny(), built) << "registered from then on";
  EXPECT_EQ(scene.Find("Singleton of {anonymous}::Manager"), nullptr);
  // Activation wakes the component at once; no frame is run before the next check.
  built->gameObject()->SetActive(true);
  EXPECT_TRUE(built->woke);
  EXPECT_EQ(Manager::Instance(), built) << "its wake keeps the registration";
}

TEST_F(SceneFixture, OnlyOverriddenUpdatesRunAndInactiveObjectsSkip) {
  SceneObject* o = CreateObject("c");
  auto* c = o->AddComponent<Counter>();
  Frames(3);
  EXPECT_EQ(c->updates, 3);
  o->SetActive(false);
  Frames(2);
  EXPECT_EQ(c->updates, 3);
}

namespace {

// The coroutine keeps the reference across its waits, so the vector must still exist whenever the
// routine resumes.
Routine Steps(std::vector<std::string>& out) {
  out.push_back("begin");
  co_await WaitForSeconds(0.1);
  out.push_back("after 0.1 game");
  co_await WaitForSecondsRealtime(0.05);
  out.push_back("after 0.05 real");
  co_await NextFrame();
  out.push_back("next frame");
}

Routine Child(std::vector<std::string>& out) {
  out.push_back("child begin");
  co_await WaitForSeconds(0.05);
  out.push_back("child end");
}

Routine Parent(std::vector<std::string>& out) {
  out.push_back("parent begin");
  co_await Child(out);
  out.push_back("parent end");
}

// Even a wait of zero gives control back until the next frame; otherwise this loop would never
// return to its caller.
Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await WaitForSeconds(0);
  }
}

}  // namespace

TEST_F(SceneFixture, RoutineRunsAtOnceToItsFirstWaitThenByTime) {
  std::vector<std::string> out;
  auto* c = CreateObject("r")->AddComponent<Counter>();
  c->StartCoroutine(Steps(out));
  EXPECT_EQ(out, std::vector<std::string>{"begin"});
  // 0.02f is slightly less than 0.02, so five steps add up to about 0.0999999978, just short of
  // 0.1. The sixth step brings about 0.12 and ends the wait.
  Frames(5, 0.02f);  // 0.1 s of game time
  EXPECT_EQ(out.size(), 1u) << "0.1 s is not reached until the sixth 0.02 s frame? ";
  Frames(1, 0.02f);
  ASSERT_EQ(out.size(), 2u);
  // The real-time wait follows the step's dt too, not the wall clock: two frames give 0.04, the
  // third 0.06, past the 0.05 asked for.
  Frames(3, 0.02f);
  ASSERT_EQ(out.size(), 3u);
  Frames(1, 0.02f);
  EXPECT_EQ(out.back(), "next frame");
}

TEST_F(SceneFixture, TimeScaleZeroHaltsGameWaitsNotRealWaits) {
  std::vector<std::string> out;
  auto* c = CreateObject("r")->AddComponent<Counter>();
  Time::SetTimeScale(0);
  c->StartCoroutine(Steps(out));
  // About 1.67 s of steps pass, far beyond the 0.1 s wait, yet game time stands still.
  Frames(100);
  EXPECT_EQ(out.size(), 1u);
  Time::SetTimeScale(1);
  // Seven frames of 1/60 s give about 0.117 s, clear of the 0.1 s limit that six would only just
  // touch.
  Frames(7);
  EXPECT_GE(out.size(), 2u);
}

TEST_F(SceneFixture, AwaitedRoutineRunsInsideItsParent) {
  std::vector<std::string> out;
  auto* c = CreateObject("r")->AddComponent<Counter>();
  c->StartCoroutine(Parent(out));
  EXPECT_EQ(out, (std::vector<std::string>{"parent begin", "child begin"}));
  // The child's 0.05 s are over by the third frame, at about 0.06 s, and the parent goes on from
  // there.
  Frames(4, 0.02f);
  EXPECT_EQ(out, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}));
  EXPECT_EQ(Scheduler::Count(), 0u);
}

TEST_F(SceneFixture, ZeroWaitResumesOncePerFrameAndStopsWithItsOwner) {
  int ticks = 0;
  SceneObject* o = CreateObject("r");
  auto* c = o->AddComponent<Counter>();
  c->StartCoroutine(Forever(ticks));
  Frames(3);
  // One tick comes at once from StartCoroutine and one from each of the three frames.
  EXPECT_EQ(ticks, 4);
  o->SetActive(false);
  Frames(3);
  EXPECT_EQ(ticks, 4) << "deactivating the object stops its routines";
  o->SetActive(true);
  // Reactivating does not revive the stopped routine. The new one ticks once on starting, from 4
  // to 5, and is destroyed with its owner before another frame can resume it.
  c->StartCoroutine(Forever(ticks));
  Destroy(o);
  Frames(2);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(Scheduler::Count(), 0u);
}

TEST_F(SceneFixture, SetAsLastSiblingReordersWithoutActivationChanges) {
  SceneObject* parent = CreateObject("p");
  SceneObject* a = CreateObject("a", parent);
  SceneObject* b = CreateObject("b", parent);
  auto* probe = a->AddComponent<Probe>("a");
  // Drops the entries from adding the probe, so that anything logged afterwards comes from the
  // reordering.
  g_log.clear();
  a->SetAsLastSibling();
  EXPECT_EQ(parent->children(), (std::vector<SceneObject*>{b, a}));
  EXPECT_TRUE(g_log.empty());
  (void)probe;
}

TEST_F(SceneFixture, AWaitingComponentStartsWhenItsParentIsActivatedOrItIsEnabledFramesLater) {
  SceneObject* parent = CreateObject("window");
  // The parent is hidden before the row is added, so the probe is constructed but does not wake.
  parent->SetActive(false);
  SceneObject* child = CreateObject("row", parent);
  child->AddComponent<Probe>("row");
  SceneObject* other = CreateObject("label");
  auto* label = other->AddComponent<Counter>();
  label->SetEnabled(false);
  SceneObject* panel = CreateObject("panel");
  auto* shown = panel->AddComponent<Counter>();  // awoken at once, then hidden before its start
  panel->SetActive(false);
  Frames(5);  // nothing changes in these: the waiting ones are not started
  EXPECT_EQ(g_log, std::vector<std::string>{"ctor row"});
  EXPECT_EQ(label->updates, 0);
  panel->SetActive(true);
  Frames(1);
  // The start and the first update fall in the same frame.
  EXPECT_EQ(shown->updates, 1);

  parent->SetActive(true);  // the parent, not the waiting component's own object
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"ctor row", "awake row", "start row"}));
  Frames(3);
  label->SetEnabled(true);
  // Exactly two updates are expected: the frames spent disabled are not made up for, and the first
  // enabled frame already counts.
  Frames(2);
  EXPECT_EQ(label->updates, 2);
}
