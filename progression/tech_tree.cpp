// The technology tree view: the roots in the first column, each dependant attached to its prerequisite's cell.
#include "progression/tech_tree.h"

#include <algorithm>

#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "progression/technology_system.h"
#include "shell/localization.h"

namespace ui = engine::ui;

namespace {

// Lays the technologies out as nested cells, so a cell's position is relative to its
// prerequisite's and moving a root carries its whole subtree. Build makes the frame and a hidden
// cell template; the first Show copies the technology list, places the roots, then works
// breadth-first through openList to attach dependants, and LayoutCell finally assigns rows. Later
// shows only recolour through Refresh. techCellDic, keyed by name, ties the steps together: it
// prevents double placement, finds parents and drives the colouring.
const bool kCellCopy = ComponentCopy::Register<TechCell>([](const TechCell& f, TechCell& t, const CloneMap& m) {
  t.techname = m(f.techname);
  t.age = m(f.age);
  t.background = m(f.background);
});

const Color kHidden = Color::FromBytes(0x4A, 0x50, 0x5C);
const Color kWaiting = Color::FromBytes(0x5C, 0x6A, 0x86);
const Color kShown = Color::FromBytes(0xA8, 0x82, 0x30);
const Color kDone = Color::FromBytes(0x3F, 0x9B, 0x4A);
constexpr float kViewHeight = 1000;

/// Drags the tree's content in both directions.
class TreeDrag : public engine::Component, public engine::PointerHandler {
 public:
  engine::SceneObject* content = nullptr;
  bool HandlesPointer() const override { return isActiveAndEnabled(); }
  bool WantsDrag() const override { return true; }
  void OnDrag(engine::PointerEventData& e) override {
    if (content == nullptr) return;
    const engine::Canvas* c = engine::Canvas::Find(gameObject());
    // Pointer deltas are divided by the canvas scale so the content keeps pace with the pointer:
    // at a scale of 2, a move of 10 shifts it by 5.
    const float k = c != nullptr ? c->scaleFactor() : 1.0f;
    auto* rt = content->GetComponent<engine::RectTransform>();
    if (rt == nullptr) return;
    // Within the content's size: some of the tree always stays in view.
    const engine::Rect view = engine::CanvasRectOf(gameObject());
    // The lower bound is view size minus content size: a view 660 wide over content 1140 wide
    // allows x from -480 to 0. Content smaller than the view gives a positive difference, which
    // min turns into 0, so the bounds never cross, as std::clamp requires, and the content stays
    // put.
    rt->anchoredPosition.x = std::clamp(rt->anchoredPosition.x + e.delta.x / k, std::min(0.0f, view.w - rt->sizeDelta.x), 0.0f);
    rt->anchoredPosition.y = std::clamp(rt->anchoredPosition.y + e.delta.y / k, std::min(0.0f, view.h - rt->sizeDelta.y), 0.0f);
  }
};

void PlaceAt(engine::SceneObject* o, float x, float y) {
  o->transform.localScale = {1, 1};
  ui::Place(o, {x, y, TechTreeMgr::kCellWidth, TechTreeMgr::kCellHeight});
}

}  // namespace

// ---- cells and the first column ----

void TechCell::Show(const TechnologySO& tech, int count) {
  culomCount = count;
  if (techname != nullptr) techname->text = tech.techNanme;
  needName = tech.neededTechName;
  currenttechname = tech.techNanme;
  if (age != nullptr) age->text = Localization::GetStr(ToString(tech.age));
}

void TechCell::Add(TechCell* child) {
  if (child == nullptr) return;
  child->gameObject()->SetParent(gameObject());
  childCell.push_back(child);
  // Row 0 is provisional: LayoutCell moves the child once the whole tree is known.
  PlaceAt(child->gameObject(), TechTreeMgr::kColumnStep, 0);
  Debug::Log("加入");
}

void TechTreeColum::Add(engine::SceneObject* object) {
  const float n = static_cast<float>(currentAmount);
  // With a distance of 74 the first four objects get y 0, -148, 148 and -296. MakeTree later
  // overwrites these values with the rows from LayoutCell.
  Add(object, currentAmount % 2 == 0 ? distance * n : -(distance * n) - distance);
}

