// The age-up presentation and its reward window.
#include "progression/age_upgrade_fx.h"

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/map_visuals.h"
#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "core/sprite_mgr.h"
#include "engine/ui_build.h"
#include "shell/localization.h"
#include "shell/sound_manager.h"

namespace ui = engine::ui;

namespace {

// Plays the age-up presentation in timed steps. DoStart shows the overlay and starts Play, which
// brings in the banner, then the content, and opens the reward window; ShowCells there adds the
// reward cells and at the end shows the button that leads to Close. The cells come from a pool, so
// this registration points each clone at its own picture and texts. MakeAgeUpgradeFx builds the
// object tree all of this relies on and leaves it hidden.
const bool kCellCopy =
    ComponentCopy::Register<RewardCellZoom>([](const RewardCellZoom& f, RewardCellZoom& t, const CloneMap& m) {
      t.icon = m(f.icon);
      t.rewardText = m(f.rewardText);
      t.tileLabel = m(f.tileLabel);
    });

constexpr double kCellWait = 0.1;  ///< real seconds between two reward cells
constexpr float kCellSize = 104;
const Color kPlainCell = Color::FromBytes(0x48, 0x6A, 0xA8);  ///< a reward that is not a building

}  // namespace

void RewardCellZoom::Show(const std::string& sprite, const std::string& reward) {
  if (icon != nullptr) icon->sprite = sprite;
  if (rewardText != nullptr) rewardText->text = reward;
  if (tileLabel != nullptr) tileLabel->text.clear();
  // Undoes an earlier ShowTile on the same pooled cell, as does clearing the tile label. Show
  // therefore has to come before ShowTile.
  if (icon != nullptr) icon->color = kPlainCell;
}

void RewardCellZoom::ShowTile(Color tile, const std::string& name) {
  if (icon != nullptr) icon->color = tile;
  if (tileLabel != nullptr) {
    tileLabel->text = name;
    // The label colour is worked out from the tile colour, so the two must be set together.
    tileLabel->color = mapvisuals::LabelOnTile(tile);
  }
}

// ---- the reward window ----

void SContentWindow::Open(AgeType age) {
  // Cells of the previous age go back to the pool first; AddCell counts active children to find a
  // place, so leftovers would push the new ones down.
  GameObjectPool::Instance()->CollectChildren(root);
  // Hidden until ShowCells has added the last cell, so the player cannot close halfway through.
  if (enterButton != nullptr) enterButton->SetActive(false);
  gameObject()->SetActive(true);
  StartCoroutine(ShowCells(age));
}

void SContentWindow::Special(AgeType age) {
  if (age != AgeType::SteamAge) return;
  AddCell(SpriteMgr::Instance()->GetSprite("能源"), "能源系统");
  AddCell(SpriteMgr::Instance()->GetSprite("煤"), "煤x75");
}

RewardCellZoom* SContentWindow::AddCell(const std::string& sprite, const std::string& text) {
  engine::SceneObject* o = GameObjectPool::Instance()->Create(cellTemplate, root);
  if (o == nullptr) return nullptr;
  // Six cells a row, in the order they come.
  int i = 0;
  for (const engine::SceneObject* child : root->children())
    if (child != o && child->activeSelf()) ++i;
  // The whole-number division gives the row and the remainder the column. With seven cells already
  // there, i is 7: column 1, row 1, so x is 10 + 116 = 126 and y is 10 + 148 = 158.
  ui::Place(o, {10 + static_cast<float>(i % 6) * (kCellSize + 12), 10 + static_cast<float>(i / 6) * (kCellSize + 44),
                kCellSize, kCellSize + 40});
  auto* cell = o->GetComponent<RewardCellZoom>();
  if (cell != nullptr) cell->Show(sprite, text);
  return cell;
}

engine::Routine SContentWindow::ShowCells(AgeType age) {
  const AllBuildings* catalogue = AllBuildings::Instance();
  std::vector<std::string> ids;
  // Copied because the routine pauses between cells and should not hold on to the catalogue's list
  // meanwhile. An age without a list leaves this empty, and the button appears at once.
  if (const auto* list = catalogue->buildingsByAge.find(age)) ids = *list;
  Special(age);
  for (const std::string& id : ids) {
    const std::string* name = catalogue->buildingName.find(id);
    const std::string* icon = catalogue->buildingIcons.find(id);
    // A building without a name is shown by its id.
    const std::string shown = name != nullptr ? *name : id;
    RewardCellZoom* cell = AddCell(icon != nullptr ? *icon : std::string(), shown);
    // AddCell has drawn the plain look; a building with a template is then recoloured as its map
    // tile. Without one, or without a Building component, the plain cell stays.
    if (engine::SceneObject* t = catalogue->Template(id))
      if (auto* kind = t->GetComponent<Building>(); kind != nullptr && cell != nullptr)
        cell->ShowTile(mapvisuals::BuildingTileColor(kind->functionType()), shown);
    // Waits after the last cell too: ten buildings keep the button back for about one second.
    co_await engine::WaitForSecondsRealtime(kCellWait);
  }
  // Reached after the loop ends, so this also marks the reward list as complete.
  if (enterButton != nullptr) enterButton->SetActive(true);
}

