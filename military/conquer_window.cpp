// The conquest's windows.
#include "military/conquer_window.h"

#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "military/battle_manager.h"
#include "military/battle_window.h"
#include "military/conquer_mgr.h"
#include "military/troop_manager.h"
#include "military/war_cmd.h"
#include "military/war_mission.h"

namespace ui = engine::ui;

namespace {

// Turns the map assets and the saved progress into the conquest's screens. A click on an open
// marker colours it, has the window reset the other markers and makes the detail panel show that
// map. The panel's war button starts the fight, and the fight's callback redraws the panel; an
// empty slot's button opens the building list. Slot and list cells are pooled copies of templates,
// and the registrations here, run at static initialisation, say how each component's fields carry
// over to a copy. Button handlers are subscribed in Awake with the component as owner and removed
// in OnDestroy.
const bool kBuiltCopy = ComponentCopy::Register<ConquerBuildingUI>(
    [](const ConquerBuildingUI& from, ConquerBuildingUI& to, const CloneMap& map) {
      to.icon = map(from.icon);
      to.conquerName = map(from.conquerName);
    });
const bool kEmptyCopy = ComponentCopy::Register<EmptyBuildingCell>(
    [](const EmptyBuildingCell& from, EmptyBuildingCell& to, const CloneMap& map) {
      to.btn = map(from.btn);
      // The list is passed on as it is, not through map, because it is a window outside the cell
      // that the copies share.
      to.list = from.list;
    });
const bool kLockCopy = ComponentCopy::Register<LockCell>(
    [](const LockCell& from, LockCell& to, const CloneMap& map) { to.content = map(from.content); });
const bool kEntryCopy = ComponentCopy::Register<BuildingListUI>(
    [](const BuildingListUI& from, BuildingListUI& to, const CloneMap& map) {
      to.buildingName = map(from.buildingName);
      to.buildingDes = map(from.buildingDes);
      to.buildingImage = map(from.buildingImage);
      to.cost = map(from.cost);
      to.btn = map(from.btn);
    });

constexpr float kSlot = 96;     ///< a slot cell's side and step
constexpr int kSlotsPerRow = 6;
constexpr float kEntryHeight = 110;

/// Places the n-th pooled slot cell of the detail's grid.
void PlaceSlot(engine::SceneObject* o, int n) {
  // Cells stand 104 units apart, the side of 96 plus a gap of 8. Cell 7 falls in column 1, row 1,
  // at (104, 104).
  ui::Place(o, {static_cast<float>(n % kSlotsPerRow) * (kSlot + 8), static_cast<float>(n / kSlotsPerRow) * (kSlot + 8), kSlot, kSlot});
}

}  // namespace

// ---- the world map ----

ConquerWindow* ConquerWindow::Instance() {
  // The search runs only while no instance is known and may find nothing, so callers have to check
  // for null, as the marker's OnClick does.
  if (I == nullptr) I = engine::FindObjectOfType<ConquerWindow>();
  return I;
}

void ConquerWindow::WindowInit() {
  // The base initialisation runs after this, so exitButton has to be set by then.
  if (exit.get() != nullptr) exitButton = exit;
  WindowInstance<ConquerWindow>::WindowInit();
  Init();
}

void ConquerWindow::Init() {
  // The table holds plain pointers to the markers, so Init must run again after markers under root
  // are added or removed.
  allUis.clear();
  if (root == nullptr) return;
  for (engine::SceneObject* child : root->children()) {
    auto* marker = child->GetComponent<ConquerMapUI>();
    if (marker == nullptr || allUis.contains(marker->id)) continue;
    allUis.insert(marker->id, marker);
  }
}

void ConquerWindow::WindowOpen() {
  gameObject()->SetActive(true);
  WindowUI::WindowOpen();
  Show();
}

