// The civilisation chooser.
#include "progression/ky_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/process_state.h"
#include "engine/ui_build.h"
#include "progression/player_ky_fix.h"
#include "shell/localization.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// Both references are filled at the end of MakeKyWindow, while the window is still inactive, so
// InstanceIfAny finds the chooser before it is first opened.
engine::Ref<KyWindow> gWindow;
engine::Ref<KySettingPAnel> gPanel;

const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the civilisation chooser", [] {
  gWindow = nullptr;
  gPanel = nullptr;
});

// A pooled row is a clone of the template. Its two text pointers are translated to the clone's own
// children; copied as they are, each row would write into the template's texts.
const bool kRowCopy = ComponentCopy::Register<KyDetialUI>([](const KyDetialUI& f, KyDetialUI& t, const CloneMap& m) {
  t.title = m(f.title);
  t.detial = m(f.detial);
});

const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kBoard = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kBoardShown = Color::FromBytes(0xD9, 0x9A, 0x2B);
const Color kStart = Color::FromBytes(0x3F, 0x9B, 0x4A);
// Six rows take 300 of the list's 340, which leaves 40 for the space between them.
constexpr float kRowHeight = 50;  // six rows (five kinds of bonus and the special building) fit the list

// This order is the order of the boards from left to right, and its first entry is the one
// WindowOpen shows.
const CiviliztionType kChoices[] = {CiviliztionType::China, CiviliztionType::Japan, CiviliztionType::NorthEourpe,
                                    CiviliztionType::Rome, CiviliztionType::Greek};

}  // namespace

void KyDetialUI::Show(const std::string& t, const std::string& d) {
  if (title != nullptr) title->text = t;
  if (detial != nullptr) detial->text = d;
}

// ---- a board ----

void CiviliztionBoard::ShowPanel() {
  // A press on a board only previews it. The lambda is kept by the panel as OnSet and runs when
  // GameStart is pressed; only then does OnClick pass the choice to PlayerKyFix.
  if (KySettingPAnel* panel = KySettingPAnel::InstanceIfAny()) panel->Show(kyType, [this] { OnClick(); });
}

void CiviliztionBoard::OnClick() { PlayerKyFix::EnterKy(kyType); }

// ---- the panel ----

KySettingPAnel* KySettingPAnel::InstanceIfAny() { return gPanel.get(); }

std::string KySettingPAnel::GetInfo(CiviliztionType type) const {
  const PlayerKyFix* fix = PlayerKyFix::InstanceIfAny();
  // Without the PlayerKyFix instance or a board for the type, the text is empty rather than left
  // over from the previous civilisation.
  const CiviliztionBoardData* board = fix != nullptr ? fix->Board(type) : nullptr;
  return board != nullptr ? board->info : std::string();
}

void KySettingPAnel::Show(CiviliztionType type, std::function<void()> action) {
  shown = type;
  if (kyInfo != nullptr) kyInfo->text = GetInfo(type);
  if (kyName != nullptr) kyName->text = Localization::GetStr(ToString(type));
  // Each civilisation's homeland picture (data/sprites/); without the file its land colour shows.
  if (kyMap != nullptr) {
    kyMap->sprite = std::string("文明地图_") + ToString(type);
    kyMap->color = Color::white();
  }
  OnSet = std::move(action);
  // An empty action means there is nothing to confirm, as in the review opened by ShowCurrent, so
  // the start button cannot be pressed.
  if (startButton != nullptr) startButton->interactable = static_cast<bool>(OnSet);
  // The board shown is the one marked.
  if (KyWindow* w = KyWindow::InstanceIfAny())
    for (CiviliztionBoard* b : w->allkys)
      if (auto* bg = b->button != nullptr ? b->button->gameObject()->GetComponent<engine::Image>() : nullptr)
        bg->color = b->kyType == type ? kBoardShown : kBoard;
  // Each civilisation's page slides in from the right.
  Slide(gameObject(), {700, 0})->SlideIn();
  // Two quick picks show the rows of the last one only.
  engine::Scheduler::Stop(rows_);
  // The clearing stands between stopping the old routine and starting the new one: a routine still
  // waiting could otherwise add its rows after the list was emptied.
  CollectDetial();
  rows_ = StartCoroutine(AddRows(type));
}

