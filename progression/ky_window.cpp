// The civilisation chooser.
#include "progression/ky_window.h"

#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "engine/process_state.h"
#include "engine/ui_build.h"
#include "progression/player_ky_fix.h"
#include "shell/localization.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// Both references are filled at the end of MakeKyWindow and emptied by the reset below.
// InstanceIfAny hands them out, so its callers must be ready for null while no chooser exists.
engine::Ref<KyWindow> gWindow;
engine::Ref<KySettingPAnel> gPanel;

// The constant is there for its initialiser, which registers the reset during static
// initialisation.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the civilisation chooser", [] {
  gWindow = nullptr;
  gPanel = nullptr;
});

// The text pointers go through the clone map, so that a copied row writes to its own texts and not
// to those of the row it was copied from.
const bool kRowCopy = ComponentCopy::Register<KyDetialUI>([](const KyDetialUI& f, KyDetialUI& t, const CloneMap& m) {
  t.title = m(f.title);
  t.detial = m(f.detial);
});

const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kBoard = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kStart = Color::FromBytes(0x3F, 0x9B, 0x4A);
constexpr float kRowHeight = 56;

// The order here is the order of the buttons, and the first entry is the one WindowOpen shows.
// Five buttons fill the strip: the last starts at 4 × 136 = 544 and ends at 672 of 680, so a sixth
// needs a new layout.
const CiviliztionType kChoices[] = {CiviliztionType::China, CiviliztionType::Japan, CiviliztionType::NorthEourpe,
                                    CiviliztionType::Rome, CiviliztionType::Greek};

}  // namespace

void KyDetialUI::Show(const std::string& t, const std::string& d) {
  if (title != nullptr) title->text = t;
  if (detial != nullptr) detial->text = d;
}

// ---- a board ----

void CiviliztionBoard::ShowPanel() {
  // Picking a board only displays it: OnClick is stored as the panel's confirm action and runs
  // from GameStart. The action holds a raw pointer to this board, which must outlive it.
  if (KySettingPAnel* panel = KySettingPAnel::InstanceIfAny()) panel->Show(kyType, [this] { OnClick(); });
}

void CiviliztionBoard::OnClick() { PlayerKyFix::EnterKy(kyType); }

// ---- the panel ----

KySettingPAnel* KySettingPAnel::InstanceIfAny() { return gPanel.get(); }

// Gives an empty text when there is no PlayerKyFix or it has no board for the type.
std::string KySettingPAnel::GetInfo(CiviliztionType type) const {
  const PlayerKyFix* fix = PlayerKyFix::InstanceIfAny();
  const CiviliztionBoardData* board = fix != nullptr ? fix->Board(type) : nullptr;
  return board != nullptr ? board->info : std::string();
}

void KySettingPAnel::Show(CiviliztionType type, std::function<void()> action) {
  shown = type;
  if (kyInfo != nullptr) kyInfo->text = GetInfo(type);
  if (kyName != nullptr) kyName->text = Localization::GetStr(ToString(type));
  OnSet = std::move(action);
  // The confirm button can be pressed only while there is an action to run; an empty function
  // disables it.
  if (startButton != nullptr) startButton->interactable = static_cast<bool>(OnSet);
  // Two quick picks show the rows of the last one only.
  engine::Scheduler::Stop(rows_);
  // The old rows leave at once, so the list stays empty during the delay.
  CollectDetial();
  // rows_ is the one handle kept to the pending routine, which is why the old routine is stopped
  // before this overwrites it.
  rows_ = StartCoroutine(AddRows(type));
}

engine::Routine KySettingPAnel::AddRows(CiviliztionType type) {
  // Real time, so a paused game clock does not hold the rows back.
  co_await engine::WaitForSecondsRealtime(delay);
  // The board is looked up after the wait, so no pointer to it is held while the routine is
  // suspended.
  const PlayerKyFix* fix = PlayerKyFix::InstanceIfAny();
  const CiviliztionBoardData* board = fix != nullptr ? fix->Board(type) : nullptr;
  if (board == nullptr) co_return;
  for (const KyAttributeDetial& d : board->details) {
    engine::SceneObject* o = GameObjectPool::Instance()->Create(rowTemplate, root);
    if (o == nullptr) continue;
    if (auto* row = o->GetComponent<KyDetialUI>()) row->Show(d.title, d.detial);
  }
  LayoutScrollList(root, 6);
}

