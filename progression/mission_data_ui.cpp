// An order row of the market window: its figures, its bar and the delivery from it.
#include "progression/mission_data_ui.h"

#include <algorithm>

#include "city/market_window.h"
#include "city/res_mgr.h"
#include "city/resources_price.h"
#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/ui_build.h"
#include "progression/mission_mgr.h"
#include "shell/coin_fx.h"
#include "shell/window_controls.h"

namespace {
// The market window lists the open orders under its resources; it is set once, before any scene is built.
const bool kOrderRows = [] {
  // The constant exists only so that this assignment runs during static initialisation. The market
  // window reaches the orders through the hook alone; in a scene without a MissionMgr it simply
  // adds no rows.
  MarketWindow::fillOrderRows = [](engine::SceneObject* root, std::vector<engine::SceneObject*>& rows) {
    if (MissionMgr* orders = MissionMgr::InstanceIfAny()) orders->FillMarketRows(root, rows);
  };
  return true;
}();
}  // namespace

namespace ui = engine::ui;

namespace {

// Points each field of a copied row at the copy's own label, bar or button; otherwise the copy
// would write to the template's. A new widget field has to be added here too. `data` and `wired_`
// are left out, so every copy starts without an order and subscribes its own click.
const bool kRowCopy = ComponentCopy::Register<MissionDataUI>([](const MissionDataUI& f, MissionDataUI& t, const CloneMap& m) {
  t.current = m(f.current);
  t.needed = m(f.needed);
  t.type = m(f.type);
  t.profit = m(f.profit);
  t.timelect = m(f.timelect);
  t.progress = m(f.progress);
  t.button = m(f.button);
});

const Color kRow = Color::FromBytes(0x45, 0x3D, 0x2E);
const Color kDeliver = Color::FromBytes(0x3F, 0x9B, 0x4A);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
constexpr float kRowHeight = 84;

void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

engine::Text* Label(engine::SceneObject* p, const std::string& name, const engine::Rect& r, int size,
                    Color c = Color::white(), const std::string& text = "") {
  engine::Text* t = ui::MakeText(p, name, r, text, size, c, engine::TextAnchor::MiddleLeft);
  t->wrap = false;
  return t;
}

}  // namespace

void MissionDataUI::Show(const MissionData& dataIn) {
  // Rows come from a pool and are shown again for other orders. A second subscription would run
  // OnClick twice for one press.
  if (!wired_ && button != nullptr) {
    wired_ = true;
    button->onClick.Subscribe([this] { OnClick(); }, this);
  }
  data = dataIn;
  SetText(timelect, ResourcesPrice::TimeLeft(dataIn.timeLeft));
  // A stock of zero or less is written as a plain "0" with an empty bar, so a negative number
  // never appears.
  const int64_t stock = PlayerInfo::GetRes(dataIn.resID);
  if (stock <= 0) {
    SetText(current, "0");
    if (progress != nullptr) progress->fillAmount = 0;
  } else {
    SetText(current, FormatEx::Format(stock));
    // An order of no units (only an old record holds one) shows as full rather than dividing by 0.
    const float fill = dataIn.amount > 0 ? static_cast<float>(stock) / static_cast<float>(dataIn.amount) : 1.0f;
    // A stock of 30 for an order of 120 fills a quarter of the bar; a stock of 300 gives 2.5 and
    // is held at 1.
    if (progress != nullptr) progress->fillAmount = std::clamp(fill, 0.0f, 1.0f);
  }
  SetText(needed, FormatEx::Format(dataIn.amount));
  SetText(type, ResMgr::GetResName(dataIn.resID));
  SetText(profit, FormatEx::Format(dataIn.profit));
  // Comes last because Refresh judges by `data`, set above.
  Refresh();
}

