// The support-reward shop: its data, the purchase, the re-application at load, and its panel.
#include "progression/support_reward.h"

#include <algorithm>
#include <set>

#include "city/all_buildings.h"
#include "core/helpers.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/storage/assets.h"
#include "engine/storage/record_reader.h"
#include "engine/ui_build.h"
#include "progression/legacy.h"
#include "progression/legacy_cmd.h"
#include "progression/progression_ui.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// The progression windows' one palette.
using progui::kGrey;
using progui::kPanel;
using progui::kRow;
const Color& kBuy = progui::kGreen;

BuildingSReward ReadReward(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  BuildingSReward a;
  a.rewardID = r.Str("rewardID", true);
  // The id is the key of rewardDic and what the legacy records for an owned reward, so an empty
  // one is refused here.
  if (a.rewardID.empty()) r.Fail("rewardID", "is empty");
  a.title = r.Str("title", true);
  a.des = r.Str("des", false, "");
  // The bounds handed to the reader, 0 to the largest int32_t, are what keeps the narrowing cast
  // from changing the price.
  a.price = static_cast<int32_t>(r.Int("price", true, 0, 0, std::numeric_limits<int32_t>::max()));
  a.buildingID = r.Str("buildingID", true);
  r.Finish();
  return a;
}

void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

}  // namespace

// A bad record surfaces as an exception; the data check turns it into a report entry and Awake
// into a log line.
std::vector<BuildingSReward> supportdata::LoadRewards() { return engine::ReadFolder(kFolder, ReadReward); }

// Problems are collected, not thrown. If loading fails, the report holds that one error and a
// count of 0, and the loop over the rewards has nothing to do.
supportdata::SupportCheckReport supportdata::CheckSupportData(const citydata::BuildingCatalogue& catalogue) {
  SupportCheckReport report;
  std::vector<BuildingSReward> rewards;
  try {
    rewards = LoadRewards();
  } catch (const std::exception& e) {
    report.errors.push_back(e.what());
  }
  report.rewards = rewards.size();
  std::set<std::string> buildings;
  // The city's own check names a broken building folder; the rewards' buildings are then not checked.
  for (const BuildingDef& b : catalogue.buildings) buildings.insert(b.bulidngID);
  std::set<std::string> ids;
  for (const BuildingSReward& r : rewards) {
    // The first record of an id passes and each further one is reported, so three records with the
    // same id give two errors.
    if (!ids.insert(r.rewardID).second)
      report.errors.push_back(std::string("support rewards: field \"rewardID\": \"") + r.rewardID + "\" is defined twice");
    if (catalogue.error.empty() && !buildings.contains(r.buildingID))
      report.errors.push_back("support reward \"" + r.rewardID + "\": field \"buildingID\": no building \"" + r.buildingID + "\"");
  }
  return report;
}

// ---- the manager ----

void SupportRewardManager::Awake() {
  MonoSingleton<SupportRewardManager>::Awake();
  std::vector<BuildingSReward> loaded;
  try {
    loaded = supportdata::LoadRewards();
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
  }
  // A later record with the same id replaces the earlier one. The list is filled from the
  // dictionary, not from loaded, so the shop shows each id once. A failed load leaves both empty.
  for (const BuildingSReward& r : loaded) rewardDic[r.rewardID] = r;
  for (const auto& [id, r] : rewardDic) allSupportReward.push_back(r);
  // Cheapest first; the stable sort keeps rewards of equal price in the dictionary's order.
  std::stable_sort(allSupportReward.begin(), allSupportReward.end(),
                   [](const BuildingSReward& a, const BuildingSReward& b) { return a.price < b.price; });
}

void SupportRewardManager::Show() {
  if (panel == nullptr) return;
  MoveToLastSibling(panel->gameObject());
  panel->Open();
  // The rows are rebuilt at every showing, because points and ownership may have changed since the
  // last one.
  Refresh();
}

void SupportRewardManager::Refresh() {
  if (panel != nullptr) panel->ShowRows(allSupportReward);
}

void SupportRewardManager::InitFormData(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    const BuildingSReward* reward = Find(id);
    if (reward == nullptr) {
      // An unknown id is logged and skipped, so the remaining rewards are still restored.
      Debug::Log("缺少id = " + id);
      continue;
    }
    // Applied quietly: the unlock was announced when it was bought, not at every load.
    OnReward(*reward, false);
  }
}

// Grants the reward without looking at points or price; that decision has to be made before the
// call. It records the id, then makes the building available to the player.
void SupportRewardManager::OnReward(const BuildingSReward& reward, bool announce) {
  Legacy::AddRewaredID(reward.rewardID);
  if (announce)
    if (AllBuildings* catalogue = AllBuildings::InstanceIfAny())
      if (const std::string* name = catalogue->buildingName.find(reward.buildingID)) notice::Current().Toast("解锁：" + *name);
  std::vector<std::string>& buildable = PlayerInfo::Instance()->allCanbuildID;
  // The load applies owned rewards again, so the building is added only if the list does not hold
  // it yet.
  if (std::find(buildable.begin(), buildable.end(), reward.buildingID) == buildable.end())
    buildable.push_back(reward.buildingID);
}

// ---- a row ----

