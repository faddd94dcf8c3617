// Resource lines: stock, production and the coloured profit.
#include "city/resources_info.h"

#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/helpers.h"
#include "core/player_info.h"

// Writes resource figures into text labels, skipping labels that are not set. ResourcesInfo
// remembers its id in Show, so Refresh can read stock, production and profit again without being
// told the resource; the other two classes keep nothing and print what they are handed.
void ResourcesInfo::Show(const std::string& id) {
  current = id;
  Refresh();
}

void ResourcesInfo::Refresh() {
  if (current.empty()) return;
  if (typeName != nullptr) typeName->text = ResMgr::GetResName(current);
  if (containsAmount != nullptr) containsAmount->text = FormatEx::Format(PlayerInfo::GetRes(current));
  if (currentProduct != nullptr) currentProduct->text = FormatEx::Format(PlayerInfo::Instance()->GetProduce(current));
  const int64_t p = PlayerInfo::GetProfit(current);
  if (profit != nullptr) {
    const ColorMgr* colors = ColorMgr::Instance();
    // Only a gain gets a plus sign added; 0 is shown without one and in red, like a loss.
    profit->text = p > 0 ? "+" + FormatEx::Format(p) : FormatEx::Format(p);
    profit->color = p > 0 ? colors->textGreen : colors->textRed;
  }
}

void WareHouseUI::SetValue(const Res& res) {
  if (typeName != nullptr) typeName->text = ResMgr::GetResName(res.resID);
  if (amount != nullptr) amount->text = FormatEx::Format(res.amount);
}

void LossResourcesUI::Show(const std::string& resID, int64_t amount) {
  if (text != nullptr) text->text = ResMgr::GetResName(resID) + " " + std::to_string(amount);
}
