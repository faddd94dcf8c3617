// The shell's objects in a scene and its links: lookups, toasts, confirmations and mute from core code.
#include <gtest/gtest.h>

#include <memory>

#include "core/boot_hooks.h"
#include "core/core_links.h"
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

class ShellSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FrameLoop::Reset();
    Localization::ResetForTests();
    engine::SceneManager::RegisterScene("ShellTest", [](engine::Scene& s) { BuildShellObjects(s); });
    engine::SceneManager::LoadSceneNow("ShellTest");
    InstallShellLinks();
  }
  void TearDown() override {
    engine::FrameLoop::Reset();
    engine::SceneManager::ClearRegistry();
    ResetLinks();
    ResetBoot();
    Localization::ResetForTests();
    MassageWindow::msg.clear();
    SoundManager::soundOffWithoutSaver = false;
  }
  std::shared_ptr<engine::audio::RecordingBackend> rec = std::make_shared<engine::audio::RecordingBackend>();
  engine::audio::ScopedBackend scoped{rec};
};

TEST_F(ShellSceneTest, CoreCallsReachTheShell) {
  ASSERT_TRUE(Links().localize);
  EXPECT_EQ(Links().localize("R_Village"), "村庄");
  ASSERT_NE(WarningWindow::I, nullptr);  // wired when the scene woke, before any dialog is asked for

  Boot().postToast("保存成功");
  engine::FrameLoop::Step(0.1f);
  const auto texts = engine::UiQuery::VisibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "保存成功"), texts.end());
  EXPECT_EQ(rec->OneShots().size(), 0u);
  EXPECT_EQ(rec->Track(SoundManager::Instance()->massgaeSound->track()).clip, "message");

  Boot().showConfirm("封号");
  EXPECT_TRUE(WarningUI::Instance()->gameObject()->activeInHierarchy());
  EXPECT_EQ(WarningUI::Instance()->title->text, "封号");
  WarningUI::Instance()->enter->Click();
  EXPECT_FALSE(WarningUI::Instance()->gameObject()->activeSelf());

  Boot().setSoundOff(true);
  EXPECT_TRUE(SoundManager::Instance()->isSoundOff());
}

}  // namespace
