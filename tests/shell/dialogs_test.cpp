// Dialogs and toasts: the dialog queue, confirm once, the confirm box, the toast drain and pool, tips, waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "shell/massage_window.h"
#include "shell/wait_net_window.h"
#include "shell/warning_window.h"

namespace {

// Besides its own checks, each dialog test fails if anything logs an Error or Exception while it
// runs. The windows are fetched through their own accessors, and time passes only in Frames.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A pooled copy that lacks a part (a component without a copy function) is logged as an error.
    logToken_ = engine::LogStream().Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Error || t == engine::LogType::Exception) errors_.push_back(m);
    });
  }
  void TearDown() override {
    engine::LogStream().Unsubscribe(logToken_);
    // The streamed front() is evaluated only when the expectation fails, so it never runs on an
    // empty vector.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
  }
  std::vector<std::string> errors_;
  uint64_t logToken_ = 0;
  // The default step is a coarse 0.1 s, so frame counts below read as tenths of a second:
  // Frames(6) is 0.6 s.
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  // Returns the visible toasts in child order, oldest first. Faded ones stay in the parent as
  // inactive children and are skipped. Every active child must carry a MassageUI, as the result is
  // used without a check.
  static std::vector<std::string> ShownTexts(engine::SceneObject* parent) {
    std::vector<std::string> out;
    for (engine::SceneObject* c : parent->children())
      if (c->activeSelf()) out.push_back(c->GetComponent<MassageUI>()->massageText->text);
    return out;
  }
};

