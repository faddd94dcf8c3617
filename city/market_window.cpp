// The market window and its sale rows: figures, upgrades, trade orders, the sell toggle and the slot limit.
#include "city/market_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "city/city_math.h"
#include "city/market.h"
#include "city/market_cmd.h"
#include "city/res_mgr.h"
#include "city/resources_price.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "shell/sound_manager.h"
#include "shell/window_controls.h"
#include "shell/warning_window.h"

namespace ui = engine::ui;

namespace {

// Shows the market's figures, its upgrade buttons and a list with one row per sale entry. Build
// makes the controls and the templates once, WindowInit wires the buttons, and Show refills the
// list with pooled rows on opening, after a pass and after a successful upgrade. A row keeps the
// resource id and looks up its entry and price in GameData when needed, so canSale there is the
// shared state that the row's isOpen follows. Taps go through citycmd, which decides on money and
// slots.
const bool kRowCopy = ComponentCopy::Register<SaleResUI>([](const SaleResUI& from, SaleResUI& to, const CloneMap& map) {
  // Mapped pointers make a copied row write to its own labels. The id and the open state are left
  // out because Show sets them for the resource.
  to.typeName = map(from.typeName);
  to.wareHouseAmount = map(from.wareHouseAmount);
  to.currentSaleAmount = map(from.currentSaleAmount);
  to.price = map(from.price);
  to.currentProfit = map(from.currentProfit);
  to.marketNeed = map(from.marketNeed);
  to.rate = map(from.rate);
  to.sellText = map(from.sellText);
  to.sellBtn = map(from.sellBtn);
  to.sellGo = map(from.sellGo);
});

constexpr float kRowHeight = 84;
constexpr float kSpaceHeight = 16;
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kSell = Color::FromBytes(0x44, 0xBD, 0x32);

engine::Text* Label(engine::SceneObject* parent, const std::string& name, const engine::Rect& r, int size = 24,
                    Color color = Color::white()) {
  return ui::MakeText(parent, name, r, "", size, color);
}

/// A figure with a fraction (the demand): the game's number format, with two decimals below a thousand
/// too, rather than every digit of the float.
std::string FractionText(float v) {
  // Large and non-finite values go to the game's format. Otherwise 2.5 is printed as 2.50 and cut
  // to 2.5, and 3 becomes 3.00, then "3.", then 3.
  if (!std::isfinite(v) || std::fabs(v) >= 1000.0f) return FormatEx::Format(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  std::string text = buf;
  while (text.back() == '0') text.pop_back();
  // Two decimals guarantee a point in the text, which stops the stripping of zeros: 100.00 becomes
  // 100 and not 1.
  if (text.back() == '.') text.pop_back();
  // A tiny negative such as -0.001 prints as -0.00 and is stripped to -0, which is shown as 0.
  return text == "-0" ? "0" : text;
}

}  // namespace

// ---- SaleResUI ----

SaleRes* SaleResUI::currentRes() const { return GameData::I().saleCacah.find(resID); }

Price* SaleResUI::current() const { return GameData::I().resPrice.find(resID); }

void SaleResUI::Start() {
  // wired_ is not among the copied fields, so each pooled copy subscribes its own button, and does
  // so once.
  if (!wired_ && sellBtn != nullptr) {
    wired_ = true;
    sellBtn->onClick.Subscribe([this] { OnClick(); }, this);
  }
}

void SaleResUI::OnDestroy() {
  // The button may be destroyed before the row, so it is checked before the handler is taken off.
  if (sellBtn != nullptr && !sellBtn->destroyed()) sellBtn->onClick.UnsubscribeOwner(this);
}

void SaleResUI::Show(const SaleRes& res) {
  resID = res.resID;
  if (typeName) typeName->text = ResMgr::GetResName(resID);
  if (wareHouseAmount) wareHouseAmount->text = FormatEx::Format(PlayerInfo::GetRes(resID));
  const Price* p = current();
  if (marketNeed) marketNeed->text = FractionText(p != nullptr ? p->marketNeed : 0.0f);
  const int64_t unit = UnitPrice(res);
  if (rate) {
    // A resource without a price, or priced at 0, shows no change rather than dividing by zero.
    int64_t percent = 0;
    // The change is measured against the base price: a unit price of 50 on a base of 40 gives 1.25
    // - 1, shown as 25%, and 30 gives -25%. The casts keep the division from dropping the
    // fraction.
    if (p != nullptr && p->basePrice > 0)
      percent = citymath::RoundI64((static_cast<float>(unit) / static_cast<float>(p->basePrice) - 1.0f) * 100.0f);
    rate->text = std::to_string(percent) + "%";
  }
  if (price) price->text = FormatEx::Format(unit);
  if (currentSaleAmount) {
    const int64_t net = PlayerInfo::GetProfit(resID);
    currentSaleAmount->text = FormatEx::Format(net);
    const ColorMgr* colors = ColorMgr::Instance();
    // A net output of exactly 0 is shown in red.
    currentSaleAmount->color = net <= 0 ? colors->textRed : colors->textGreen;
  }
  // A reused row may still look as it did for another resource, so both branches set the button
  // and the profit text.
  if (res.canSale) {
    Open();
    if (currentProfit) currentProfit->text = "+" + FormatEx::Format(res.currnetPrice);
  } else {
    Close();
    if (currentProfit) currentProfit->text = "";
  }
}

void SaleResUI::OnClick() {
  if (!isOpen) {
    // The command sets canSale in the entry first, so Open below finds it set and has just the
    // row's look to change. On refusal the row stays closed.
    const CommandResult r = citycmd::SetSale(resID, true);
    if (!r.ok) {
      WarningUI::Instance()->Show(nullptr, r.reason);
      return;
    }
    Open();
    return;
  }
  citycmd::SetSale(resID, false);
  Close();
  if (currentRes() == nullptr) Debug::LogError("无此资源");
}

void SaleResUI::Open() {
  SaleRes* entry = currentRes();
  if (entry == nullptr) return;
  const Market* m = Market::Instance;
  // Open can also take a free slot itself: with 3 slots and 2 entries on sale the entry goes on
  // sale, while with 3 on sale it does not and the next line leaves the row unchanged.
  if (!entry->canSale && m != nullptr && Market::CurrentSaleAmount() < m->lengthSale) entry->canSale = true;
  if (!entry->canSale) return;
  isOpen = true;
  if (sellText) sellText->text = "停止";
  if (sellGo) sellGo->SetActive(true);
}

// This writes to the shared entry as well as the row, so calling it merely to reset the look would
// take the resource off sale.
void SaleResUI::Close() {
  isOpen = false;
  if (SaleRes* entry = currentRes()) entry->canSale = false;
  if (sellText) sellText->text = "售卖";
  if (sellGo) sellGo->SetActive(false);
}

// ---- MarketWindow ----

void MarketWindow::Build() {
  engine::SceneObject* self = gameObject();
  // Awake, WindowInit, Show and MakeMarketWindow all call Build, and the list root marks it as
  // done. Without this test the controls would be made again.
  if (saleResUIRoot != nullptr) return;
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
  engine::SceneObject* panel = ui::MakePanel(self, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel, 10, 84, 10, 60);  // below the status bar's second row

  ui::MakeText(panel, "Title", {20, 10, 400, 60}, "市场", 36, ColorMgr::Instance()->goldText, engine::TextAnchor::MiddleLeft);
  exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", Color::FromBytes(0x74, 0x7D, 0x8C), 26);

  const char* captions[] = {"等级", "单次售卖量", "售卖栏位", "消费者"};
  // The addresses of the member fields let the loop fill them in the order of the captions, so a
  // new figure needs an entry in both arrays and a higher loop count.
  engine::Text** values[] = {&level, &saleAmount, &saleLEnght, &consumerAmount};
  for (int i = 0; i < 4; ++i) {
    // The columns start at 20, 190, 360 and 530.
    const float x = 20 + 170.0f * static_cast<float>(i);
    ui::MakeText(panel, std::string("Caption") + std::to_string(i), {x, 80, 160, 36}, captions[i], 22,
                 ColorMgr::Instance()->grayText);
    *values[i] = Label(panel, std::string("Value") + std::to_string(i), {x, 116, 160, 44}, 28);
  }
  level->gameObject()->SetName("Level");
  saleAmount->gameObject()->SetName("SaleAmount");
  saleLEnght->gameObject()->SetName("SaleLength");
  consumerAmount->gameObject()->SetName("ConsumerAmount");
  timeLeft = Label(panel, "TimeLeft", {20, 170, 660, 40}, 24, ColorMgr::Instance()->blueText);

  ui::MakeText(panel, "CostCaption", {20, 220, 160, 50}, "升级花费", 24, ColorMgr::Instance()->grayText);
  upgradeCost1 = Label(panel, "UpgradeCost", {180, 220, 300, 50}, 28, ColorMgr::Instance()->goldText);
  upgradeBtn = ui::MakeButton(panel, "Upgrade", {20, 280, 210, 70}, "升级", Color::FromBytes(0x48, 0x6A, 0xA8), 26);
  upgradeBtn5 = ui::MakeButton(panel, "Upgrade5", {245, 280, 210, 70}, "升级5级", Color::FromBytes(0x48, 0x6A, 0xA8), 26);
  upgradeBtn10 = ui::MakeButton(panel, "Upgrade10", {470, 280, 210, 70}, "升至整十级", Color::FromBytes(0x48, 0x6A, 0xA8), 26);
  // The tween sits on the button it shakes, and TryUpgrade restarts it when the money falls short.
  auto shake = [](engine::SceneObject* o) {
    auto* t = o->AddComponent<engine::PunchScaleTween>();
    t->punch = {0.15f, 0.15f};
    t->duration = 0.4f;
    t->realTime = true;
    return t;
  };
  upgradeCosttween = shake(upgradeBtn->gameObject());
  upgradeCosttween5 = shake(upgradeBtn5->gameObject());
  upgradeCosttween10 = shake(upgradeBtn10->gameObject());

  engine::SceneObject* view = ui::MakePanel(panel, "List", {20, 370, 660, 0}, Color::clear())->gameObject();
  // Replaces the height of 0 given above with margins to the panel's edges.
  ui::Fill(view, 20, 370, 20, 20);  // to the panel's foot, above the chat bar
  saleResUIRoot = ui::MakeObject(view, "Root", {0, 0, 660, 780});
  view->AddComponent<ListScroll>()->content = saleResUIRoot;

  resourceTitle = ui::MakeObject(saleResUIRoot, "ResourceTitle", {0, 0, 660, 40});
  const char* heads[] = {"资源", "库存", "价格", "涨幅", "净产出", "需求", "收益"};
  // These are the x positions of the row labels below, in the same order, so a column has to be
  // moved in both places.
  const float headX[] = {10, 130, 220, 310, 380, 460, 530};
  for (int i = 0; i < 7; ++i)
    ui::MakeText(resourceTitle, heads[i], {headX[i], 0, 90, 40}, heads[i], 20, ColorMgr::Instance()->grayText);

  // Row templates: hidden children of the window, copied by the pool.
  engine::Image* rowBg = ui::MakePanel(self, "SaleResUI", {0, 0, 660, kRowHeight}, kRow);
  saleResUI = rowBg->gameObject();
  saleResUI->SetActive(false);
  auto* row = saleResUI->AddComponent<SaleResUI>();
  row->typeName = Label(saleResUI, "TypeName", {10, 0, 120, kRowHeight}, 24);
  row->wareHouseAmount = Label(saleResUI, "WareHouse", {130, 0, 90, kRowHeight}, 22);
  row->price = Label(saleResUI, "Price", {220, 0, 90, kRowHeight}, 22, ColorMgr::Instance()->goldText);
  row->rate = Label(saleResUI, "Rate", {310, 0, 70, kRowHeight}, 20);
  row->currentSaleAmount = Label(saleResUI, "Net", {380, 0, 80, kRowHeight}, 20);
  row->marketNeed = Label(saleResUI, "Need", {460, 0, 70, kRowHeight}, 20);
  row->currentProfit = Label(saleResUI, "Profit", {530, 0, 60, kRowHeight}, 20, ColorMgr::Instance()->textGreen);
  row->sellBtn = ui::MakeButton(saleResUI, "Sell", {590, 12, 66, 60}, "售卖", Color::FromBytes(0x48, 0x6A, 0xA8), 22);
  // This is the button's own caption, which Open and Close rewrite.
  row->sellText = row->sellBtn->gameObject()->GetComponentInChildren<engine::Text>();
  // A strip 6 units wide at the row's left edge, visible while the resource is on sale.
  row->sellGo = ui::MakePanel(saleResUI, "OnSale", {0, 0, 6, kRowHeight}, kSell)->gameObject();
  row->sellGo->SetActive(false);

  space = ui::MakeObject(self, "Space", {0, 0, 660, kSpaceHeight});
  space->SetActive(false);
}

void MarketWindow::Awake() {
  Build();
  I = this;
}

void MarketWindow::WindowInit() {
  Build();
  WindowUI::WindowInit();
  I = this;
  // WindowInit runs at each opening. A second subscription would make one tap buy two upgrades.
  if (!wired_) {
    wired_ = true;
    upgradeBtn->onClick.Subscribe([this] { OnUpgrade(); }, this);
    upgradeBtn5->onClick.Subscribe([this] { OnUpgrade5(); }, this);
    upgradeBtn10->onClick.Subscribe([this] { OnUpgrade10(); }, this);
  }
  // Stands outside the wired_ test, so a price singleton created after the first opening still
  // receives the label.
  if (ResourcesPrice* prices = ResourcesPrice::InstanceIfAny()) prices->timeLeft = timeLeft;
}

void MarketWindow::Start() {
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.Subscribe([this] { Show(); }, this);
}

void MarketWindow::OnDestroy() {
  WindowUI::OnDestroy();
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.UnsubscribeOwner(this);
  // A newer window may have taken over I, and destroying an older one must not clear it.
  if (I.get() == this) I = nullptr;
}

void MarketWindow::WindowOpen() {
  Debug::Log("打开市场");
  WindowInit();
  // Activated before Show, which returns while the object is inactive in the hierarchy.
  gameObject()->SetActive(true);
  // Shown before the base open marks the window open, while Show otherwise refreshes open windows only.
  opening_ = true;
  Show();
  opening_ = false;
  WindowUI::WindowOpen();
  Market::RefreshGolboRes();
}

// Rows made here are recorded in allSaleResUI, the list that Show gives back before the next fill.
// A pooled row added to the root without that record would stay behind.
engine::SceneObject* MarketWindow::AddRow(engine::SceneObject* templ) {
  engine::SceneObject* row = GameObjectPool::Instance()->Create(templ, saleResUIRoot);
  if (row == nullptr) return nullptr;
  allSaleResUI.push_back(row);
  return row;
}

void MarketWindow::Show() {
  // A pass refreshes the window only while it is on screen.
  if (!(openSelf || opening_) || !gameObject()->activeInHierarchy()) return;
  Build();
  // Runs before the ids are gathered, so that a resource new to the stock already has its entry
  // and gets a row in this fill.
  Market::RefreshGolboRes();
  // The old rows go back before new ones are requested, so the pool can hand the same objects out
  // again.
  GameObjectPool::Instance()->Collect(allSaleResUI);

  const Market* m = Market::Instance;
  // Without a market the figures keep their last text, and the list is still filled.
  if (m != nullptr) {
    level->text = FormatEx::Format(m->level);
    saleAmount->text = FormatEx::Format(m->saleAmount);
    upgradeCost1->text = FormatEx::Format(m->upGradeCost);
    // The same comparison as in UpgradeMarket, so red means that a one-level upgrade would be
    // refused; money equal to the price is enough.
    upgradeCost1->color = PlayerInfo::money() < m->upGradeCost ? ColorMgr::Instance()->textRed : ColorMgr::Instance()->goldText;
    saleLEnght->text = FormatEx::Format(m->lengthSale);
    // Three quarters of the market population are shown: 8 gives 6.
    consumerAmount->text = FormatEx::Format(citymath::SatI64(static_cast<float>(m->producePop) * 0.75f));
  }

  // The order rows join allSaleResUI too and are collected with the others at the next fill.
  if (fillOrderRows != nullptr) fillOrderRows(saleResUIRoot, allSaleResUI);

  AddRow(space);
  AddRow(space);
  // The title is not pooled and stays under the root, so it is moved below the order rows and the
  // two spacers before the sale rows follow it.
  MoveToLastSibling(resourceTitle);

  // Copied ids: a row's Show may not change the entries, but the pool may wake rows that do.
  std::vector<std::string> ids;
  ids.reserve(GameData::I().saleCacah.size());
  for (const auto& [id, sale] : GameData::I().saleCacah) ids.push_back(id);
  for (const std::string& id : ids) {
    const SaleRes* entry = GameData::I().saleCacah.find(id);
    if (entry == nullptr) continue;
    // The row's Open and Close write to the stored entry, so Show reads from a copy that cannot
    // change under it.
    const SaleRes copy = *entry;
    if (engine::SceneObject* row = AddRow(saleResUI))
      if (auto* r = row->GetComponent<SaleResUI>()) r->Show(copy);
  }
  AddRow(space);
  LayoutScrollList(saleResUIRoot, 4);
}

namespace {
/// Runs the market's upgrade command; a refusal for the money shakes the price.
void TryUpgrade(MarketWindow& w, citycmd::MarketStep step, engine::Tween* shake) {
  // Plays for the tap itself, before the outcome is known, so a refused upgrade is heard too.
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayUpgradeSound();
  const CommandResult r = citycmd::UpgradeMarket(step);
  // A missing market is also a refusal but does not shake the button.
  if (r.reason == citycmd::kNoMoney && shake != nullptr) shake->Restart();
  // Redraws at once, so that the new level and the next price appear without waiting for a pass.
  if (r.ok) w.Show();
}
}  // namespace

void MarketWindow::OnUpgrade() { TryUpgrade(*this, citycmd::MarketStep::One, upgradeCosttween); }

void MarketWindow::OnUpgrade5() { TryUpgrade(*this, citycmd::MarketStep::Five, upgradeCosttween5); }

void MarketWindow::OnUpgrade10() { TryUpgrade(*this, citycmd::MarketStep::ToTenth, upgradeCosttween10); }

MarketWindow* MakeMarketWindow(engine::SceneObject* parent) {
  engine::SceneObject* o =
      parent != nullptr ? parent->scene()->CreateObject("MarketWindow", parent) : engine::CreateObject("MarketWindow");
  ui::Fill(o);
  o->SetActive(false);
  auto* w = o->AddComponent<MarketWindow>();
  w->Build();
  MarketWindow::I = w;
  return w;
}