void ConquerWindow::Show() {
  // InstanceIfAny lets the window reset the detail panel without insisting that one exists. The
  // markers are then refreshed, which unlocks maps whose required map was conquered since the last
  // opening.
  if (ConquerDetial* d = ConquerDetial::InstanceIfAny()) d->NoneSelectMask();
  for (auto& [id, marker] : allUis)
    if (marker != nullptr) marker->Init();
}

void ConquerWindow::OnSelect(ConquerMapUI* selected) {
  // The selected marker is skipped because its OnClick has just given it the selection colour,
  // which NormalMode would overwrite.
  for (auto& [id, marker] : allUis)
    if (marker != nullptr && marker != selected) marker->NormalMode();
}

void ConquerWindow::WindowClose() {
  if (buildingListRoot != nullptr) buildingListRoot->SetActive(false);
}

// ---- a marker ----

bool ConquerMapUI::UnLock() const {
  // The answer is read from GameData at each call and not cached, so a new conquest counts at the
  // next Init or NormalMode.
  return neededId == "无" || GameData::I().HasConquered(neededId);
}

void ConquerMapUI::Awake() {
  // The flag stops a repeated Awake from subscribing twice, which would run the handler twice per
  // click. Without a button it stays false, so a later Awake can still subscribe.
  if (wired_ || btn == nullptr) return;
  wired_ = true;
  btn->onClick.Subscribe([this] { OnClick(); }, this);
}

void ConquerMapUI::OnDestroy() {
  // The handler captures this, so it must leave the button before the component goes. A button
  // already destroyed is left alone.
  if (btn != nullptr && !btn->destroyed()) btn->onClick.UnsubscribeOwner(this);
}

void ConquerMapUI::Init() {
  const bool open = UnLock();
  if (lockedMask != nullptr) lockedMask->SetActive(!open);
  if (btn != nullptr) btn->interactable = open;
  if (mapImage != nullptr) mapImage->color = open ? openColor : lockedColoer;
}

void ConquerMapUI::NormalMode() {
  if (mapImage != nullptr) mapImage->color = UnLock() ? openColor : lockedColoer;
}

void ConquerMapUI::OnClick() {
  if (mapImage != nullptr) mapImage->color = selectColor;
  if (ConquerWindow* w = ConquerWindow::Instance()) w->OnSelect(this);
  ConquerDetial::Instance()->Show(id);
}

// ---- the detail ----

void ConquerDetial::Awake() {
  MonoSingleton<ConquerDetial>::Awake();
  if (wired_ || warBtn == nullptr) return;
  wired_ = true;
  warBtn->onClick.Subscribe([this] { WarButton(); }, this);
}

void ConquerDetial::OnDestroy() {
  if (warBtn != nullptr && !warBtn->destroyed()) warBtn->onClick.UnsubscribeOwner(this);
}

void ConquerDetial::Init() { NoneSelectMask(); }

void ConquerDetial::NoneSelectMask() {
  if (dataMask != nullptr) dataMask->SetActive(false);
  if (enemyMask != nullptr) enemyMask->SetActive(true);
}