// Does nothing before the first Show, as OnSet starts empty.
void KySettingPAnel::GameStart() {
  if (OnSet) OnSet();
}

// Goes straight to the window's boards, without touching shown or OnSet.
void KySettingPAnel::EnterKy(CiviliztionType type) {
  if (KyWindow* w = KyWindow::InstanceIfAny()) w->EnterKy(type);
}

void KySettingPAnel::CollectDetial() { GameObjectPool::Instance()->CollectChildren(root); }

// ---- the window ----

KyWindow* KyWindow::InstanceIfAny() { return gWindow.get(); }

void KyWindow::WindowOpen() {
  WindowInit();
  WindowUI::WindowOpen();
  // The first civilisation is shown at once, so the confirm button always has a choice.
  if (!allkys.empty()) allkys.front()->ShowPanel();
}

void KyWindow::EnterKy(CiviliztionType type) {
  for (CiviliztionBoard* b : allkys) {
    if (b->kyType == type) {
      b->OnClick();
      return;
    }
  }
}

// A null argument closes them all, since no board equals it.
void KyWindow::CloseOther(CiviliztionBoard* board) {
  for (CiviliztionBoard* b : allkys)
    if (b != board) b->Close();
}

KyWindow* MakeKyWindow(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = parent->scene()->CreateObject("KyWindow", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<KyWindow>();
  w->window = ui::MakePanel(o, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(w->window, 10, 120, 10, 60);
  ui::MakeText(w->window, "Title", {20, 10, 660, 60}, "选择你的文明", 36, colors->goldText, engine::TextAnchor::MiddleLeft);
  w->root = ui::MakeObject(w->window, "Boards", {10, 80, 680, 80});
  for (size_t i = 0; i < std::size(kChoices); ++i) {
    const CiviliztionType t = kChoices[i];
    engine::Button* b = ui::MakeButton(w->root, std::string("Board_") + ToString(t),
                                       {static_cast<float>(i) * 136, 0, 128, 72}, Localization::GetStr(ToString(t)),
                                       kBoard, 26);
    auto* board = b->gameObject()->AddComponent<CiviliztionBoard>();
    board->kyType = t;
    board->button = b;
    // The board is captured by value, because the loop variable is gone when the click comes.
    b->onClick.Subscribe([board] { board->ShowPanel(); }, board);
    w->allkys.push_back(board);
  }

  engine::SceneObject* p = ui::MakeObject(w->window, "KySettingPAnel", {10, 170, 680, 900});
  auto* panel = p->AddComponent<KySettingPAnel>();
  panel->gameObjectActive = false;
  panel->kyName = ui::MakeText(p, "KyName", {10, 0, 660, 60}, "", 40, colors->goldText, engine::TextAnchor::MiddleLeft);
  panel->kyMap = ui::MakePanel(p, "KyMap", {10, 70, 660, 240}, Color::FromBytes(0x3B, 0x5B, 0x3F));
  panel->kyInfo = ui::MakeText(p, "KyInfo", {10, 320, 660, 80}, "", 26, colors->whiteText, engine::TextAnchor::MiddleLeft);
  engine::SceneObject* view = ui::MakePanel(p, "List", {10, 410, 660, 340}, Color::clear())->gameObject();
  panel->root = ui::MakeObject(view, "Root", {0, 0, 660, 340});
  panel->startButton = ui::MakeButton(p, "GameStart", {230, 770, 220, 80}, "开始游戏", kStart, 30);
  panel->startButton->onClick.Subscribe([panel] { panel->GameStart(); }, panel);

  // The template hangs under the window object and not under panel->root, so CollectDetial, which
  // empties root, never takes it away.
  engine::SceneObject* row = ui::MakePanel(o, "KyDetialUI", {0, 0, 660, kRowHeight}, kRow)->gameObject();
  auto* r = row->AddComponent<KyDetialUI>();
  r->title = ui::MakeText(row, "Title", {12, 0, 180, kRowHeight}, "", 24, colors->goldText, engine::TextAnchor::MiddleLeft);
  r->detial = ui::MakeText(row, "Detial", {200, 0, 450, kRowHeight}, "", 24, colors->whiteText, engine::TextAnchor::MiddleLeft);
  row->SetActive(false);
  panel->rowTemplate = row;
  w->panel = panel;
  gWindow = w;
  gPanel = panel;
  o->SetActive(false);
  return w;
}
