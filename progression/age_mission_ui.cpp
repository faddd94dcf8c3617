// An age-mission row.
#include "progression/age_mission_ui.h"

#include <algorithm>

#include "city/long_house_window.h"
#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/ui_build.h"
#include "progression/age_cmd.h"
#include "progression/age_manager.h"
#include "shell/sound_manager.h"
#include "shell/ui_manager.h"

namespace ui = engine::ui;

namespace {

// Builds and runs the mission rows of the lord-hall window. WireAgeMissions puts the row's content
// on the window's template and hands the window FillMissionRows, which draws a pooled copy of the
// template for each mission of the current age. SetMission then shows the done or the open state,
// and a press goes through OnClick to the delivery command. Rows are reused, so both states
// rewrite the texts, the bar and the button rather than trust what was there.
void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

// Points a clone's fields at its own children through the clone map, so that it does not write to
// the template's. The mission id and `wired_` are not carried over here: SetMission sets the first
// and subscribes each row's own button.
const bool kMissionCopy =
    ComponentCopy::Register<AgeMissionUI>([](const AgeMissionUI& f, AgeMissionUI& t, const CloneMap& m) {
      t.resName = m(f.resName);
      t.needAmount = m(f.needAmount);
      t.currentAmount = m(f.currentAmount);
      t.statuText = m(f.statuText);
      t.progress = m(f.progress);
      t.isDoneButton = m(f.isDoneButton);
    });

const Color kDeliver = Color::FromBytes(0x3F, 0x9B, 0x4A);

void FillMissionRows(LongHouseWindow& hall) {
  const AgeType age = PlayerInfo::currentAge();
  // The Steam age lists no missions.
  if (age == AgeType::SteamAge) return;
  const AgeManager* ages = AgeManager::InstanceIfAny();
  if (ages == nullptr) return;
  for (const AgeMissonSO& mission : ages->MissionsOf(age)) {
    engine::SceneObject* o = GameObjectPool::Instance()->Create(hall.ageMissionPrefab, hall.agemissionRoot);
    if (o == nullptr) continue;
    if (auto* row = o->GetComponent<AgeMissionUI>()) row->SetMission(mission);
    // A pooled row may come back at an old position among its siblings; moving it last keeps the
    // rows in mission order.
    o->SetAsLastSibling();
    hall.connectGo.push_back(o);
  }
}

}  // namespace

void WireAgeMissions(LongHouseWindow& hall) {
  if (engine::SceneObject* row = hall.ageMissionPrefab) {
    const ColorMgr* colors = ColorMgr::Instance();
    auto* m = row->AddComponent<AgeMissionUI>();
    m->resName = ui::MakeText(row, "ResName", {16, 0, 170, 50}, "", 26, colors->whiteText, engine::TextAnchor::MiddleLeft);
    m->currentAmount = ui::MakeText(row, "CurrentAmount", {190, 0, 150, 50}, "", 24, colors->whiteText, engine::TextAnchor::MiddleRight);
    ui::MakeText(row, "Slash", {340, 0, 20, 50}, "/", 24, colors->grayText);
    m->needAmount = ui::MakeText(row, "NeedAmount", {360, 0, 140, 50}, "", 24, colors->goldText, engine::TextAnchor::MiddleLeft);
    ui::MakePanel(row, "ProgressBack", {16, 56, 484, 14}, Color(1, 1, 1, 0.15f))->raycastTarget = false;
    m->progress = ui::MakePanel(row, "Progress", {16, 56, 484, 14}, colors->blueText);
    m->progress->raycastTarget = false;
    m->isDoneButton = ui::MakeButton(row, "Deliver", {520, 10, 130, 60}, "提交", kDeliver, 26);
    // The status text is the button's own label, so changing the state also relabels the button.
    m->statuText = m->isDoneButton->gameObject()->GetComponentInChildren<engine::Text>();
  }
  // Set even when there is no row template.
  hall.fillMissionRows = &FillMissionRows;
}

float AgeMissionUI::Fill(int64_t held, int64_t amount) {
  if (amount <= 0) return 0.0f;
  // Divided as doubles to keep the fraction: 150 held of 600 gives 0.25, and 900 of 600 is cut to
  // 1. The early return has already ruled out a division by zero.
  const double rate = static_cast<double>(held) / static_cast<double>(amount);
  return static_cast<float>(std::clamp(rate, 0.0, 1.0));
}

void AgeMissionUI::SetMission(const AgeMissonSO& mission) {
  // SetMission runs again each time the row is reused or refreshed. Without this flag each run
  // would add a handler, and one press would deliver several times.
  if (!wired_ && isDoneButton != nullptr) {
    wired_ = true;
    isDoneButton->onClick.Subscribe([this] { OnClick(); }, this);
  }
  // The id is kept instead of a pointer, because a reload of the missions would leave a pointer
  // dangling.
  currentMissionId = mission.id;
  if (mission.IsDone()) DoneStatu(mission);
  else NormalStatu(mission);
}

void AgeMissionUI::DoneStatu(const AgeMissonSO& mission) {
  const ColorMgr* colors = ColorMgr::Instance();
  if (isDoneButton != nullptr) isDoneButton->interactable = false;
  SetText(statuText, "完成");
  const int64_t held = PlayerInfo::GetRes(mission.resID);
  SetText(currentAmount, PlayerInfo::HasRes(mission.resID) ? FormatEx::Format(held) : std::string("0"));
  if (progress != nullptr) progress->fillAmount = Fill(held, mission.amount);
  SetText(resName, ResMgr::GetResName(mission.resID));
  if (resName != nullptr) resName->color = colors->grayText;
  SetText(needAmount, FormatEx::Format(mission.amount));
}

void AgeMissionUI::NormalStatu(const AgeMissonSO& mission) {
  const ColorMgr* colors = ColorMgr::Instance();
  SetText(statuText, "提交");
  SetText(resName, ResMgr::GetResName(mission.resID));
  SetText(needAmount, FormatEx::Format(mission.amount));
  const int64_t held = PlayerInfo::GetRes(mission.resID);
  if (progress != nullptr) progress->fillAmount = Fill(held, mission.amount);
  SetText(currentAmount, FormatEx::Format(held));
  // Exactly the amount is enough: with 100 asked, 100 held turns the name green and 99 leaves it
  // red. A mission asking 0 or less cannot be handed in.
  const bool enough = mission.amount > 0 && held >= mission.amount;
  if (resName != nullptr) resName->color = enough ? colors->textGreen : colors->textRed;
  if (isDoneButton != nullptr) {
    // Must be set in both directions, since DoneStatu may have switched this same button off for
    // an earlier mission.
    isDoneButton->interactable = enough;
    isDoneButton->refusal = "资源不足";
  }
}

void AgeMissionUI::OnClick() {
  // A refused delivery leaves the row as it was, with no sound and no reopened window.
  if (!progcmd::DeliverAgeMission(currentMissionId).ok) return;
  if (UIManager* ui = UIManager::InstanceIfAny()) ui->OpenLongHouseUI();
  if (SoundManager* sound = SoundManager::InstanceIfAny()) sound->PlayReward();
  // The row may have been handed back to the pool by a refresh meanwhile: only a live mission is shown.
  if (const AgeMissonSO* mission = AgeManager::Instance()->FindMission(currentMissionId)) SetMission(*mission);
}

void AgeMissionUI::OnDestroy() {
  // The button may be destroyed before the row, so it is checked before its handler is removed.
  if (isDoneButton != nullptr && !isDoneButton->destroyed()) isDoneButton->onClick.UnsubscribeOwner(this);
}
