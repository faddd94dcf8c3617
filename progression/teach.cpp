// The first-run teaching panel and the scripted click-through.
#include "progression/teach.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "city/building.h"
#include "city/building_list.h"
#include "city/map.h"
#include "city/player_control.h"
#include "engine/camera.h"
#include "engine/ui_events.h"
#include "engine/time.h"
#include "shell/sound_manager.h"
#include "shell/ui_manager.h"

// ---- the panel ----

void Teach::PlayTeach() {
  // Time scale 0 stops scaled game time until Done restores it. The other branch sets 1
  // explicitly, so a pause left from before does not carry on.
  if (active) {
    Time::SetTimeScale(0);
    if (teachPanel != nullptr) teachPanel->SetActive(true);
  } else {
    Time::SetTimeScale(1);
  }
}

void Teach::Done() {
  // The active switch is left as it is; a further PlayTeach would pause the game again.
  Time::SetTimeScale(1);
  if (teachPanel != nullptr) teachPanel->SetActive(false);
}

// ---- the click-through ----

void TeachGo::Wire() {
  // A restarted run must not subscribe twice, or one press would build and advance two times.
  if (wired_) return;
  wired_ = true;
  // Cells and ids are passed as member pointers and read at the press, because StartRun calls this
  // before FindCells has chosen the cells.
  auto bind = [this](engine::Button* b, Cell* TeachGo::*cell, std::string TeachGo::*id, void (TeachGo::*next)()) {
    if (b == nullptr) return;
    // A build that could not be made (too little money) leaves the step where it is, to be pressed again.
    b->onClick.Subscribe([this, cell, id, next] {
      if (BuildOn(this->*cell, this->*id)) (this->*next)();
    }, this);
  };
  // The camp and the gathering camp are built straight from the panel; the others after a tap on their cell.
  bind(campButton, &TeachGo::campCell, &TeachGo::campID, &TeachGo::ClickGatherCampCell);
  // Each next step shows or points to what the following button needs, so this table fixes the
  // order of the run.
  bind(gatherButton, &TeachGo::gatherCell, &TeachGo::gatherID, &TeachGo::ClickWoodCamp);
  bind(woodButton, &TeachGo::woodCell, &TeachGo::woodID, &TeachGo::BuildWoodCamp);
  bind(stoneButton, &TeachGo::stoneCell, &TeachGo::stoneID, &TeachGo::BuildStoneCamp);
  bind(spearButton, &TeachGo::spearCell, &TeachGo::spearID, &TeachGo::BuildSpearCamp);
  bind(spearManButton, &TeachGo::spearManCell, &TeachGo::spearManID, &TeachGo::BuildSpearMan);
}

// The handlers capture this component, and the buttons may outlive it, so the subscriptions must
// go with it.
void TeachGo::OnDestroy() {
  for (engine::Button* b : {button, campButton, gatherButton, woodButton, stoneButton, spearButton, spearManButton})
    if (b != nullptr && !b->destroyed()) b->onClick.UnsubscribeOwner(this);
}

void TeachGo::Say(int line) {
  if (text != nullptr) {
    const bool has = line >= 1 && static_cast<size_t>(line) <= texts.size();
    text->text = has ? texts[static_cast<size_t>(line) - 1] : std::string();
  }
  if (audioSource == nullptr || line < 1 || static_cast<size_t>(line) > clips.size()) return;
  const engine::audio::ClipPtr& clip = clips[static_cast<size_t>(line) - 1];
  if (!clip) return;
  const SoundManager* sound = SoundManager::InstanceIfAny();
  audioSource->PlayOneShot(clip, sound != nullptr && sound->isSoundOff() ? 0.0f : 1.0f);
}

void TeachGo::Enter(Step s, int line) {
  step = s;
  ran.push_back(s);
  Say(line);
}