void MissionDataUI::Refresh() {
  if (button == nullptr) return;
  // The same stock test that Deliver makes. An order of no units stays disabled even though its
  // bar shows full.
  button->interactable = data && data->amount > 0 && PlayerInfo::GetRes(data->resID) >= data->amount;
  button->refusal = "库存不足";
  if (auto* bg = button->gameObject()->GetComponent<engine::Image>()) bg->color = button->interactable ? kDeliver : kGrey;
}

void MissionDataUI::OnClick() {
  MissionMgr* mgr = MissionMgr::InstanceIfAny();
  if (!data || mgr == nullptr) return;
  // Deliver looks the order up by the row's own copy, which stays valid when the listed order is
  // erased. On success it also takes this row out of uilist.
  const CommandResult done = mgr->Deliver(*data);
  if (!done.ok) {
    // The stock may have changed since the button was set. Refresh looks only at the stock, so for
    // an order that is gone the button has to be switched off after it, or it could stay live.
    Refresh();
    if (done.reason == MissionMgr::kOrderGone) {
      SetText(timelect, done.reason);
      button->interactable = false;
    }
    return;
  }
  notice::Current().Play(notice::Sound::Reward);
  CoinFX::OnShow(gameObject());
  button->interactable = false;
  // The parent is read before the row goes back to the pool, as the row may no longer hang under
  // the list afterwards.
  engine::SceneObject* list = gameObject()->parent();
  if (GameObjectPool* pool = GameObjectPool::InstanceIfAny()) pool->Collect(gameObject());
  // Closes the gap that the delivered row leaves.
  if (list != nullptr) LayoutScrollList(list, 4);
  // The goods are gone from the stock: the other orders' buttons follow.
  for (const auto& [id, row] : mgr->uilist)
    if (MissionDataUI* other = row.get(); other != nullptr && other != this) other->Refresh();
}

void MissionDataUI::OnDestroy() {
  // When the whole row is torn down the button may go first, and then there is nothing left to
  // unsubscribe from.
  if (button != nullptr && !button->destroyed()) button->onClick.UnsubscribeOwner(this);
}

// The widgets are assigned to the component's fields here once; each pooled copy gets its own
// through the copy function registered above.
engine::SceneObject* MakeMissionRowTemplate(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = ui::MakePanel(parent, "MissionDataUI", {0, 0, 660, kRowHeight}, kRow)->gameObject();
  auto* row = o->AddComponent<MissionDataUI>();
  Label(o, "Caption", {10, 4, 60, 40}, 20, colors->textOrange, "订单");
  row->type = Label(o, "Type", {70, 4, 110, 40}, 24);
  Label(o, "NeededCaption", {184, 4, 46, 40}, 20, colors->grayText, "需求");
  row->needed = Label(o, "Needed", {230, 4, 96, 40}, 22);
  Label(o, "ProfitCaption", {330, 4, 46, 40}, 20, colors->grayText, "报酬");
  row->profit = Label(o, "Profit", {376, 4, 110, 40}, 22, colors->goldText);
  row->timelect = Label(o, "TimeLeft", {486, 4, 100, 40}, 20, colors->blueText);
  // The track and the bar share one rectangle, and the track is made first so that the bar is
  // drawn over it. Neither takes pointer hits.
  ui::MakePanel(o, "ProgressBack", {10, 56, 310, 14}, Color(1, 1, 1, 0.15f))->raycastTarget = false;
  row->progress = ui::MakePanel(o, "Progress", {10, 56, 310, 14}, colors->textGreen);
  row->progress->raycastTarget = false;
  Label(o, "CurrentCaption", {330, 44, 46, 36}, 20, colors->grayText, "库存");
  row->current = Label(o, "Current", {376, 44, 110, 36}, 22);
  row->button = ui::MakeButton(o, "Deliver", {588, 12, 66, 60}, "交付", kDeliver, 22);
  // Hidden, so that the template itself does not show up as an order; only its copies are filled
  // by Show.
  o->SetActive(false);
  return o;
}