// Redraws the whole panel for one map: force and food first, then the war button, then the slots
// from the saved record. Both a marker's click and the end of a battle come through here, so
// nothing may depend on what the panel showed before.
void ConquerDetial::Show(const std::string& id) {
  const ConquerMapAsset* map = ConquerMgr::Instance()->GetMapAsset(id);
  if (map == nullptr) {
    // A marker naming no loaded map shows nothing rather than a detail of nobody.
    Debug::LogWarning("征服地图缺失: " + id);
    // With current empty, WarButton and OnBattleDone do nothing, so no fight can start on the map
    // shown before.
    current.clear();
    NoneSelectMask();
    return;
  }
  if (progressIncome != nullptr) progressIncome->text = "1%";
  if (dataMask != nullptr) dataMask->SetActive(true);
  if (enemyMask != nullptr) enemyMask->SetActive(false);
  Debug::Log("展示详情 = " + id);
  current = id;
  // The old cells go back to the pool before new ones are made, or they would pile up under root.
  // This also happens for a map without a record, which then shows no cells.
  if (root != nullptr) GameObjectPool::Instance()->CollectChildren(root);

  if (mapName != nullptr) mapName->text = map->name;
  const int64_t force = TroopManager::ArmyBattleForce();
  if (currentBattleforce != nullptr) currentBattleforce->text = FormatEx::Format(force);
  // The product is taken as BigInteger because seven times a large force can exceed 64 bits.
  if (foodNeed != nullptr)
    foodNeed->text = FormatEx::Format(BigInteger(force) * BigInteger(conquest::kFoodPerForce)) + "食物";
  CheckWarBtn();

  ConquerData* data = GameData::I().GetMapData(id);
  const size_t built = data != nullptr ? data->allBuildings.size() : 0;
  const conquest::Detail d = conquest::DetailOf(*map, data, built);
  targetBattleforce = BigInteger(d.targetBattleforce);
  // Progress passes 1 after more than 100 wins, so the bar is held at full while the text may read
  // 120%.
  if (progress != nullptr) progress->fillAmount = std::min(std::max(d.progress, 0.0f), 1.0f);
  if (progressText != nullptr) progressText->text = d.progressText;
  if (data != nullptr) {
    Debug::Log("臣服率 = " + std::to_string(d.progress));
    Debug::Log("unlockedBuidingSlotAmount," + std::to_string(d.unlocked));
    Debug::Log("emptyLeft," + std::to_string(d.empty));
    Debug::Log("locked," + std::to_string(d.locked));
    // One counter runs through all three loops, so the cells follow on from each other. With 2
    // built, 1 empty and 3 locked they take places 0 to 1, 2, and 3 to 5. A cell that could not be
    // created uses up no place.
    int n = 0;
    GameObjectPool* pool = GameObjectPool::Instance();
    if (root != nullptr && buildingCell != nullptr) {
      for (const ConquerBuildingData& b : data->allBuildings) {
        engine::SceneObject* o = pool->Create(buildingCell, root);
        if (o == nullptr) continue;
        PlaceSlot(o, n++);
        if (auto* v = o->GetComponent<ConquerBuildingUI>()) v->Show(b);
      }
    }
    if (root != nullptr && emptyCell != nullptr) {
      // The count is negative when more buildings are saved than slots are unlocked; the loop then
      // adds no cell.
      for (int32_t i = 0; i < d.empty; ++i) {
        engine::SceneObject* o = pool->Create(emptyCell, root);
        if (o != nullptr) PlaceSlot(o, n++);
      }
    }
    if (root != nullptr && lockCell != nullptr) {
      for (const std::string& label : d.lockLabels) {
        engine::SceneObject* o = pool->Create(lockCell, root);
        if (o == nullptr) continue;
        PlaceSlot(o, n++);
        if (auto* v = o->GetComponent<LockCell>()) v->Show(label);
      }
    }
  }
  // This stands outside the record's branch because a map never won still has an enemy force, its
  // startBf.
  if (targetEnemyBattleforce != nullptr) targetEnemyBattleforce->text = FormatEx::Format(targetBattleforce);
}

// The button follows the same CanFight rule as the conquest's arithmetic. The refusal text is set
// at each call, even when the button is enabled, and tells a missing army apart from too little
// food.
void ConquerDetial::CheckWarBtn() {
  const bool can = conquest::CanFight(TroopManager::ArmyBattleForce(), PlayerInfo::GetRes(conquest::kFood));
  if (warBtn != nullptr) {
    warBtn->interactable = can;
    warBtn->refusal = TroopManager::ArmyBattleForce() <= 0 ? "没有军队" : "粮食不足，需要军队战力七倍以上的粮食";
  }
}

