// The window framework: deferred opens and closes, events, conditions, wiring, pooled lists, controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_object_pool.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "shell/window_controls.h"
#include "shell/window_ui.h"

namespace {

// Counts calls of the WindowClose hook, so that a test can check it apart from subscribers of the
// OnWindowClose event.
struct TestWindow : WindowUI {
  int closes = 0;
  void WindowClose() override { ++closes; }
};

// Fills root from the pool on each opening. It never puts a row back itself, so hiding the rows of
// an earlier opening is left to the framework; the base call therefore runs before new rows are
// created.
struct RowsWindow : RootWindowUI {
  engine::SceneObject* row = nullptr;
  int rowsPerOpen = 0;
  void WindowOpen() override {
    RootWindowUI::WindowOpen();
    for (int i = 0; i < rowsPerOpen; ++i) GameObjectPool::Instance()->Create(row, root);
  }
};

struct BuildWindow : WindowInstance<BuildWindow> {};

class WindowTest : public ::testing::Test {
 protected:
  // The default step is a tenth of a second, so Frames(3) moves time on by 0.3 s.
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  // Sets the delays after the component exists but before a test calls Open or Close. It does not
  // call WindowInit, so tests that depend on wiring must run it or use a WindowManager.
  template <class W = TestWindow>
  static W* Make(const std::string& name, float delay = 0, float closeDelay = 0) {
    auto* w = engine::CreateObject(name)->AddComponent<W>();
    w->delay = delay;
    w->closeDelay = closeDelay;
    return w;
  }
};

// The windows are asked to open in the order A, B, Now but must open by due time. After 0.1 s Now
// is open, after 0.3 s B (due at 0.2) and after 0.6 s A (due at 0.5). Each check comes one step
// past the due time, so float rounding cannot decide the result.
TEST_F(WindowTest, OpensOnTheScheduledCallInDueOrder) {
  std::vector<std::string> opened;
  TestWindow* a = Make("A", 0.5f);
  TestWindow* b = Make("B", 0.2f);
  TestWindow* now = Make("Now", 0);
  a->OnWindowOpen.Subscribe([&] { opened.push_back("A"); });
  b->OnWindowOpen.Subscribe([&] { opened.push_back("B"); });
  now->OnWindowOpen.Subscribe([&] { opened.push_back("Now"); });
  a->Open();
  b->Open();
  now->Open();
  EXPECT_FALSE(now->openSelf);  // a delay of 0 still waits for the scheduled call
  EXPECT_TRUE(opened.empty());
  Frames(1);
  EXPECT_EQ(opened, (std::vector<std::string>{"Now"}));
  Frames(2);
  EXPECT_EQ(opened, (std::vector<std::string>{"Now", "B"}));
  EXPECT_FALSE(a->openSelf);
  Frames(3);
  EXPECT_EQ(opened, (std::vector<std::string>{"Now", "B", "A"}));
  EXPECT_TRUE(a->openSelf);
}

TEST_F(WindowTest, OpenEventOnceCloseEventEveryTime) {
  TestWindow* w = Make("W");
  int opens = 0, closes = 0;
  w->OnWindowOpen.Subscribe([&] { ++opens; });
  w->OnWindowClose.Subscribe([&] { ++closes; });
  // The close also deactivates the object, which lets the later Open show that it activates it
  // again.
  w->Close();  // not open: WindowClose and the event still run
  Frames(1);
  EXPECT_EQ(w->closes, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(w->gameObject()->activeSelf());
  w->Open();
  // Both requests are made before a frame runs and must end in a single open event.
  w->Open();
  Frames(1);
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(w->gameObject()->activeSelf());
  EXPECT_TRUE(w->OpenSelf());
}

TEST_F(WindowTest, WithoutGameObjectActiveOnlyTheStateChanges) {
  TestWindow* shown = Make("Shown");
  TestWindow* hidden = Make("Hidden");
  // With this flag off, opening and closing must leave activeSelf alone: shown stays active after
  // its close, and hidden stays inactive after its open.
  shown->gameObjectActive = hidden->gameObjectActive = false;
  hidden->gameObject()->SetActive(false);
  shown->Open();
  Frames(1);
  shown->Close();
  hidden->Open();  // an inactive window still opens: its deferred call runs elsewhere
  Frames(1);
  EXPECT_TRUE(shown->gameObject()->activeSelf());
  EXPECT_FALSE(shown->openSelf);
  EXPECT_FALSE(hidden->gameObject()->activeSelf());
  EXPECT_TRUE(hidden->openSelf);
}

TEST_F(WindowTest, ConditionsVeto) {
  TestWindow* w = Make("W");
  bool may = false;
  // Captures may by reference, so flipping the variable later changes the answer without setting
  // the condition again.
  w->openCondition = [&] { return may; };
  w->Open();
  // Checked before a frame runs: a vetoed Open must not leave a deferred call behind that could go
  // through once the condition turns true.
  EXPECT_EQ(w->PendingCalls(), 0);
  Frames(1);
  EXPECT_FALSE(w->openSelf);
  may = true;
  w->Open();
  Frames(1);
  ASSERT_TRUE(w->openSelf);
  w->closeCondition = [] { return false; };
  int before = 0;
  w->beforeDelayCloseAction.Subscribe([&] { ++before; });
  w->Close();
  Frames(1);
  EXPECT_EQ(before, 1);  // raised at once, whatever the condition
  EXPECT_TRUE(w->openSelf);
  EXPECT_EQ(w->closes, 0);
}

// Each window gets two opposite requests whose due times are in the wrong order. The Open of
// slowOpen is due at 0.5 s but its later Close at 0.1 s, so an Open that was not dropped would
// reopen it. For slowClose a leftover Close at 0.5 s would shut it after the new Open at 0.1 s.
// The ten frames run past all of these times.
TEST_F(WindowTest, TheLatestRequestWins) {
  TestWindow* slowOpen = Make("SlowOpen", 0.5f, 0.1f);
  slowOpen->Open();
  slowOpen->Close();
  TestWindow* slowClose = Make("SlowClose", 0.1f, 0.5f);
  slowClose->Open();
  Frames(2);
  slowClose->Close();
  slowClose->Open();
  Frames(10);
  EXPECT_FALSE(slowOpen->openSelf);
  EXPECT_FALSE(slowOpen->gameObject()->activeSelf());
  EXPECT_TRUE(slowClose->openSelf);
  EXPECT_TRUE(slowClose->gameObject()->activeSelf());
}

TEST_F(WindowTest, DelaysRunWhileTheGameIsPaused) {
  TestWindow* w = Make("W", 0.3f, 0.3f);
  // Scaled time stands still from here on, so the 0.3 s delays can run out within four frames of
  // 0.1 s only if they count unscaled time.
  Time::SetTimeScale(0);
  w->Open();
  Frames(4);
  EXPECT_TRUE(w->openSelf);
  w->Close();
  Frames(4);
  EXPECT_FALSE(w->openSelf);
}

TEST_F(WindowTest, ManagerWiresEveryWindowOnceInactiveOnesToo) {
  engine::SceneObject* buttons = engine::CreateObject("Buttons");
  auto* openBtn = engine::CreateObject("Open", buttons)->AddComponent<engine::Button>();
  auto* exitBtn = engine::CreateObject("Exit", buttons)->AddComponent<engine::Button>();
  TestWindow* w = Make("W");
  w->openButton = openBtn;
  w->exitButton = exitBtn;
  // Deactivated before the manager exists, so the wiring has to find inactive windows too.
  w->gameObject()->SetActive(false);
  int opens = 0;
  w->OnWindowOpen.Subscribe([&] { ++opens; });
  engine::CreateObject("Manager")->AddComponent<WindowManager>();
  WindowManager::InitAll(engine::CurrentScene());  // a second init must not wire twice
  openBtn->Click();
  Frames(1);
  EXPECT_EQ(opens, 1);
  // The event count alone would not show double wiring, since two Opens in a row also raise one
  // event; no deferred call may be left over either.
  EXPECT_EQ(w->PendingCalls(), 0);
  exitBtn->Click();
  Frames(1);
  EXPECT_EQ(w->closes, 1);
  EXPECT_FALSE(w->openSelf);
}

TEST_F(WindowTest, RootWindowShowsOnlyTheRowsOfTheLastOpening) {
  RowsWindow* w = Make<RowsWindow>("Rows");
  w->root = engine::CreateObject("Root", w->gameObject());
  w->row = engine::CreateObject("Row");
  // The template row is inactive and sits outside root, so it does not count among the rows
  // checked below.
  w->row->SetActive(false);
  w->rowsPerOpen = 3;
  w->Open();
  Frames(1);
  w->rowsPerOpen = 2;
  // Opens again without a Close in between. Three rows and then two give two visible ones among
  // three children; without reuse root would hold five.
  w->Open();
  Frames(1);
  int shown = 0;
  for (engine::SceneObject* c : w->root->children()) shown += c->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(w->root->children().size(), 3u);  // the pooled rows were handed out again
}

TEST_F(WindowTest, WindowInstanceKeepsItsWindow) {
  BuildWindow* w = Make<BuildWindow>("Build");
  // Called by hand because this test has no WindowManager to do it.
  w->WindowInit();
  EXPECT_EQ(BuildWindow::I, w);
  engine::Destroy(w->gameObject());
  Frames(1);
  EXPECT_EQ(BuildWindow::I, nullptr);
}

TEST_F(WindowTest, WindowButtonDoubleClick) {
  auto* b = engine::CreateObject("B")->AddComponent<WindowButton>();
  b->isDoubleDelay = 0.3f;
  int clicks = 0, doubles = 0;
  b->Click.Subscribe([&] { ++clicks; });
  b->DoubleClick.Subscribe([&] { ++doubles; });
  engine::PointerEventData right;
  right.button = engine::PointerEventData::Right;
  b->OnPointerClick(right);
  EXPECT_EQ(clicks + doubles, 0);
  engine::PointerEventData left;
  b->OnPointerClick(left);
  // The two left clicks are 0.1 s apart, within the 0.3 s limit, so the second raises Click and
  // also DoubleClick. The five frames further down put 0.5 s before the third click, which then
  // counts as a single one.
  Frames(1);
  b->OnPointerClick(left);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(doubles, 1);
  Frames(5);
  b->OnPointerClick(left);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(doubles, 1);
}

TEST_F(WindowTest, SwitchAndBackground) {
  auto* s = engine::CreateObject("Switch")->AddComponent<SwtichUI>();
  s->thisRender = s->gameObject()->AddComponent<engine::Image>();
  int ons = 0, offs = 0;
  s->OnOpen.Subscribe([&] { ++ons; });
  s->OnClose.Subscribe([&] { ++offs; });
  engine::PointerEventData click;
  s->OnPointerClick(click);
  EXPECT_TRUE(s->openSelf);
  EXPECT_EQ(s->thisRender->color.a, 1);
  s->OnPointerClick(click);
  EXPECT_FALSE(s->openSelf);
  EXPECT_EQ(s->thisRender->color.a, 0);
  // The counters below stay at one each, which the two pointer clicks account for.
  s->OpenFun();  // shows the state only
  EXPECT_EQ(ons, 1);
  EXPECT_EQ(offs, 1);

  engine::SceneObject* bgObject = engine::CreateObject("Background");
  auto* bg = bgObject->AddComponent<BackGroundUI>();
  auto* child = engine::CreateObject("Child", bgObject)->AddComponent<WindowButton>();
  auto* hidden = engine::CreateObject("Hidden", bgObject)->AddComponent<WindowButton>();
  hidden->gameObject()->SetActive(false);
  int cancels = 0;
  child->Cancel.Subscribe([&] { ++cancels; });
  hidden->Cancel.Subscribe([&] { ++cancels; });
  // Gives the background a frame to collect its buttons; the inactive one must be left out, so the
  // list holds one entry.
  Frames(1);
  EXPECT_EQ(bg->allWindwo.size(), 1u);
  engine::PointerEventData press;
  // Both buttons add to the same counter, so a cancel that also reached the hidden one would give
  // 2.
  bg->OnPointerDown(press);
  EXPECT_EQ(cancels, 1);
}

}  // namespace

// A sliding panel moves from its offset to its resting place over a short real-time tween instead of
// jumping, and a slide out hides it only once it arrives; a second slide in starts from the offset again.
TEST_F(WindowTest, APanelSlidesInAndOutInsteadOfJumping) {
  engine::SceneObject* o = engine::CreateObject("Body");
  auto* rt = o->AddComponent<engine::RectTransform>();
  // The resting place, set before Slide is called. With an offset of -320 the panel starts at 44 -
  // 320 = -276, and one step of 0.05 s must leave it strictly between the two.
  rt->anchoredPosition = {44, 0};
  o->SetActive(false);
  SlidePanel* slide = Slide(o, {-320, 0});
  slide->SlideIn();
  EXPECT_TRUE(o->activeSelf());
  Frames(1, 0.05f);
  EXPECT_LT(rt->anchoredPosition.x, 44.0f) << "on its way";
  EXPECT_GT(rt->anchoredPosition.x, 44.0f - 320.0f);
  Frames(5, 0.05f);
  EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 44.0f);
  EXPECT_FALSE(slide->sliding());

  slide->SlideOut();
  Frames(1, 0.05f);
  EXPECT_TRUE(o->activeSelf()) << "still sliding";
  Frames(5, 0.05f);
  EXPECT_FALSE(o->activeSelf());
  // The panel was last left away from its resting place. Ending at 44 again shows that the target
  // is not taken from wherever the panel stopped.
  slide->SlideIn();
  Frames(5, 0.05f);
  EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 44.0f) << "back at its resting place";
}