void TechTreeColum::Add(engine::SceneObject* object, float yPos) {
  if (object == nullptr) return;
  object->SetParent(gameObject());
  PlaceAt(object, 0, yPos);
  allGos.push_back(object);
  ++currentAmount;
}

// ---- the view ----

void TechTreeMgr::Build() {
  if (content != nullptr) return;
  engine::SceneObject* self = gameObject();
  const ColorMgr* colors = ColorMgr::Instance();
  self->AddComponent<engine::Image>()->color = Color::FromBytes(0x26, 0x2B, 0x36);
  ui::MakeText(self, "Title", {20, 10, 400, 60}, "科技树", 34, colors->goldText, engine::TextAnchor::MiddleLeft);
  engine::Button* close = ui::MakeButton(self, "Close", {580, 10, 100, 60}, "关闭", Color::FromBytes(0x74, 0x7D, 0x8C), 26);
  close->onClick.Subscribe([this] { Hide(); }, this);
  const char* legend[] = {"已研究", "已发现", "待发现", "未解锁"};
  const Color shades[] = {kDone, kShown, kWaiting, kHidden};
  for (int i = 0; i < 4; ++i) {
    engine::Image* mark = ui::MakePanel(self, std::string("Legend") + std::to_string(i),
                                        {20 + 165.0f * static_cast<float>(i), 84, 150, 36}, shades[i]);
    ui::MakeText(mark->gameObject(), "Text", {0, 0, 150, 36}, legend[i], 20);
  }
  engine::SceneObject* view = ui::MakePanel(self, "View", {20, 130, 660, kViewHeight}, Color::clear())->gameObject();
  view->AddComponent<engine::RectMask>();
  content = ui::MakeObject(view, "Content", {0, 0, 660, kViewHeight});
  view->AddComponent<TreeDrag>()->content = content;

  engine::Image* cell = ui::MakePanel(self, "TechCell", {0, 0, kCellWidth, kCellHeight}, kHidden);
  auto* tc = cell->gameObject()->AddComponent<TechCell>();
  tc->background = cell;
  tc->techname = ui::MakeText(cell->gameObject(), "Name", {8, 2, kCellWidth - 16, 36}, "", 22);
  tc->age = ui::MakeText(cell->gameObject(), "Age", {8, 36, kCellWidth - 16, 26}, "", 16, colors->grayText);
  techCell = cell->gameObject();
  techCell->SetActive(false);
}

TechCell* TechTreeMgr::NewCell(const TechnologySO& tech, int column, engine::SceneObject* parent) {
  engine::SceneObject* o = GameObjectPool::Instance()->Create(techCell, parent);
  TechCell* cell = o != nullptr ? o->GetComponent<TechCell>() : nullptr;
  if (cell == nullptr) return nullptr;
  // A pooled cell may still list the children of an earlier use, which LayoutCell would then walk.
  cell->childCell.clear();
  cell->Show(tech, column);
  return cell;
}

