// The map's link lines and carriers.
#include "city/map_visuals.h"

#include <cmath>
#include <cstdlib>

#include "city/building.h"
#include "city/map.h"
#include "core/game_object_pool.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "engine/time.h"
#include "shell/ui_manager.h"

namespace {

// Draws pooled lines between a building and those that supply or use its goods, and sends pooled
// carriers along the supply lines. ShowBuildingLinks removes the old lines, scans the map for
// buildings in reach, compares incomes with maintenance costs in both directions and hands the
// positions to Line, which draws through the shared LineMgr. Lines stay in LineMgr until Hide,
// while a carrier returns itself to the pool on arrival. MakeTemplates supplies the objects that
// the pool copies.
const bool kLineCopy = ComponentCopy::Register<LinkLine>([](const LinkLine& from, LinkLine& to, const CloneMap&) {
  to.from = from.from;
  to.to = from.to;
  to.startColor = from.startColor;
  to.endColor = from.endColor;
});
// The end points are left out because StartMove sets them for each trip.
const bool kCarrierCopy = ComponentCopy::Register<Carrier>(
    [](const Carrier& from, Carrier& to, const CloneMap&) { to.movespeed = from.movespeed; });

}  // namespace

// ---- lines ----

LineMgr* LineMgr::Find() {
  UIManager* ui = UIManager::InstanceIfAny();
  return ui != nullptr ? ui->lineMgr : nullptr;
}

void LineMgr::Show(engine::Vec2 orginal, engine::Vec2 to, Color color) {
  if (linePrefab == nullptr) return;
  engine::SceneObject* o = GameObjectPool::Instance()->Create(linePrefab->name(), linePrefab, orginal, gameObject());
  if (o == nullptr) return;
  if (auto* l = o->GetComponent<LinkLine>()) {
    // A reused line still holds its former ends and colours, so the four fields are set each time.
    l->from = orginal;
    l->to = to;
    l->startColor = color;
    l->endColor = color;
  }
  allLine.push_back(o);
}

// The list is shared by every Line object, so this removes their lines together.
void LineMgr::Hide() { GameObjectPool::Instance()->Collect(allLine); }

void Line::Show(const std::vector<engine::Vec2>& allProvider, const std::vector<engine::Vec2>& allCoster) {
  LineMgr* mgr = LineMgr::Find();
  if (mgr == nullptr) return;
  const ColorMgr* colors = ColorMgr::Instance();
  for (const engine::Vec2& p : allProvider) mgr->Show(thisPos, p, colors->lineGreen);
  for (const engine::Vec2& c : allCoster) mgr->Show(thisPos, c, colors->lineRed);
}

void Line::Show(engine::Vec2 transform1, engine::Vec2 transform2) {
  for (auto& [start, end] : allLineRoot) {
    // Starts are compared exactly. Recording (0,0) to (3,0) and then (0,0) to (0,2) leaves one
    // pair ending at (0,2); a start that differs by a rounding error would add a second pair.
    if (start.x == transform1.x && start.y == transform1.y) {
      end = transform2;
      return;
    }
  }
  allLineRoot.emplace_back(transform1, transform2);
}

void Line::ShowAllLine() {
  LineMgr* mgr = LineMgr::Find();
  if (mgr == nullptr) return;
  for (const auto& [start, end] : allLineRoot) mgr->Show(start, end, ColorMgr::Instance()->lineGreen);
}

// The recorded pairs survive, so ShowAllLine can draw them again; Init is what forgets them.
void Line::HideAllLine() {
  if (LineMgr* mgr = LineMgr::Find()) mgr->Hide();
}

// ---- carriers ----

void Carrier::StartMove(engine::Vec2 a, engine::Vec2 b) {
  from = a;
  to = b;
  StartCoroutine(Move());
}

// Walks from the object's current position, not from the field from, one step per frame. With
// speed 2 and a frame of 0.1 s the step is 0.2, so going from (0,0) to (3,4), where d is 5, the
// first frame ends at (0.12, 0.16).
engine::Routine Carrier::Move() {
  for (;;) {
    engine::Vec2 at = ExGameObject::Position(gameObject());
    const float dx = to.x - at.x, dy = to.y - at.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // This also keeps d away from zero in the divisions below.
    if (d <= 0.01f) break;
    const float step = movespeed * Time::deltaTime();
    // A step that would overshoot lands on the target, and the next round ends the loop. A step of
    // 0 leaves the carrier waiting in place.
    if (step >= d) {
      at = to;
    } else if (step > 0) {
      at = {at.x + dx / d * step, at.y + dy / d * step};
    }
    ExGameObject::SetPosition(gameObject(), at);
    co_await engine::NextFrame();
  }
  GameObjectPool::Instance()->Collect(gameObject());
}

