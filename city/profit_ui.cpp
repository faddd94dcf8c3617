// The building window's resource rows.
#include "city/profit_ui.h"

#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "core/player_info.h"

namespace {

// Fills one resource row of a window and teaches ComponentCopy how to carry the row's references
// over. Each SetInfo overload writes name and amounts itself, then lets LegacyBadge and ShowProfit
// fill the badge and profit. SetText skips an unset label, so a row may lack some of its texts.
const bool kRowCopy = ComponentCopy::Register<ProfitUI>([](const ProfitUI& from, ProfitUI& to, const CloneMap& map) {
  to.typename_ = map(from.typename_);
  to.amount = map(from.amount);
  to.currentAmount = map(from.currentAmount);
  to.profitFromHighStability = map(from.profitFromHighStability);
  to.resFix = map(from.resFix);
  to.currentProfit = map(from.currentProfit);
  to.resFixGo = map(from.resFixGo);
  to.profitSign = map(from.profitSign);
});

void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

}  // namespace

ResourceFix LegacyFixOf(const std::string& resID) {
  const ResourceFix* f = GameData::I().legacyData.allresourceFixNew.find(resID);
  return f != nullptr ? *f : ResourceFix{};
}

void ProfitUI::LegacyBadge(const std::string& resID, bool isCost) {
  if (resFixGo == nullptr) return;
  if (isCost) {
    resFixGo->SetActive(false);
    return;
  }
  // A resource without a legacy entry comes back as a blank ResourceFix, whose amount of 0 hides
  // the badge.
  const ResourceFix f = LegacyFixOf(resID);
  resFixGo->SetActive(f.fixAmount != 0);
  if (f.fixAmount != 0) SetText(resFix, std::to_string(f.level));
}

void ProfitUI::SetInfo(const Res& total, const Res& current, const Res& highStabilyAddtion, bool isActive, bool isCost) {
  SetText(typename_, ResMgr::GetResName(total.resID));
  SetText(amount, FormatEx::Format(total.amount));
  // The maintenance overload switches this label off, so a row reused for production has to switch
  // it back on.
  if (profitFromHighStability != nullptr) profitFromHighStability->gameObject()->SetActive(true);
  if (isActive && highStabilyAddtion.amount > 0) {
    SetText(profitFromHighStability, "高稳定+" + FormatEx::Format(highStabilyAddtion.amount));
    if (profitFromHighStability != nullptr) profitFromHighStability->color = ColorMgr::Instance()->textGreen;
    // The bonus is taken out of the yield because it has its own label: a current amount of 120
    // with a bonus of 20 shows 100 here and 20 there.
    SetText(currentAmount, FormatEx::Format(current.amount - highStabilyAddtion.amount));
  } else {
    SetText(profitFromHighStability, "");
    SetText(currentAmount, FormatEx::Format(current.amount));
  }
  LegacyBadge(total.resID, isCost);
  ShowProfit(total.resID);
}

void ProfitUI::SetInfo(const Res& total, const Res& current, bool isCost) {
  SetText(typename_, ResMgr::GetResName(total.resID));
  if (profitFromHighStability != nullptr) profitFromHighStability->gameObject()->SetActive(false);
  SetText(amount, FormatEx::Format(total.amount));
  SetText(currentAmount, FormatEx::Format(current.amount));
  LegacyBadge(total.resID, isCost);
  ShowProfit(total.resID);
}

void ProfitUI::ShowProfit(const std::string& resID) {
  const int64_t p = PlayerInfo::GetProfit(resID);
  SetText(currentProfit, FormatEx::Format(p));
  const ColorMgr* colors = ColorMgr::Instance();
  // A profit of exactly 0 counts as not positive and gets the red sign.
  if (profitSign != nullptr) profitSign->color = p > 0 ? colors->textGreen : colors->textRed;
}