void TeachGo::FindCells() {
  Map* map = Map::InstanceIfAny();
  if (map == nullptr) return;
  const int centre = map->size / 2;
  std::vector<Cell*> taken;
  auto pick = [&](Location at, CellType type) -> Cell* {
    // A cell found at the set location is used as it is; emptiness and type are checked only in
    // the search below.
    if (Cell* c = map->GetCell(at); c != nullptr) {
      taken.push_back(c);
      return c;
    }
    Cell* best = nullptr;
    int bestDistance = 1 << 30;
    for (Cell* c : map->mapCells) {
      if (c == nullptr || !c->isEmpty || c->type != type) continue;
      if (std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
      // Distance is counted in steps along the axes, and cells closer than 2 are passed over: with
      // the centre at 10, (11, 10) is 1 away and skipped, while (12, 11) counts as 3. On a tie the
      // earlier cell in mapCells wins.
      const int d = std::abs(c->location.x - centre) + std::abs(c->location.y - centre);
      if (d >= 2 && d < bestDistance) {
        best = c;
        bestDistance = d;
      }
    }
    if (best != nullptr) taken.push_back(best);
    return best;
  };
  // Order matters: four picks want the same cell type, so the camp gets the nearest cell and later
  // ones the next nearest, kept apart by the taken list.
  campCell = pick(camp, CellType::None);
  gatherCell = pick(gather, CellType::None);
  woodCell = pick(wood, CellType::TreeCell);
  stoneCell = pick(stone, CellType::StoneCell);
  spearCell = pick(spear, CellType::None);
  spearManCell = pick(spearMan, CellType::None);
}

void TeachGo::Target(Cell* cell, void (TeachGo::*next)()) {
  if (button == nullptr) return;
  // One handler at a time: a tap runs the step it points to and never an earlier one.
  button->onClick.UnsubscribeOwner(this);
  button->gameObject()->SetActive(cell != nullptr);
  if (fingerGo != nullptr) fingerGo->SetActive(cell != nullptr);
  if (cell == nullptr) return;
  button->onClick.Subscribe([this, next] { (this->*next)(); }, this);
  engine::Camera* camera = engine::Camera::main();
  const engine::Canvas* canvas = engine::Canvas::Find(button->gameObject());
  if (camera == nullptr || canvas == nullptr) return;
  // The pointer shows the player a cell to tap: the window of the last build (or any other) is closed, and a
  // cell still under the interface is brought to the middle of the screen.
  if (UIManager* windows = UIManager::InstanceIfAny()) windows->CloseOthers();
  if (CoveredByInterface(camera->WorldToScreenPoint(cell->pos))) camera->SetPosition(cell->pos);
  const engine::Vec2 at = canvas->ScreenToCanvas(camera->WorldToScreenPoint(cell->pos));
  if (auto* rect = button->gameObject()->GetComponent<engine::RectTransform>()) rect->SetCanvasPosition(at);
  if (fingerGo != nullptr)
    if (auto* rect = fingerGo->GetComponent<engine::RectTransform>()) rect->SetCanvasPosition({at.x + 24, at.y + 24});
}

bool TeachGo::CoveredByInterface(engine::Vec2 screen) const {
  // The click-through's own pointer and target do not count: they are moved there next.
  const bool buttonShown = button != nullptr && button->gameObject()->activeSelf();
  const bool fingerShown = fingerGo != nullptr && fingerGo->activeSelf();
  if (buttonShown) button->gameObject()->SetActive(false);
  if (fingerShown) fingerGo->SetActive(false);
  const bool covered = engine::UiRaycast::IsOverUi(screen);
  if (buttonShown) button->gameObject()->SetActive(true);
  if (fingerShown) fingerGo->SetActive(true);
  return covered;
}

// Exactly one build button is left showing, so the player cannot build out of turn; null hides all
// six.
void TeachGo::ShowPanel(engine::Button* only) {
  if (buildingPanel != nullptr) buildingPanel->SetActive(true);
  for (engine::Button* b : {campButton, gatherButton, woodButton, stoneButton, spearButton, spearManButton})
    if (b != nullptr) b->gameObject()->SetActive(b == only);
}

// ShowPanel switches the panel on, so switching it off has to come second.
void TeachGo::HidePanel() { ShowPanel(nullptr); if (buildingPanel != nullptr) buildingPanel->SetActive(false); }

bool TeachGo::BuildOn(Cell* cell, const std::string& id) {
  // No cell of the kind on this map: the step goes on without the building.
  if (cell == nullptr || id.empty()) return true;
  // On an occupied cell the step goes on only if the wanted building already stands there; any
  // other building holds it back.
  if (!cell->isEmpty) return cell->currentBuilding != nullptr && cell->currentBuilding->bulidngID() == id;
  // Show and OnBuild take no cell, so the target has to be handed over through lastCell
  // beforehand.
  PlayerControl::Instance()->lastCell = cell;
  // The build list's own row does the build, so the price, the counters and the tutorial's check are its.
  auto* row = gameObject()->GetComponent<BuildingListCell>();
  if (row == nullptr) row = gameObject()->AddComponent<BuildingListCell>();
  row->Show(id);
  row->OnBuild();
  // OnBuild's outcome is read from the cell: a building there now means it worked.
  return cell->currentBuilding != nullptr;
}

void TeachGo::StartRun() {
  Wire();
  ran.clear();
  // The voice lines are the sound manager's teaching clips, teach_01 … teach_13.
  if (const SoundManager* sound = SoundManager::InstanceIfAny(); clips.empty() && sound != nullptr)
    for (int i = 1; i <= 13; ++i) clips.push_back(sound->GetAudio((i < 10 ? "teach_0" : "teach_") + std::to_string(i)));
  // Must precede Target below, which needs campCell.
  FindCells();
  if (root != nullptr) root->SetActive(true);
  HidePanel();
  Enter(Step::StartRun, 1);
  Target(campCell, &TeachGo::ClickCampCell);
}

void TeachGo::ClickCampCell() {
  Enter(Step::ClickCampCell, 2);
  Target(nullptr, nullptr);
  ShowPanel(campButton);
}

// Reached from the camp button's press, with the panel still open and the finger already hidden by
// ClickCampCell, so only the visible button changes.
void TeachGo::ClickGatherCampCell() {
  Enter(Step::ClickGatherCampCell, 4);
  ShowPanel(gatherButton);
}

// The wood button likewise follows in the open panel, without a tap on woodCell.
void TeachGo::ClickWoodCamp() {
  Enter(Step::ClickWoodCamp, 6);
  ShowPanel(woodButton);
}

// From here the steps alternate: a Build step closes the panel and points at the next cell, and
// the tap on it runs a Click step that removes the pointer and offers one button.
void TeachGo::BuildWoodCamp() {
  Enter(Step::BuildWoodCamp, 7);
  HidePanel();
  Target(stoneCell, &TeachGo::ClickStoneCamp);
}

void TeachGo::ClickStoneCamp() {
  Enter(Step::ClickStoneCamp, 8);
  Target(nullptr, nullptr);
  ShowPanel(stoneButton);
}

void TeachGo::BuildStoneCamp() {
  Enter(Step::BuildStoneCamp, 9);
  HidePanel();
  Target(spearCell, &TeachGo::ClickSpearCamp);
}

void TeachGo::ClickSpearCamp() {
  Enter(Step::ClickSpearCamp, 10);
  Target(nullptr, nullptr);
  ShowPanel(spearButton);
}

void TeachGo::BuildSpearCamp() {
  Enter(Step::BuildSpearCamp, 11);
  HidePanel();
  Target(spearManCell, &TeachGo::ClickSpearMan);
}

// The last tap of the run; the button shown here leads to BuildSpearMan.
void TeachGo::ClickSpearMan() {
  Enter(Step::ClickSpearMan, 12);
  Target(nullptr, nullptr);
  ShowPanel(spearManButton);
}

// Ends the chain: no new target is set, and the finger has been hidden since ClickSpearMan.
void TeachGo::BuildSpearMan() {
  Enter(Step::BuildSpearMan, 13);
  HidePanel();
}