engine::SceneObject* CarrierManager::Create(engine::Vec2 from, engine::Vec2 to) {
  if (GolboSetting::isLowPre() || carrierPrefasb == nullptr) return nullptr;
  engine::SceneObject* o = GameObjectPool::Instance()->Create(carrierPrefasb->name(), carrierPrefasb, from, gameObject());
  if (o == nullptr) return nullptr;
  if (auto* c = o->GetComponent<Carrier>()) c->StartMove(from, to);
  return o;
}

void CarrierManager::LowPerformenceSwtich(bool on) { GolboSetting::SetIsLowPre(on); }
bool CarrierManager::isGenerate() { return GolboSetting::isLowPre(); }

// ---- the building window's links ----

namespace mapvisuals {

namespace {

bool Uses(const std::vector<Res>& list, const std::string& id) {
  for (const Res& r : list)
    if (r.resID == id && r.amount > 0) return true;
  return false;
}

// One shared resource is enough, and entries with an amount of 0 do not count on either side.
bool Feeds(const Building& maker, const Building& user) {
  for (const Res& r : maker.incomes)
    if (r.amount > 0 && Uses(user.maintainCosts, r.resID)) return true;
  return false;
}

}  // namespace

void ShowBuildingLinks(const Building* building) {
  // Runs before the checks, so a call with no building still clears the former links.
  HideBuildingLinks();
  LineMgr* mgr = LineMgr::Find();
  const Map* map = Map::InstanceIfAny();
  if (building == nullptr || building->cell == nullptr || map == nullptr || mgr == nullptr || mgr->linePrefab == nullptr) return;
  const Cell* here = building->cell;
  Line line;
  line.thisPos = here->pos;
  std::vector<engine::Vec2> providers, costers;
  for (const Cell* c : map->mapCells) {
    if (c == nullptr || c == here || c->currentBuilding == nullptr) continue;
    // The reach is a diamond, not a square: an offset of (3,1) gives 4 and is kept, (3,2) gives 5
    // and is skipped.
    if (std::abs(c->location.x - here->location.x) + std::abs(c->location.y - here->location.y) > kLinkReach) continue;
    const Building* other = c->currentBuilding;
    if (other == nullptr) continue;
    // The two tests are independent, so a neighbour that both supplies and consumes gets a green
    // and a red line.
    if (Feeds(*other, *building)) providers.push_back(c->pos);
    if (Feeds(*building, *other)) costers.push_back(c->pos);
  }
  line.Show(providers, costers);
  if (CarrierManager* carriers = CarrierManager::InstanceIfAny())
    for (const engine::Vec2& p : providers) carriers->Create(p, here->pos);
}

void HideBuildingLinks() {
  if (LineMgr* mgr = LineMgr::Find()) mgr->Hide();
}

void MakeTemplates(engine::Scene& s) {
  // The scene is being built: its managers are found in it, not yet registered.
  if (LineMgr* mgr = s.FindObjectOfType<LineMgr>(); mgr != nullptr && mgr->linePrefab == nullptr) {
    engine::SceneObject* t = s.CreateObject("Line", mgr->gameObject());
    t->AddComponent<LinkLine>();
    t->SetActive(false);
    mgr->linePrefab = t;
  }
  CarrierManager* carriers = s.FindObjectOfType<CarrierManager>();
  // The null test lets a repeated call keep the existing template.
  if (carriers != nullptr && carriers->carrierPrefasb == nullptr) {
    engine::SceneObject* t = s.CreateObject("Carrier", carriers->gameObject());
    t->AddComponent<Carrier>();
    t->SetActive(false);
    carriers->carrierPrefasb = t;
  }
}

Color BuildingTileColor(FunctionType f) {
  switch (f) {
    case FunctionType::Camp: return Color::FromBytes(0x29, 0x80, 0xB9);
    case FunctionType::ControlForce: return Color::FromBytes(0xC0, 0x39, 0x2B);
    case FunctionType::Tech: return Color::FromBytes(0x16, 0xA0, 0x85);
    case FunctionType::Goverment: return Color::FromBytes(0x8E, 0x44, 0xAD);
    case FunctionType::Industry: return Color::FromBytes(0x5D, 0x6D, 0x7E);
    case FunctionType::MoneyIncrease: return Color::FromBytes(0xD4, 0xAC, 0x0D);
    default: return Color::FromBytes(0xD3, 0x84, 0x3A);
  }
}

Color LabelOnTile(Color tile) {
  // The weights follow the eye's sensitivity, green counting most. The MoneyIncrease tile comes to
  // about 0.65 and gets the dark label; the default tile comes to about 0.58 and gets white.
  const float luminance = 0.299f * tile.r + 0.587f * tile.g + 0.114f * tile.b;
  return luminance > 0.6f ? Color::FromBytes(0x3E, 0x27, 0x23) : Color::white();
}

}  // namespace mapvisuals
