// An age-mission row.
#include "progression/age_mission_ui.h"

#include <algorithm>

#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "progression/age_cmd.h"
#include "progression/age_manager.h"
#include "shell/sound_manager.h"
#include "shell/ui_manager.h"

namespace {

void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

}  // namespace

float AgeMissionUI::Fill(int64_t held, int64_t amount) {
  if (amount <= 0) return 0.0f;
  const double rate = static_cast<double>(held) / static_cast<double>(amount);
  return static_cast<float>(std::clamp(rate, 0.0, 1.0));
}

void AgeMissionUI::SetMission(const AgeMissonSO& mission) {
  if (!wired_ && isDoneButton != nullptr) {
    wired_ = true;
    isDoneButton->onClick.Subscribe([this] { OnClick(); }, this);
  }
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
  const bool enough = mission.amount > 0 && held >= mission.amount;
  if (resName != nullptr) resName->color = enough ? colors->textGreen : colors->textRed;
  if (isDoneButton != nullptr) {
    isDoneButton->interactable = enough;
    isDoneButton->refusal = "资源不足";
  }
}

void AgeMissionUI::OnClick() {
  if (!progcmd::DeliverAgeMission(currentMissionId).ok) return;
  if (UIManager* ui = UIManager::InstanceIfAny()) ui->OpenLongHouseUI();
  if (SoundManager* sound = SoundManager::InstanceIfAny()) sound->PlayReward();
  // The row may have been handed back to the pool by a refresh meanwhile: only a live mission is shown.
  if (const AgeMissonSO* mission = AgeManager::Instance()->FindMission(currentMissionId)) SetMission(*mission);
}

void AgeMissionUI::OnDestroy() {
  if (isDoneButton != nullptr && !isDoneButton->destroyed()) isDoneButton->onClick.UnsubscribeOwner(this);
}