TEST_F(DialogTest, ConfirmDialogsWaitAndShowInOrder) {
  WarningWindow* w = WarningWindow::Get();
  ASSERT_EQ(WarningWindow::I, w);
  std::vector<std::string> confirmed;
  for (const char* name : {"A", "B", "C"})
    w->Show(name, "text", [&confirmed, name] { confirmed.push_back(name); });
  EXPECT_EQ(w->title->text, "A");
  // The first dialog goes straight on screen, so only B and C are left in the queue.
  EXPECT_EQ(w->lines.size(), 2u);
  Frames(1);
  for (const char* expected : {"A", "B", "C"}) {
    ASSERT_EQ(w->title->text, expected);
    ASSERT_TRUE(w->comfirmBtn->isActiveAndEnabled());
    w->comfirmBtn->Click();
    // Two frames let the closing dialog finish and the next in the queue come up before its title
    // is read.
    Frames(2);
  }
  EXPECT_EQ(confirmed, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(w->showen);
  EXPECT_FALSE(w->gameObject()->activeSelf());
}

TEST_F(DialogTest, ConfirmRunsOnceBeforeTheCloseAndItsFollowUpWaits) {
  WarningWindow* w = WarningWindow::Get();
  w->closeDelay = 0.3f;
  int purchases = 0, followUps = 0;
  w->Show("购买", "确定购买吗", [&] {
    ++purchases;
    // This Show is called while the first dialog is still open, so it has to queue. If it took the
    // screen at once, the close that is still due would take it away.
    w->Show("完成", "已购买", [&] { ++followUps; });
  });
  Frames(1);
  w->comfirmBtn->Click();
  EXPECT_EQ(purchases, 1);  // before the delayed close
  EXPECT_EQ(w->title->text, "购买");
  w->comfirmBtn->Click();  // a double tap while the dialog closes
  EXPECT_EQ(purchases, 1);
  // 0.6 s covers the 0.3 s close delay and leaves time for the follow-up to appear.
  Frames(6);
  EXPECT_EQ(w->title->text, "完成");
  EXPECT_TRUE(w->showen);
  EXPECT_TRUE(w->gameObject()->activeSelf());  // the second press did not close the follow-up
  w->comfirmBtn->Click();
  EXPECT_EQ(followUps, 1);
}

TEST_F(DialogTest, CancelButtonRunsCancelOnly) {
  WarningWindow* w = WarningWindow::Get();
  int ok = 0, no = 0;
  w->Show("t", "c", [&] { ++ok; }, "好", [&] { ++no; }, "不");
  Frames(1);
  EXPECT_EQ(w->comfirmText->text, "好");
  EXPECT_EQ(w->cancelText->text, "不");
  ASSERT_TRUE(w->cancelBtn->isActiveAndEnabled());
  w->cancelBtn->Click();
  // The dialog has been answered by the cancel, so this later confirm must not run its action as
  // well.
  w->comfirmBtn->Click();
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(no, 1);
  w->Show("plain", "c");
  // A dialog shown without a cancel action hides that button and goes back to the default confirm
  // label. Otherwise the texts of the previous dialog would leak into this one.
  EXPECT_FALSE(w->cancelBtn->gameObject()->activeSelf());
  EXPECT_EQ(w->comfirmText->text, "确认");
}

TEST_F(DialogTest, ConfirmBoxRunsOnlyTheNewActionOnce) {
  WarningUI* box = WarningUI::Instance();
  int first = 0, second = 0, third = 0;
  box->Show([&] { ++first; }, "一");
  EXPECT_TRUE(box->gameObject()->activeSelf());
  box->cancel->Click();
  EXPECT_FALSE(box->gameObject()->activeSelf());
  box->Show([&] {
    ++second;
    // The box has to drop its action and hide before running it. If it did so afterwards, it would
    // wipe out the question asked here, and the second OnClick would find nothing to run.
    box->Show([&] { ++third; }, "三");  // an action may ask again
  }, "二");
  box->OnClick();
  box->OnClick();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(third, 1);
  EXPECT_FALSE(box->gameObject()->activeSelf());
  box->Show([&] { ++third; }, "四");
  // Unlike WarningWindow, this box keeps no queue: a second Show replaces the first. Two clicks
  // therefore raise third only from 1 to 2.
  box->Show([&] { ++third; }, "五");
  box->enter->Click();
  box->enter->Click();
  EXPECT_EQ(third, 2);
}

TEST_F(DialogTest, ToastListsDrainNextFrameInOrder) {
  MassageWindow* w = MassageWindow::Instance();
  w->msgs = {"一", "二", "三"};
  MassageWindow::Post("四");
  MassageWindow::msg.push_back("五");
  EXPECT_TRUE(ShownTexts(w->root).empty());
  Frames(1);
  // Toasts from the window's own msgs come before those of the shared list, whichever was filled
  // last. Nothing shows until a frame drains both.
  EXPECT_EQ(ShownTexts(w->root), (std::vector<std::string>{"一", "二", "三", "四", "五"}));
  EXPECT_EQ(w->root->children().back()->GetComponent<MassageUI>()->massageText->text, "五");  // drawn on top
  EXPECT_TRUE(w->msgs.empty());
  EXPECT_TRUE(MassageWindow::msg.empty());
}

// Repeated notices in a burst: one toast per text, the newest of them on top, and never more than the toast
// area holds (the oldest give way), all of them inside it.
TEST_F(DialogTest, RepeatedToastsMergeAndTheStackStaysInItsPlace) {
  MassageWindow* w = MassageWindow::Instance();
  for (int i = 0; i < 4; ++i) MassageWindow::Post("报告，发现敌人踪迹，请打开战争面板查看！");
  Frames(1);
  EXPECT_EQ(ShownTexts(w->root), (std::vector<std::string>{"报告，发现敌人踪迹，请打开战争面板查看！"}));
  for (int i = 0; i < 9; ++i) w->msgs.push_back("通知" + std::to_string(i));
  w->msgs.push_back("报告，发现敌人踪迹，请打开战争面板查看！");
  Frames(1);
  const std::vector<std::string> shown = ShownTexts(w->root);
  ASSERT_FALSE(shown.empty());
  EXPECT_LE(shown.size(), 5u);
  EXPECT_EQ(shown.back(), "报告，发现敌人踪迹，请打开战争面板查看！");
  // With five toasts on show, one is the repeated report and four are notices, so the oldest left
  // is 9 - 4 = 5, 通知5.
  EXPECT_EQ(shown.front(), "通知" + std::to_string(9 - (shown.size() - 1)));
  const engine::Rect place = engine::CanvasRectOf(w->root);
  for (engine::SceneObject* c : w->root->children()) {
    if (!c->activeSelf()) continue;
    const engine::Rect r = engine::CanvasRectOf(c);
    EXPECT_TRUE(r.y >= place.y && r.y + r.h <= place.y + place.h) << c->GetComponent<MassageUI>()->massageText->text;
  }
}

TEST_F(DialogTest, FadedToastsGoBackToThePool) {
  MassageWindow* w = MassageWindow::Instance();
  // The delay is set on the template before the first toast is copied from it, so the copies last
  // one second. The 20 frames below are 2 s, enough for the delay and the fade.
  w->msgTextUp->GetComponent<MassageUI>()->delaySecond = 1;
  w->ShowMessageUp("提示一");
  w->ShowMessageUp("提示二");
  EXPECT_EQ(ShownTexts(w->upRoot).size(), 2u);
  Frames(20);
  EXPECT_TRUE(ShownTexts(w->upRoot).empty());
  w->ShowMessageUp("提示三");
  EXPECT_EQ(ShownTexts(w->upRoot), (std::vector<std::string>{"提示三"}));
  // Still two children after three toasts, so the third reused a faded one.
  EXPECT_EQ(w->upRoot->children().size(), 2u);  // no new object was made
  // A reused toast is fully visible again.
  for (engine::SceneObject* c : w->upRoot->children())
    if (c->activeSelf()) {
      EXPECT_EQ(c->GetComponent<engine::Image>()->color.a, w->msgTextUp->GetComponent<engine::Image>()->color.a);
    }
}

TEST_F(DialogTest, OneTeachTipAtATime) {
  MassageWindow* w = MassageWindow::Instance();
  w->ShowTeachTip("第一步", "建造帐篷", "teach_01");
  w->ShowTeachTip("第二步", "建造农场", "teach_02");
  int shown = 0;
  for (engine::SceneObject* c : w->tipRoot->children()) shown += c->activeSelf() ? 1 : 0;
  // The first tip must be hidden as the second is shown, within the same call: no frame is stepped
  // in between.
  EXPECT_EQ(shown, 1);
  ASSERT_NE(w->currentTip, nullptr);
  EXPECT_EQ(w->currentTip->GetComponent<TeachTipBox>()->titleText->text, "第二步");
}

TEST_F(DialogTest, WaitingPanelClosesOnceOrTimesOut) {
  WaitNetWindow* wait = WaitNetWindow::Instance();
  int closed = 0;
  wait->Show("读取云存档中", [&] { ++closed; });
  EXPECT_TRUE(wait->root->activeSelf());
  wait->Close();
  wait->Close();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(wait->root->activeSelf());

  wait->WaitNet(0.5f, "失败");
  // StopWait has to cancel the timeout too. The 10 frames below pass 1 s, well beyond the 0.5 s
  // limit, and must raise no notice; the window may not even exist yet.
  wait->StopWait();
  Frames(10);
  EXPECT_TRUE(WarningWindow::I == nullptr || !WarningWindow::I->showen);

  wait->WaitNet(0.5f, "失败");
  EXPECT_EQ(wait->content->text, "等待响应");
  Frames(10);
  EXPECT_FALSE(wait->root->activeSelf());
  ASSERT_NE(WarningWindow::I, nullptr);
  // On a timeout the panel gives way to a warning dialog whose content is the retry text, not the
  // 失败 handed to WaitNet.
  EXPECT_EQ(WarningWindow::I->content->text, "网络错误, 请重试");
}

}  // namespace