// ---- the overlay ----

void AgeUpgradeFx::DoStart(AgeType age) {
  // The age arrives as an argument because UnlockNextAge calls this before it moves the player's
  // current age.
  shownAge = age;
  if (backGround != nullptr) backGround->sprite = SpriteMgr::Instance()->GetSprite(std::string("时代背景") + ToString(age));
  if (go != nullptr) go->SetActive(true);
  if (SoundManager* sound = SoundManager::InstanceIfAny()) sound->PlayUpgradeAge();
  if (ageName != nullptr) ageName->text = Localization::GetStr(ToString(age));
  // Banner and content are hidden again in case an earlier presentation left them showing; Play
  // brings them back one after the other.
  if (banner != nullptr) banner->SetActive(false);
  if (content != nullptr) content->SetActive(false);
  StartCoroutine(Play(age));
}

engine::Routine AgeUpgradeFx::Play(AgeType age) {
  // The banner comes 1.0 second after the start and the rewards 0.5 later, at 1.5 seconds.
  co_await engine::WaitForSecondsRealtime(kBannerWait);
  if (banner != nullptr) banner->SetActive(true);
  co_await engine::WaitForSecondsRealtime(kContentWait);
  if (SoundManager* sound = SoundManager::InstanceIfAny()) sound->PlayUpgradeAge_2();
  // The content holds the reward window, so it is made active before Open starts that window's own
  // routine.
  if (content != nullptr) content->SetActive(true);
  if (ageReward != nullptr) ageReward->Open(age);
}

void AgeUpgradeFx::Close() {
  if (go != nullptr) go->SetActive(false);
  if (content != nullptr) content->SetActive(false);
  if (banner != nullptr) banner->SetActive(false);
}

AgeUpgradeFx* MakeAgeUpgradeFx(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* holder = ui::MakeObject(parent, "AgeUpgradeFx", {0, 0, 0, 0});
  ui::Fill(holder);
  auto* fx = holder->AddComponent<AgeUpgradeFx>();
  engine::Image* overlay = ui::MakePanel(holder, "Overlay", {0, 0, 0, 0}, Color(0, 0, 0, 0.85f));
  ui::Fill(overlay->gameObject());
  // What gets hidden is the overlay, not the holder. The component sits on the holder, which stays
  // active between presentations.
  fx->go = overlay->gameObject();
  fx->backGround = ui::MakePanel(fx->go, "BackGround", {0, 160, 720, 300}, Color::FromBytes(0x2F, 0x35, 0x42));
  fx->banner = ui::MakeObject(fx->go, "Banner", {0, 180, 720, 260});
  ui::MakeText(fx->banner, "Title", {0, 0, 720, 80}, "进入新时代", 36, colors->goldText);
  fx->ageName = ui::MakeText(fx->banner, "AgeName", {0, 90, 720, 120}, "", 56, colors->whiteText);

  fx->content = ui::MakeObject(fx->go, "Content", {0, 480, 720, 760});
  engine::SceneObject* windowObject = ui::MakeObject(fx->content, "SContentWindow", {0, 0, 720, 760});
  auto* window = windowObject->AddComponent<SContentWindow>();
  ui::MakeText(windowObject, "Caption", {0, 0, 720, 50}, "解锁建筑", 30, colors->goldText);
  window->root = ui::MakeObject(windowObject, "Root", {0, 60, 720, 560});
  engine::Button* enter = ui::MakeButton(windowObject, "Enter", {260, 640, 200, 70}, "确定",
                                         Color::FromBytes(0x3F, 0x9B, 0x4A), 30);
  window->enterButton = enter->gameObject();
  window->enterButton->SetActive(false);
  enter->onClick.Subscribe([fx] { fx->Close(); }, fx);

  // The template hangs beside the root and not under it, so collecting the root's children does
  // not sweep it into the pool.
  engine::SceneObject* cell = ui::MakeObject(windowObject, "RewardCellZoom", {0, 0, kCellSize, kCellSize + 40});
  auto* c = cell->AddComponent<RewardCellZoom>();
  c->icon = ui::MakePanel(cell, "Icon", {10, 0, kCellSize - 20, kCellSize - 20}, kPlainCell);
  // A child of the icon, so the name lies on the coloured tile and moves with it.
  c->tileLabel = ui::MakeText(c->icon->gameObject(), "TileLabel", {4, 0, kCellSize - 28, kCellSize - 20}, "", 18,
                              Color::white(), engine::TextAnchor::MiddleCenter);
  c->rewardText = ui::MakeText(cell, "RewardText", {0, kCellSize - 16, kCellSize, 50}, "", 20, colors->whiteText);
  cell->SetActive(false);
  window->cellTemplate = cell;
  fx->ageReward = window;

  fx->content->SetActive(false);
  fx->banner->SetActive(false);
  fx->go->SetActive(false);
  return fx;
}