std::vector<KyAttributeDetial> BonusRows(const CiviliztionBoardData& board) {
  auto percent = [](float fraction) {
    char buf[32];
    // The fraction is rounded to a tenth of a percent before it is tested for being whole. 0.1f is
    // slightly more than 0.1 as a double; times 1000 it rounds to 100, so p is exactly 10 and
    // prints "+10%". 0.125 gives 125, p is 12.5 and prints "+12.5%". Without the rounding the
    // first would print as "+10.0%".
    const double p = std::nearbyint(static_cast<double>(fraction) * 1000.0) / 10.0;
    std::snprintf(buf, sizeof buf, p == std::floor(p) ? "%+.0f%%" : "%+.1f%%", p);
    return std::string(buf);
  };
  const std::pair<const char*, const Speciality*> kinds[] = {{"产出", &board.profitSpeciality},
                                                            {"维护费用", &board.costSpeciality},
                                                            {"人力需求", &board.manpowerSpeciality},
                                                            {"建造价格", &board.buildpriceSpeciality},
                                                            {"控制力", &board.controlSpeciality}};
  // Titles stay unique in this list. A row of the board's details titled "产出" is dropped when a
  // computed row has that title, but kept when the board has no profit bonus and so no such row
  // was made.
  std::vector<KyAttributeDetial> rows;
  for (const auto& [title, spec] : kinds) {
    std::string line;
    auto add = [&line](const std::string& part) { line += (line.empty() ? "" : "，") + part; };
    // Ages come before single buildings within a line. An age bonus of 0.1 and a building bonus of
    // -0.2 read as the age's name with "建筑 +10%", then "，", then the building's id with " -20%".
    for (const AgeFix& a : spec->ageType) add(Localization::GetStr(ToString(a.ageType)) + "建筑 " + percent(a.addtionalAmount));
    for (const BuildingFix& b : spec->buildingTypes) add(b.buildingID + " " + percent(b.addtionalAmount));
    // A kind without any bonus gets no row, so a board may show fewer than five computed rows.
    if (!line.empty()) rows.push_back({title, line});
  }
  // The board's own rows that say something else (its special building) follow.
  for (const KyAttributeDetial& d : board.details)
    if (std::none_of(rows.begin(), rows.end(), [&](const KyAttributeDetial& r) { return r.title == d.title; })) rows.push_back(d);
  return rows;
}

engine::Routine KySettingPAnel::AddRows(CiviliztionType type) {
  // The wait runs on real time, so the rows also appear while the game's time is paused or slowed.
  // The board is looked up after the wait, so no pointer to it is held across the pause.
  co_await engine::WaitForSecondsRealtime(delay);
  const PlayerKyFix* fix = PlayerKyFix::InstanceIfAny();
  const CiviliztionBoardData* board = fix != nullptr ? fix->Board(type) : nullptr;
  if (board == nullptr) co_return;
  for (const KyAttributeDetial& d : BonusRows(*board)) {
    engine::SceneObject* o = GameObjectPool::Instance()->Create(rowTemplate, root);
    if (o == nullptr) continue;
    if (auto* row = o->GetComponent<KyDetialUI>()) row->Show(d.title, d.detial);
  }
  // The layout runs once, after all the rows exist.
  LayoutScrollList(root, 6);
}

void KySettingPAnel::GameStart() {
  // Calling an empty std::function throws, so a press without an action is ignored.
  if (OnSet) OnSet();
}

void KySettingPAnel::EnterKy(CiviliztionType type) {
  if (KyWindow* w = KyWindow::InstanceIfAny()) w->EnterKy(type);
}