void ConquerDetial::WarButton() {
  if (current.empty()) return;
  // The battle is prepared only if the command accepts the fight. The callback captures this and
  // reads current when the battle ends, not the map chosen at the click.
  if (!militarycmd::FightConquest(current, [this](bool won) { OnBattleDone(won); }).ok) return;
  BattleWindowMgr::Instance()->Preparation();
}

void ConquerDetial::OnBattleDone(bool won) {
  if (won) Debug::Log("战胜");
  // The panel is redrawn after a defeat as well as a win, since army force and food are read
  // afresh along with the progress.
  if (!current.empty()) Show(current);
}

// ---- the slots and the building list ----

void ConquerBuildingUI::Show(const ConquerBuildingData& data) {
  if (icon != nullptr) icon->sprite = data.buildingID;
  if (conquerName != nullptr) conquerName->text = ConquerMgr::Instance()->GetbuildingName(data.buildingID);
}

void EmptyBuildingCell::Awake() {
  if (wired_ || btn == nullptr) return;
  wired_ = true;
  // The list is picked at click time: the one assigned to the cell, or the shared window when none
  // was assigned.
  btn->onClick.Subscribe([this] { (list != nullptr ? list : ConquerBuildingWindow::Instance())->Show(); }, this);
}

void EmptyBuildingCell::OnDestroy() {
  if (btn != nullptr && !btn->destroyed()) btn->onClick.UnsubscribeOwner(this);
}

void ConquerBuildingWindow::Awake() {
  MonoSingleton<ConquerBuildingWindow>::Awake();
  if (wired_ || exit == nullptr) return;
  wired_ = true;
  // Closing only hides the object, so Show can bring it back by activating it again.
  exit->onClick.Subscribe([this] { gameObject()->SetActive(false); }, this);
}

void ConquerBuildingWindow::OnDestroy() {
  if (exit != nullptr && !exit->destroyed()) exit->onClick.UnsubscribeOwner(this);
}

void ConquerBuildingWindow::Show() {
  gameObject()->SetActive(true);
  if (root == nullptr || cell == nullptr) return;
  // Entries are rebuilt at each opening, in the load order of allBuildingID, so a reload of the
  // assets shows up the next time.
  GameObjectPool::Instance()->CollectChildren(root);
  const ConquerMgr* mgr = ConquerMgr::Instance();
  float y = 0;
  for (const std::string& id : mgr->allBuildingID) {
    engine::SceneObject* o = GameObjectPool::Instance()->Create(cell, root);
    if (o == nullptr) continue;
    // Entries are 102 high and start at 0, 110, 220 and so on, leaving a gap of 8. The offset
    // grows only after a successful creation, so a failed entry leaves no hole.
    ui::Place(o, {0, y, engine::CanvasRectOf(root).w, kEntryHeight - 8});
    y += kEntryHeight;
    if (auto* entry = o->GetComponent<BuildingListUI>()) entry->Show(id);
  }
}

void BuildingListUI::Awake() {
  if (wired_ || btn == nullptr) return;
  wired_ = true;
  btn->onClick.Subscribe([this] { OnClick(); }, this);
}

void BuildingListUI::OnDestroy() {
  if (btn != nullptr && !btn->destroyed()) btn->onClick.UnsubscribeOwner(this);
}

// A pooled entry may still carry another building's texts, so an unknown id writes blanks instead
// of skipping them. The picture and shown take the id either way.
void BuildingListUI::Show(const std::string& buildingID) {
  shown = buildingID;
  const ConquerBuilding* b = ConquerMgr::Instance()->Getbuilding(buildingID);
  if (buildingName != nullptr) buildingName->text = b != nullptr ? b->bName : "";
  if (buildingDes != nullptr) buildingDes->text = b != nullptr ? b->des : "";
  if (buildingImage != nullptr) buildingImage->sprite = buildingID;
  if (cost != nullptr) cost->text = b != nullptr ? std::to_string(b->pointCost) : "";
}

void BuildingListUI::OnClick() { Debug::Log("建造"); }
