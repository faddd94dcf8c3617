// The industrialisation panel.
#include "city/building_industry_panel.h"

#include <algorithm>

#include "city/building.h"
#include "core/format_ex.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/process_state.h"
#include "engine/time.h"
#include "engine/ui_build.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// Shows one building's industrialisation in a block with two states: a step asking for machine
// parts while the building is not industrialised, otherwise its energy, workers and rate.
// MakeBuildingIndustryPanel creates the widgets and records the panel in gPanel, Show picks the
// building and fills in the texts, and Refresh restarts the bar on the recorded panel. The
// building given to Show stays in currrent, which both buttons act on later, so Show has to come
// before a press can have an effect on a building.
engine::Ref<BuildingIndustryPanel> gPanel;
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the industrialisation panel", [] { gPanel = nullptr; });

void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

}  // namespace

void BuildingIndustryPanel::Refresh(Building* building) {
  if (BuildingIndustryPanel* p = gPanel.get()) p->RefreshInfo(building);
}

void BuildingIndustryPanel::Show(Building* building, engine::SceneObject* panel) {
  if (panel == nullptr) return;
  if (auto* p = panel->GetComponent<BuildingIndustryPanel>()) p->Show(building);
}

void BuildingIndustryPanel::Awake() {
  // A second Awake would subscribe the handlers twice, and one press would then toggle isOpen and
  // toggle it back.
  if (wired_) return;
  wired_ = true;
  if (tweenButton != nullptr)
    tweenButton->onClick.Subscribe([this] {
      // Closing only flips the flag, while opening replays the bar first. RefreshInfo accepts
      // null, so a press before any Show starts no animation.
      if (isOpen) {
        isOpen = false;
      } else {
        RefreshInfo(currrent.get());
        isOpen = true;
      }
    }, this);
  if (industrizeButton != nullptr) industrizeButton->onClick.Subscribe([this] { OnIndusrtized(); }, this);
}

void BuildingIndustryPanel::OnDestroy() {
  // The handlers capture this, so they are removed by owner before the panel goes; a button
  // destroyed earlier is skipped.
  if (tweenButton != nullptr && !tweenButton->destroyed()) tweenButton->onClick.UnsubscribeOwner(this);
  if (industrizeButton != nullptr && !industrizeButton->destroyed()) industrizeButton->onClick.UnsubscribeOwner(this);
}

void BuildingIndustryPanel::Show(Building* building) {
  if (building == nullptr) return;
  currrent = building;
  // The rate shown is the part of the multiplier above 1: an industary of 1.8 gives 0.8, a
  // progress text of 80 % in red, and 2 gives 1, which is 100 % in green.
  currentEffective = building->industary - 1.0f;
  if (!building->isIndustary) {
    SetText(buttonText, "开启");
    SetText(mechPartNeed, FormatEx::Format(building->MechPartNeed()));
    if (industrizeButton != nullptr)
    {
      // Judged when the panel is shown; the stock may change afterwards, so the command compares
      // it again on the press.
      industrizeButton->interactable = PlayerInfo::GetRes(kMechPart) >= building->MechPartNeed();
      industrizeButton->refusal = "机械零件不足";
    }
    if (industrizedPanel != nullptr && !industrizedPanel->activeSelf()) Slide(industrizedPanel, {0, 60})->SlideIn();
    return;
  }
  if (industrizedPanel != nullptr) industrizedPanel->SetActive(false);
  SetText(currentPower, FormatEx::Format(building->currentEnergyUsage) + "W");
  SetText(powerNeed, FormatEx::Format(building->EnergyUsage()) + "W");
  SetText(currentWorker, FormatEx::Format(building->currentWorker));
  SetText(workerNeed, FormatEx::Format(building->WorkerUsage()));
  const ColorMgr* colors = ColorMgr::Instance();
  if (currentEffective < 1.0f) {
    if (progressText != nullptr) progressText->color = colors->textRed;
    if (buttonText != nullptr) buttonText->color = colors->textRed;
  } else if (progressText != nullptr) {
    progressText->color = colors->textGreen;
  }
  const std::string percent = FormatEx::Format_1(currentEffective * 100.0f) + "%";
  SetText(progressText, percent);
  SetText(buttonText, percent);
  windowClose = false;
}

