// The status bar's figures and colours, refreshed after every economy pass.
#include "shell/info_panel.h"

#include <cstdio>

#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "shell/localization.h"

namespace {

void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

void SetColor(engine::Text* t, const Color& c) {
  if (t != nullptr) t->color = c;
}

void Show(engine::SceneObject* o, bool on) {
  if (o != nullptr) o->SetActive(on);
}

/// "+" before a gain from 0 up, in green; a loss keeps its own minus sign, in red.
void Signed(engine::Text* t, int64_t v) {
  const ColorMgr* colors = ColorMgr::Instance();
  SetText(t, v >= 0 ? "+" + FormatEx::Format(v) : FormatEx::Format(v));
  SetColor(t, colors->GainColor(v));
}

/// Blank instead of a lone "0".
std::string BlankZero(const std::string& s) { return s == "0" ? std::string() : s; }

}  // namespace

void InfoPanel::Start() {
  Info();
  if (GameTime* t = GameTime::InstanceIfAny()) {
    // Until the first pass closed the per-pass figures are not the city's (a load starts protected): the
    // bar keeps its money and age and leaves the rest blank rather than show zeros and shortages.
    t->OnBuildingProfitRefreshDone.Subscribe(
        [this] {
          if (Info()->closedPasses > 0) {
            Refresh();
          } else {
            RefreshAge();
            RefreshMoney();
          }
        },
        this);
    // The end of the pass's buckets: the pools the pass left.
    t->OnPassEnd.Subscribe(
        PassEndPhase::StatusBar,
        [this](PlayerInfo* p) {
          if (p->closedPasses == 0) return;
          SetManpower(p->_workPowerLeft);
          SetWorker(p->workerLeft);
          RefreshEnergy();
        },
        this);
  }
}

void InfoPanel::OnDestroy() {
  if (GameTime* t = GameTime::InstanceIfAny()) {
    t->OnBuildingProfitRefreshDone.UnsubscribeOwner(this);
    t->OnPassEnd.UnsubscribeOwner(this);
  }
}

PlayerInfo* InfoPanel::Info() {
  if (info == nullptr || info->destroyed()) info = PlayerInfo::Instance();
  return info;
}

void InfoPanel::Refresh() {
  InfoUpdate();
  if (Info()->closedPasses > 0) RefreshResidence();  // no tier banner for a pass that counted no one
  if (delay < currentDelay) {
    currentDelay = 0;
    SetText(currentBattleForce, BlankZero(FormatEx::Format_1(battleForce != nullptr ? battleForce() : 0)));
    SetText(legacyPoint, BlankZero(FormatEx::Format(GameData::I().legacyData.legacyPoint)));
  }
  currentDelay += 1;
}

void InfoPanel::InfoUpdate() {
  RefreshAge();
  RefreshKyName();
  PlayerInfo* p = Info();
  RefreshMoney();
  SetText(mechPart, FormatEx::Format(PlayerInfo::GetRes("工业机械")));
  Signed(moneyprofit, marketProfit != nullptr ? marketProfit() : 0);
  // Before the first real pass the population, control and stability are no pass's: left blank.
  if (p->closedPasses == 0) {
    SetText(population, "");
    SetText(controlForceProfit, "");
    SetText(controlNeed, "");
    Show(notEnoughControl, false);
    return;
  }
  SetText(population, FormatEx::Format(p->population));
  RefreshControlPower();

  const float s = p->stabilityAmount;
  SetColor(controlNeed, Color(1 - s, s, 0.5f, 1));
  char buf[64];
  std::snprintf(buf, sizeof buf, "/%.1f%%", static_cast<double>(s * 100.0f));
  SetText(controlNeed, buf);
  Show(notEnoughControl, s < kStabilityWarning && !GameTime::startProtect);
}

void InfoPanel::RefreshAge() { SetText(age, Localization::GetStr(ToString(PlayerInfo::currentAge()))); }

void InfoPanel::RefreshKyName() {
  // No civilisation chosen yet shows nothing rather than the enumeration's name.
  const CiviliztionType ky = PlayerInfo::kyType();
  SetText(kyName, ky == CiviliztionType::None ? std::string() : Localization::GetStr(ToString(ky)));
}

void InfoPanel::RefreshControlPower() { Signed(controlForceProfit, Info()->ControlForceProfit()); }

const char* InfoPanel::ResidenceText(int64_t p) {
  if (p < 100) return "定居点";
  if (p >= 101 && p <= 1199) return "村庄";
  if (p >= 1201 && p <= 4999) return "小型部落";
  if (p >= 5001 && p <= 29999) return "城市";
  if (p >= 30001 && p <= 149999) return "大型城市";
  if (p >= 150001 && p <= 449999) return "都城";
  if (p >= 450001 && p <= 1499999) return "公国";
  if (p >= 1500001 && p <= 5999999) return "王国";
  if (p >= 6000001 && p <= 14999999) return "帝国";
  return nullptr;
}

void InfoPanel::RefreshResidence() {
  // A population that no range covers keeps the tier on show: no change, and no empty flash.
  const char* tier = ResidenceText(Info()->population);
  if (tier == nullptr || residenceLevel == nullptr || residenceLevel->text == tier) return;
  residenceLevel->text = tier;
  OnResidenceUpgarde(tier);
}

void InfoPanel::OnResidenceUpgarde(const std::string& name) {
  if (upgradeAnima == nullptr) return;
  upgradeAnima->text = name;
  upgradeAnima->gameObject()->SetActive(true);
  // The flash is a fixed object of the bar: it is hidden again, never handed to the pool.
  if (flash_) StopCoroutine(flash_);
  flash_ = StartCoroutine(HideFlash());
}

engine::Routine InfoPanel::HideFlash() {
  co_await engine::WaitForSeconds(kTierFlashSeconds);
  if (upgradeAnima != nullptr) upgradeAnima->gameObject()->SetActive(false);
}

void InfoPanel::SetManpower(int64_t amount) {
  const ColorMgr* colors = ColorMgr::Instance();
  std::string text = FormatEx::Format(amount);
  if (amount < 0) {
    Show(manPowerForceWorning, true);
    SetColor(currentManPower, colors->textRed);
  } else {
    Show(manPowerForceWorning, false);
    SetColor(currentManPower, colors->textGreen);
    if (text == kUnlimitedManpower) text = kCalculating;
  }
  SetText(currentManPower, text);
}

void InfoPanel::SetWorker(int64_t amount) {
  SetText(worker, FormatEx::Format(amount));
  SetColor(worker, ColorMgr::Instance()->GainColor(amount));
}

void InfoPanel::RefreshEnergy() {
  PlayerInfo* p = Info();
  const int64_t e = p->lastRoundEnergy - p->energyNeed;
  SetText(energy, FormatEx::Format(e) + "W");
  const ColorMgr* colors = ColorMgr::Instance();
  SetColor(energy, e < 0 ? colors->textRed : colors->textOrange);
}

void InfoPanel::RefreshMoney() { SetText(money, FormatEx::Format(PlayerInfo::money())); }

void InfoPanel::OnIndustry() {
  if (panelMove != nullptr) panelMove->Restart();
  StartCoroutine(ShowNewPanel());
}

engine::Routine InfoPanel::ShowNewPanel() {
  co_await engine::WaitForSecondsRealtime(0.35);
  Show(newPanel, true);
}

int64_t InfoPanel::AllmanPowerCost() const { return info != nullptr ? info->allManPowerCost : 0; }