void BuyRewardUI::Init(const BuildingSReward& target) {
  current = target.rewardID;
  SetText(title, target.title);
  SetText(des, target.des);
  SetText(price, std::to_string(target.price));
  const bool owned = Legacy::HasReward(target.rewardID);
  // An owned reward cannot be bought again, whatever the points.
  const bool canBuy = !owned && Legacy::data().adsCount >= target.price;
  if (buyButton != nullptr) {
    buyButton->interactable = canBuy;
    buyButton->refusal = owned ? "已拥有" : "支持点数不足，需要" + std::to_string(target.price) + "点";
    if (auto* bg = buyButton->gameObject()->GetComponent<engine::Image>()) bg->color = canBuy ? kBuy : kGrey;
  }
  if (ownMask != nullptr) ownMask->SetActive(owned);
}

// The command decides on the purchase, whatever the button showed, and a refused one leaves the
// rows as they are. Refresh destroys this row along with the others, so it has to stay the last
// step.
void BuyRewardUI::OnBuy() {
  if (!progcmd::BuySupportReward(current).ok) return;
  if (SupportRewardManager* shop = SupportRewardManager::InstanceIfAny()) shop->Refresh();
}

// ---- the panel ----

void BuyRewardPanel::Build() {
  // MakeBuyRewardPanel, Awake and ShowRows all call Build, in whatever order they come; the first
  // call creates the widgets and the later ones return here.
  if (panel != nullptr) return;
  engine::SceneObject* self = gameObject();
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
  const ColorMgr* colors = ColorMgr::Instance();
  panel = ui::MakePanel(self, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel, 10, kWindowTop, 10, 60);
  ui::MakeText(panel, "Title", {20, 10, 400, 60}, "支持奖励", 36, colors->goldText, engine::TextAnchor::MiddleLeft);
  exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  supportPoint = ui::MakeText(panel, "SupportPoint", {20, 80, 660, 40}, "", 24, colors->goldText, engine::TextAnchor::MiddleLeft);
  engine::SceneObject* view = ui::MakePanel(panel, "List", {20, 130, 660, 0}, Color::clear())->gameObject();
  ui::Fill(view, 20, 130, 20, 20);  // to the panel's foot, above the chat bar
  root = ui::MakeObject(view, "Root", {0, 0, 660, 860});
  // The rows hang under root, so the scroll moves them all by moving this one object.
  view->AddComponent<ListScroll>()->content = root;
}

void BuyRewardPanel::Awake() { Build(); }

void BuyRewardPanel::WindowOpen() {
  WindowInit();
  // MakeBuyRewardPanel leaves the object inactive, so it is switched on before the base class's
  // opening step runs.
  gameObject()->SetActive(true);
  WindowUI::WindowOpen();
}

void BuyRewardPanel::ShowRows(const std::vector<BuildingSReward>& rewards) {
  Build();
  SetText(supportPoint, "支持点数：" + std::to_string(Legacy::data().adsCount));
  // The loop walks a copy of the child list, so it stays valid even if destroying a row changes
  // the original.
  for (engine::SceneObject* old : std::vector<engine::SceneObject*>(root->children())) engine::Destroy(old);
  const ColorMgr* colors = ColorMgr::Instance();
  for (const BuildingSReward& reward : rewards) {
    engine::SceneObject* o = ui::MakePanel(root, "Reward_" + reward.rewardID, {0, 0, 660, 96}, kRow)->gameObject();
    auto* row = o->AddComponent<BuyRewardUI>();
    row->title = ui::MakeText(o, "Title", {16, 4, 300, 40}, "", 26, colors->goldText, engine::TextAnchor::MiddleLeft);
    row->des = ui::MakeText(o, "Des", {16, 48, 420, 40}, "", 20, Color::white(), engine::TextAnchor::MiddleLeft);
    row->price = ui::MakeText(o, "Price", {440, 4, 90, 88}, "", 24, colors->blueText, engine::TextAnchor::MiddleCenter);
    row->buyButton = ui::MakeButton(o, "Buy", {540, 18, 104, 60}, "购买", kBuy, 24);
    row->ownMask = ui::MakePanel(o, "Owned", {540, 18, 104, 60}, kGrey)->gameObject();
    ui::MakeText(row->ownMask, "Text", {0, 0, 104, 60}, "已拥有", 24, Color::white(), engine::TextAnchor::MiddleCenter);
    row->buyButton->onClick.Subscribe([row] { row->OnBuy(); }, row);
    // Init skips widgets that are null, so it has to come after all the row's pointers are set, or
    // their texts would stay blank.
    row->Init(reward);
  }
  // Destroyed rows leave the list at the end of the frame; the new ones are stacked now.
  float y = 0;
  for (engine::SceneObject* child : root->children()) {
    // Without this skip the old rows would still take up places: after five of them the first new
    // row would start at 510 instead of 0.
    if (child->destroyed()) continue;
    ui::Place(child, {0, y, 660, 96});
    // A row's height of 96 plus a gap of 6, so the third row stands at 204.
    y += 102;
  }
}

BuyRewardPanel* MakeBuyRewardPanel(engine::SceneObject* parent) {
  engine::SceneObject* o = parent->scene()->CreateObject("BuyRewardPanel", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<BuyRewardPanel>();
  // Built before the object is switched off, so ShowRows finds its widgets even if Awake has not
  // run yet.
  w->Build();
  o->SetActive(false);
  return w;
}