void KySettingPAnel::ShowCurrent() {
  const CiviliztionType current = PlayerInfo::kyType();
  // Before a civilisation has been chosen there is nothing to review.
  if (current == CiviliztionType::None) return;
  KyWindow* w = KyWindow::InstanceIfAny();
  if (w == nullptr) return;
  OnShowKyInfoBefore.Invoke();
  // The mark is set before the delayed part starts. It lets that part notice an early close, and
  // lets HideCurrent tell a review from the ordinary choice.
  reviewing = true;
  w->gameObject()->SetActive(true);
  if (w->window != nullptr) w->window->SetActive(true);
  MoveToLastSibling(w->gameObject());
  // The boards are hidden during a review, so the player can look at the current civilisation but
  // not pick another one.
  if (w->root != nullptr) w->root->SetActive(false);
  if (startButton != nullptr) startButton->gameObject()->SetActive(false);
  if (closeButton != nullptr) closeButton->gameObject()->SetActive(true);
  gameObject()->SetActive(true);
  // The content follows a frame later, after the window and this panel have been activated above.
  StartCoroutine(ShowCurrentNextFrame());
}

engine::Routine KySettingPAnel::ShowCurrentNextFrame() {
  co_await engine::NextFrame{};
  // The review may have been closed during that one frame; then nothing is shown and OnShowKyInfo
  // is not raised.
  if (!reviewing) co_return;
  OnShowKyInfo.Invoke();
  // The null action leaves OnSet empty, so the choice cannot be confirmed again from here.
  Show(PlayerInfo::kyType(), nullptr);
}

void KySettingPAnel::HideCurrent() {
  // Outside a review this does nothing, so a stray call cannot close the window while the player
  // is still choosing.
  if (!reviewing) return;
  reviewing = false;
  OnHideKyInfo.Invoke();
  KyWindow* w = KyWindow::InstanceIfAny();
  // The changes ShowCurrent made for the review are undone: the boards and the start button return
  // and the close button goes. Otherwise the next ordinary opening would have no way to choose.
  if (w != nullptr && w->root != nullptr) w->root->SetActive(true);
  if (startButton != nullptr) startButton->gameObject()->SetActive(true);
  if (closeButton != nullptr) closeButton->gameObject()->SetActive(false);
  if (w != nullptr) w->gameObject()->SetActive(false);
}

void KyButton::ShowKy() {
  if (PlayerInfo::kyType() != CiviliztionType::None) OnKyButtonClick.Invoke();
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
  // The choice goes through the matching board, the same end point that the start button reaches.
  // A type without a board, such as None, changes nothing.
  for (CiviliztionBoard* b : allkys) {
    if (b->kyType == type) {
      b->OnClick();
      return;
    }
  }
}

void KyWindow::CloseOther(CiviliztionBoard* board) {
  // A null argument equals no board, so it closes all of them.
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
  // The boards are 128 wide at steps of 136, which leaves gaps of 8. The fifth starts at 544 and
  // ends at 672, inside the 680 wide row.
  for (size_t i = 0; i < std::size(kChoices); ++i) {
    const CiviliztionType t = kChoices[i];
    engine::Button* b = ui::MakeButton(w->root, std::string("Board_") + ToString(t),
                                       {static_cast<float>(i) * 136, 0, 128, 72}, Localization::GetStr(ToString(t)),
                                       kBoard, 26);
    auto* board = b->gameObject()->AddComponent<CiviliztionBoard>();
    board->kyType = t;
    board->button = b;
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
  panel->closeButton = ui::MakeButton(w->window, "ReviewClose", {580, 10, 100, 60}, "关闭", Color::FromBytes(0x74, 0x7D, 0x8C), 26);
  panel->closeButton->onClick.Subscribe([panel] { panel->HideCurrent(); }, panel);
  // Hidden from the start, because this button belongs to the review; ShowCurrent brings it out
  // and HideCurrent puts it away.
  panel->closeButton->gameObject()->SetActive(false);

  // The template hangs under the window and not under the list's root, because CollectDetial
  // collects the children of that root and would take the template along with the used rows.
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