void TechTreeMgr::MakeTree() {
  built = true;
  // openList keeps pointers into alltechs, so the vector must not change size while the tree is
  // being made.
  if (const TechnologySystem* system = TechnologySystem::InstanceIfAny()) alltechs = system->techs;
  engine::SceneObject* column = ui::MakeObject(content, "Column0", {20, 20, kCellWidth, kCellHeight});
  start = column->AddComponent<TechTreeColum>();
  start->distance = kRowStep;
  allTechTreeColums.push_back(start);
  columsDic[0] = start;

  for (const TechnologySO& tech : alltechs) {
    if (tech.neededTechName != techdata::kNoneNeed || techCellDic.contains(tech.techNanme)) continue;
    TechCell* cell = NewCell(tech, 0, column);
    if (cell == nullptr) continue;
    start->Add(cell->gameObject());
    openList.push_back(&tech);
    techCellDic[tech.techNanme] = cell;
    if (!techColom.contains(tech.techNanme)) techColom[tech.techNanme] = 0;
  }
  // A technology is queued only once its cell exists, so its dependants find a parent. Each name
  // is placed at most once, which ends the loop even for cyclic data; a technology whose
  // prerequisite chain never reaches a root gets no cell.
  while (!openList.empty()) {
    const TechnologySO* front = openList.front();
    for (const TechnologySO& tech : alltechs) {
      // A name placed already is not placed again (the data checker rejects a repeated name).
      if (tech.neededTechName != front->techNanme || techCellDic.contains(tech.techNanme)) continue;
      const int* at = techColom.find(front->techNanme);
      AddCulom(at != nullptr ? *at : 0, tech);
      Debug::Log("找到了依赖");
    }
    openList.pop_front();
  }
  // Each root's subtree below the one before: dependants of different technologies never overlap.
  int nextRow = 0;
  for (engine::SceneObject* root : start->allGos) {
    auto* cell = root->GetComponent<TechCell>();
    if (cell == nullptr) continue;
    // nextRow runs on across the roots: a first root with three leaves uses rows 0 to 2, so the
    // next root starts at row 3, at y 222.
    const int row = LayoutCell(cell, nextRow);
    PlaceAt(root, 0, static_cast<float>(row) * kRowStep);
  }
  int columns = 1;
  // Columns count from 0, so a deepest column of 2 means three columns and a content width of 40 +
  // 3 × 220 = 700.
  for (const auto& [name, column] : techColom) columns = std::max(columns, column + 1);
  if (auto* rt = content->GetComponent<engine::RectTransform>())
    rt->sizeDelta = {40 + static_cast<float>(columns) * kColumnStep, 40 + static_cast<float>(nextRow) * kRowStep};
}

int TechTreeMgr::LayoutCell(TechCell* cell, int& nextRow) {
  if (cell->childCell.empty()) return nextRow++;
  std::vector<int> rows;
  // The recursion settles the rows before anything is placed. Say A has dependants B and C, and B
  // has D and E: D takes row 0, E row 1, B row 0, C row 2 and A row 0.
  for (TechCell* child : cell->childCell) rows.push_back(LayoutCell(child, nextRow));
  // Children hang on their parent, so only the difference in rows counts: in that example C sits
  // (2 - 0) × 74 = 148 from A.
  for (size_t i = 0; i < rows.size(); ++i)
    PlaceAt(cell->childCell[i]->gameObject(), kColumnStep, static_cast<float>(rows[i] - rows[0]) * kRowStep);
  return rows[0];
}

void TechTreeMgr::AddCulom(int current, const TechnologySO& tech) {
  const int column = current + 1;
  TechCell** parent = techCellDic.find(tech.neededTechName);
  if (parent == nullptr) return;
  TechCell* cell = NewCell(tech, column, (*parent)->gameObject());
  if (cell == nullptr) return;
  (*parent)->Add(cell);
  techCellDic[tech.techNanme] = cell;
  openList.push_back(&tech);
  if (!columsDic.contains(column)) techColom[tech.techNanme] = column;
}

void TechTreeMgr::Refresh() {
  const TechnologySystem* system = TechnologySystem::InstanceIfAny();
  for (const auto& [name, cell] : techCellDic) {
    // States are tested from the strongest down: researched, then discovered, then waiting, and
    // hidden is what remains. The researched test needs no TechnologySystem instance.
    Color shade = kHidden;
    if (TechnologySystem::IsTechDone(name)) {
      shade = kDone;
    } else if (system != nullptr && system->FindShown(name) != nullptr) {
      shade = kShown;
    } else if (system != nullptr) {
      // A listener with another name keeps the shade found so far, so one match anywhere in the
      // list is enough.
      for (const Technology* t : system->currentListeners) shade = t->techNanme == name ? kWaiting : shade;
    }
    if (cell->background != nullptr) cell->background->color = shade;
  }
}

void TechTreeMgr::Show() {
  Build();
  // Made once: a later show only recolours what is there.
  if (!built) MakeTree();
  Refresh();
  gameObject()->SetActive(true);
}

void TechTreeMgr::Hide() { gameObject()->SetActive(false); }

TechTreeMgr* MakeTechTree(engine::SceneObject* parent) {
  engine::SceneObject* o = parent->scene()->CreateObject("TechTree", parent);
  ui::Fill(o);
  auto* tree = o->AddComponent<TechTreeMgr>();
  // Only the frame is made here; the cells wait for the first Show, which reads the technologies
  // from TechnologySystem.
  tree->Build();
  o->SetActive(false);
  return tree;
}