void BuildingIndustryPanel::RefreshInfo(Building* building) {
  if (building == nullptr || !building->isIndustary || !gameObject()->activeInHierarchy()) return;
  // One bar animation at a time: a refresh restarts it.
  engine::Scheduler::Stop(tween_);
  tween_ = StartCoroutine(ProgressTween(building->industary - 1.0f));
}

// Takes the rate by value and keeps no pointer to the building, so the fill does not depend on the
// building staying alive.
engine::Routine BuildingIndustryPanel::ProgressTween(float rate) {
  // The bar shows 0 to 100 %: a bonus beyond that fills it.
  rate = std::clamp(rate, 0.0f, 1.0f);
  if (progress == nullptr) co_return;
  progress->fillAmount = 0;
  // The fill takes about kDuraing whatever the rate, since a rate of 0.5 climbs half as fast as a
  // rate of 1. A rate of 0 never enters the loop and leaves the bar empty.
  const float speed = rate / kDuraing;
  while (progress->fillAmount < rate) {
    progress->fillAmount += speed * Time::deltaTime();
    co_await engine::NextFrame{};
  }
  // The last frame's step can overshoot, so the bar is set to the exact rate.
  progress->fillAmount = rate;
}

void BuildingIndustryPanel::OnIndusrtized() {
  // After a refusal the step stays up, and the player can try again.
  if (!citycmd::Industrialise(currrent.get()).ok) return;
  if (industrizedPanel != nullptr) industrizedPanel->SetActive(false);
}

BuildingIndustryPanel* MakeBuildingIndustryPanel(engine::SceneObject* block) {
  const ColorMgr* colors = ColorMgr::Instance();
  auto* p = block->AddComponent<BuildingIndustryPanel>();
  ui::MakeText(block, "Caption", {10, 0, 110, 44}, "工业化", 22, colors->grayText, engine::TextAnchor::MiddleLeft);
  p->tweenButton = ui::MakeButton(block, "Toggle", {560, 4, 110, 36}, "开启", Color::FromBytes(0x48, 0x6A, 0xA8), 20);
  // This is the toggle's own label, so the percentage that Show writes to buttonText appears on
  // the button.
  p->buttonText = p->tweenButton->gameObject()->GetComponentInChildren<engine::Text>();
  ui::MakePanel(block, "ProgressBack", {120, 14, 300, 16}, Color(1, 1, 1, 0.15f))->raycastTarget = false;
  p->progress = ui::MakePanel(block, "Progress", {120, 14, 300, 16}, colors->goldText);
  p->progress->raycastTarget = false;
  p->progress->fillAmount = 0;
  p->progressText = ui::MakeText(block, "ProgressText", {430, 0, 120, 44}, "", 22, colors->textGreen, engine::TextAnchor::MiddleLeft);
  auto figure = [&](const char* name, float x) {
    return ui::MakeText(block, name, {x, 44, 120, 44}, "", 20, colors->whiteText, engine::TextAnchor::MiddleLeft);
  };
  ui::MakeText(block, "PowerCaption", {10, 44, 60, 44}, "能源", 20, colors->grayText, engine::TextAnchor::MiddleLeft);
  p->currentPower = figure("CurrentPower", 70);
  p->powerNeed = figure("PowerNeed", 190);
  ui::MakeText(block, "WorkerCaption", {320, 44, 60, 44}, "工人", 20, colors->grayText, engine::TextAnchor::MiddleLeft);
  p->currentWorker = figure("CurrentWorker", 380);
  p->workerNeed = figure("WorkerNeed", 500);

  // Spans both 44-high rows, 680 by 88, so while active it takes up the same area as the bar and
  // the figures.
  engine::SceneObject* step = ui::MakePanel(block, "IndustrizedPanel", {0, 0, 680, 88}, Color::FromBytes(0x3D, 0x44, 0x54))->gameObject();
  p->industrizedPanel = step;
  ui::MakeText(step, "Caption", {10, 0, 200, 88}, "需要工业机械", 22, colors->grayText, engine::TextAnchor::MiddleLeft);
  p->mechPartNeed = ui::MakeText(step, "MechPartNeed", {210, 0, 160, 88}, "", 24, colors->goldText, engine::TextAnchor::MiddleLeft);
  p->industrizeButton = ui::MakeButton(step, "Industrize", {480, 14, 190, 60}, "工业化", Color::FromBytes(0x3F, 0x9B, 0x4A), 24);
  // Refresh reaches the panel made last, as each new one replaces the reference.
  gPanel = p;
  return p;
}
