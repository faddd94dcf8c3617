// The shell's objects in a scene answer the core's calls: lookups, toasts, confirmations and mute.
#include <gtest/gtest.h>

#include <memory>

#include "core/notice.h"
#include "core/player_info.h"
#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/ui_query.h"
#include "shell/localization.h"
#include "shell/massage_window.h"
#include "shell/shell_scene.h"
#include "shell/sound_manager.h"
#include "shell/warning_window.h"

namespace {

// Builds the shell's objects in a scene and checks that calls made from the core reach them: a
// residence name, a posted toast with its sound, a confirmation and the sound switch. The
// recording backend is installed by the member initialisers, before SetUp loads the scene, so no
// sound of the waking scene escapes it. rec must stay declared ahead of scoped, which is built
// from it.
class ShellSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneManager::RegisterScene("ShellTest", [](engine::Scene& s) { BuildShellObjects(s); });
    engine::SceneManager::LoadSceneNow("ShellTest");
  }
  std::shared_ptr<engine::audio::RecordingBackend> rec = std::make_shared<engine::audio::RecordingBackend>();
  engine::audio::ScopedBackend scoped{rec};
};

TEST_F(ShellSceneTest, CoreCallsReachTheShell) {
  EXPECT_EQ(PlayerInfo::UpDataResidence(ResidenceLevel::R_Village), "村庄");
  ASSERT_NE(WarningWindow::I, nullptr);  // wired when the scene woke, before any dialog is asked for

  MassageWindow::Post("保存成功");
  engine::FrameLoop::Step(0.1f);
  const auto texts = engine::UiQuery::VisibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "保存成功"), texts.end());
  // The toast's sound runs on a track of its own, so the list of one-shots stays empty.
  EXPECT_EQ(rec->OneShots().size(), 0u);
  EXPECT_EQ(rec->Track(SoundManager::Instance()->massgaeSound->track()).clip, "message");

  // Without an action Enter has nothing to run, yet it must still close the box.
  WarningUI::Instance()->Show(nullptr, "封号");
  EXPECT_TRUE(WarningUI::Instance()->gameObject()->activeInHierarchy());
  EXPECT_EQ(WarningUI::Instance()->title->text, "封号");
  WarningUI::Instance()->enter->Click();
  EXPECT_FALSE(WarningUI::Instance()->gameObject()->activeSelf());

  SoundManager::InstanceIfAny()->SetIsSoundOff(true);
  EXPECT_TRUE(SoundManager::Instance()->isSoundOff());
}

// What the logic tells the player through the notices reaches the shell's windows: the mute flag the teaching
// voices follow, a message box, a teaching tip and a confirm box without an action.
TEST_F(ShellSceneTest, TheNoticesReachTheShellsWindows) {
  notice::Notices& said = notice::Current();
  EXPECT_FALSE(said.SoundOff());
  SoundManager::Instance()->SetIsSoundOff(true);
  EXPECT_TRUE(said.SoundOff());

  said.Message("服务器将在五分钟后维护");
  ASSERT_NE(WarningWindow::Get(), nullptr);
  auto texts = engine::UiQuery::VisibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "服务器将在五分钟后维护"), texts.end());

  said.TeachTip("第一步", "建造帐篷", "teach_01");
  MassageWindow* m = MassageWindow::Instance();
  ASSERT_NE(m->currentTip, nullptr);
  EXPECT_EQ(m->currentTip->GetComponent<TeachTipBox>()->titleText->text, "第一步");

  said.Confirm("改名成功", nullptr);
  EXPECT_TRUE(WarningUI::Instance()->gameObject()->activeInHierarchy());
  EXPECT_EQ(WarningUI::Instance()->title->text, "改名成功");
  WarningUI::Instance()->enter->Click();
  EXPECT_FALSE(WarningUI::Instance()->gameObject()->activeSelf());

  said.Refresh(notice::Status::Industry);  // a scene without the status bar has nothing to bring in
}

}  // namespace
