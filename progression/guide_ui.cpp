// The tutorial panel and its handle.
#include "progression/guide_ui.h"

#include "core/format_ex.h"
#include "core/helpers.h"
#include "engine/ui_build.h"
#include "progression/guide_manager.h"
#include "shell/sound_manager.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// 0xE6 is 230 of 255, so the body is about 90 % opaque and the scene shows through slightly.
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42, 0xE6);
const Color kDone = Color::FromBytes(0x3F, 0x9B, 0x4A);
const Color kWaiting = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kHandle = Color::FromBytes(0x48, 0x6A, 0xA8);

/// The done button can be pressed only while the goal is met, and shows it.
void SetDoneEnabled(engine::Button* b, bool on) {
  if (b == nullptr) return;
  // interactable is what blocks the press; the colour only tells the player about it. They are
  // changed together here so that they cannot disagree.
  b->interactable = on;
  if (auto* bg = b->gameObject()->GetComponent<engine::Image>()) bg->color = on ? kDone : kWaiting;
}

}  // namespace

// ---- the panel ----

void GuideUI::OnDestroy() {
  // The button is a separate object and may be destroyed before this component, so it is asked
  // first. The owner matches the one MakeGuidePanel subscribes with.
  if (doneMission != nullptr && !doneMission->destroyed()) doneMission->onClick.UnsubscribeOwner(this);
}

void GuideUI::Show(const Guide& current) {
  // The panel starts hidden, and Finished hides it again, so a load that brings back a current
  // step has to reactivate it.
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  if (missionName != nullptr) missionName->text = current.missionName;
  if (missionReward != nullptr) missionReward->text = "奖励：+" + FormatEx::Format(current.reward);
  // A new step starts unmet: the button that paid the last one waits for this one's goal.
  currentSign = false;
  if (doneSign != nullptr) doneSign->SetActive(false);
  // The unmet look is set directly and not through SignOff, so showing a new step does not raise
  // OnMissionDone.
  SetDoneEnabled(doneMission, false);
}

void GuideUI::CheckMission(bool isDone) {
  // Checks repeat, for polled steps every half second by default, so only a change may act. The
  // results false, true, true, false after Show give one sound, one SignOn and one SignOff.
  if (isDone == currentSign) return;
  currentSign = isDone;
  if (isDone) {
    SignOn();
    if (SoundManager* sound = SoundManager::InstanceIfAny()) sound->PlayMissionComplet();
  } else {
    SignOff();
  }
}

void GuideUI::SignOn() {
  // The handle opens the body first, so a player who had closed it still sees that the step can be
  // collected.
  if (handle != nullptr) handle->OnMissionCanDone();
  SetDoneEnabled(doneMission, true);
  OnMissionCanDone.Invoke();
  if (doneSign != nullptr) doneSign->SetActive(true);
}

void GuideUI::SignOff() {
  if (doneSign != nullptr) doneSign->SetActive(false);
  SetDoneEnabled(doneMission, false);
  // The handle is left alone here: a panel that opened for a met goal stays open when the goal is
  // lost.
  OnMissionDone.Invoke();
}

void GuideUI::Finished() { gameObject()->SetActive(false); }

// ---- the handle ----

void GuideButton::OnDestroy() {
  if (button != nullptr && !button->destroyed()) button->onClick.UnsubscribeOwner(this);
}

void GuideButton::OnClick() { SetOpen(!isOpen); }
void GuideButton::OnMissionCanDone() { SetOpen(true); }

void GuideButton::SetOpen(bool open) {
  // The wish is recorded before any animation, so the next press reverses it even while the body
  // is still moving.
  isOpen = open;
  if (am == nullptr) return;
  // The body slides out to the left, behind the handle, and back.
  SlidePanel* slide = Slide(am, {-320, 0});
  // An active body may be on its way out, so being active is not enough to call it open. A press
  // during the slide out asks for open while the body is still active, and the sliding test lets
  // it turn back.
  if (open == am->activeSelf() && !slide->sliding()) return;
  if (open) slide->SlideIn();
  else slide->SlideOut();
}

// ---- the layout ----

GuideUI* MakeGuidePanel(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  // Left of the screen, below the status bar's buttons and the ads and army row (y 236 to 276).
  engine::SceneObject* root = ui::MakeObject(parent, "GuidePanel", {8, 284, 360, 112});
  auto* guide = root->AddComponent<GuideUI>();
  // The body starts just right of the 40 wide handle. Moved by the -320 of SetOpen, its right edge
  // comes to 44 + 316 - 320 = 40, level with the handle's edge.
  engine::SceneObject* body = ui::MakePanel(root, "Body", {44, 0, 316, 112}, kPanel)->gameObject();
  guide->panel = body;
  ui::MakeText(body, "Head", {12, 4, 200, 28}, "新手引导", 20, colors->goldText, engine::TextAnchor::MiddleLeft);
  guide->missionName = ui::MakeText(body, "MissionName", {12, 32, 292, 36}, "", 24, Color::white(), engine::TextAnchor::MiddleLeft);
  guide->missionReward =
      ui::MakeText(body, "MissionReward", {12, 72, 180, 32}, "", 20, colors->goldText, engine::TextAnchor::MiddleLeft);
  guide->doneSign = ui::MakePanel(body, "DoneSign", {292, 8, 14, 14}, Color::FromBytes(0xE0, 0x40, 0x30))->gameObject();
  // The mark is only a picture and must not catch presses meant for what lies under it.
  guide->doneSign->GetComponent<engine::Image>()->raycastTarget = false;
  guide->doneSign->SetActive(false);
  guide->doneMission = ui::MakeButton(body, "Done", {200, 68, 104, 38}, "完成", kWaiting, 22);
  SetDoneEnabled(guide->doneMission, false);

  engine::Button* handleButton = ui::MakeButton(root, "Handle", {0, 0, 40, 112}, "引\n导", kHandle, 20);
  // The new component's isOpen is true by default, which agrees with the body being active, so the
  // first press closes it.
  auto* handle = handleButton->gameObject()->AddComponent<GuideButton>();
  handle->button = handleButton;
  handle->am = body;
  guide->handle = handle;
  handleButton->onClick.Subscribe([handle] { handle->OnClick(); }, handle);
  // The manager is looked up at each press and not captured, so the panel also works when no
  // manager exists. GuideManager::OnDone tests the goal again before it pays.
  guide->doneMission->onClick.Subscribe([] {
    if (GuideManager* m = GuideManager::InstanceIfAny()) m->OnDone();
  }, guide);
  root->SetActive(false);
  return guide;
}
