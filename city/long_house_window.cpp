// The lord-hall window.
#include "city/long_house_window.h"

#include "city/resources_info.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/process_state.h"
#include "engine/ui_build.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// Keeps a hidden scroll-list window and fills it on opening and again when GameTime reports a
// finished profit refresh. MakeLongHouseWindow builds the frame and the templates once. WindowOpen
// has to mark the window open before Show, which then adds or refreshes resource lines, places the
// missions below them and ends with a spacer. Resource lines stay in uiDic from fill to fill,
// while the spacer and the mission rows pass through connectGo and return to the pool when the
// next fill starts.
engine::Ref<LongHouseWindow> gWindow;
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the lord-hall window", [] { gWindow = nullptr; });

// The text pointers go through the clone map so that a copied line writes to its own labels and
// not to the template's.
const bool kLineCopy =
    ComponentCopy::Register<ResourcesInfo>([](const ResourcesInfo& f, ResourcesInfo& t, const CloneMap& m) {
      t.typeName = m(f.typeName);
      t.containsAmount = m(f.containsAmount);
      t.profit = m(f.profit);
      t.currentProduct = m(f.currentProduct);
    });
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
constexpr float kWidth = 660;
constexpr float kLineHeight = 48;
constexpr float kMissionHeight = 80;

}  // namespace

LongHouseWindow* LongHouseWindow::InstanceIfAny() { return gWindow.get(); }

void LongHouseWindow::Awake() {
  // The flag keeps a repeated Awake from adding a second handler, which would fill the list twice
  // per pass.
  if (subscribed_) return;
  subscribed_ = true;
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.Subscribe([this] { Show(); }, this);
}

void LongHouseWindow::OnDestroy() {
  WindowUI::OnDestroy();
  // The handler captures this, so it has to be gone before the window is.
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.UnsubscribeOwner(this);
}

void LongHouseWindow::WindowOpen() {
  WindowInit();
  if (PlayerInfo* player = PlayerInfo::InstanceIfAny()) player->RefreshGDP();
  // The base open comes before Show, which returns at once while openSelf is false.
  WindowUI::WindowOpen();
  gameObject()->SetActive(true);
  // Filled at once: an opening that waited for the next pass would show an empty list.
  Show();
}

void LongHouseWindow::Show() {
  // The pass event also arrives while the window is closed, and GameData::I() below needs bound
  // data.
  if (!openSelf || !GameData::IsBound()) return;
  GameObjectPool* pool = GameObjectPool::Instance();
  pool->Collect(connectGo);
  for (const auto& [id, held] : GameData::I().playerRes) {
    // A resource listed before keeps its line and its place; a new id falls through and gets a
    // line at the end.
    if (ResourcesInfo** line = uiDic.find(id)) {
      (*line)->Refresh();
      continue;
    }
    engine::SceneObject* o = pool->Create(resourceInfo, root);
    if (o == nullptr) continue;
    auto* line = o->GetComponent<ResourcesInfo>();
    if (line == nullptr) continue;
    line->Show(id);
    uiDic.insert(id, line);
    o->SetAsLastSibling();
  }
  // New lines were just appended behind the missions of the last fill, so the missions are moved
  // down after the loop.
  ShowAgeMission();
  if (engine::SceneObject* spacer = pool->Create(space, root)) {
    connectGo.push_back(spacer);
    spacer->SetAsLastSibling();
  }
  // The mission list is itself an entry of root, made with height 0, so its rows are laid out
  // before root's.
  LayoutScrollList(agemissionRoot, 6);
  LayoutScrollList(root, 4);
}

void LongHouseWindow::ShowAgeMission() {
  // The rows were handed back with connectGo already; the pool keeps each object once.
  GameObjectPool::Instance()->CollectChildren(agemissionRoot);
  // Title first, then list: two moves to the end leave the title directly above its missions.
  if (ageMission != nullptr) ageMission->SetAsLastSibling();
  if (agemissionRoot != nullptr) agemissionRoot->SetAsLastSibling();
  if (fillMissionRows) fillMissionRows(*this);
}

LongHouseWindow* MakeLongHouseWindow(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = parent->scene()->CreateObject("LongHouseWindow", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<LongHouseWindow>();
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel, 10, kWindowTop, 10, 60);
  ui::MakeText(panel, "Title", {20, 10, 400, 60}, "领主大厅", 36, colors->goldText, engine::TextAnchor::MiddleLeft);
  w->exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  engine::SceneObject* head = ui::MakeObject(panel, "Head", {20, 76, kWidth, 36});
  // These x values repeat those of the four line labels below (16, 220, 380, 520). Head and list
  // both start at x 20, so a column moves correctly when both places change.
  const std::pair<const char*, float> heads[] = {{"资源", 16}, {"库存", 220}, {"产量", 380}, {"利润", 520}};
  for (const auto& [text, x] : heads)
    ui::MakeText(head, text, {x, 0, 140, 36}, text, 22, colors->grayText, engine::TextAnchor::MiddleLeft);

  engine::SceneObject* view = ui::MakePanel(panel, "List", {20, 116, kWidth, 860}, Color::clear())->gameObject();
  w->root = ui::MakeObject(view, "Root", {0, 0, kWidth, 860});
  view->AddComponent<ListScroll>()->content = w->root;
  w->ageMission = ui::MakeText(w->root, "AgeMission", {0, 0, kWidth, 52}, "时代任务", 30, colors->goldText,
                               engine::TextAnchor::MiddleLeft)->gameObject();
  w->agemissionRoot = ui::MakeObject(w->root, "AgeMissionRoot", {0, 0, kWidth, 0});

  engine::SceneObject* templates = ui::MakeObject(o, "Templates", {0, 0, kWidth, kLineHeight});
  // The parent is switched off rather than the templates, which stay active themselves.
  templates->SetActive(false);
  engine::SceneObject* line = ui::MakePanel(templates, "ResourcesInfo", {0, 0, kWidth, kLineHeight}, kRow)->gameObject();
  auto* info = line->AddComponent<ResourcesInfo>();
  info->typeName = ui::MakeText(line, "TypeName", {16, 0, 200, kLineHeight}, "", 24, colors->whiteText, engine::TextAnchor::MiddleLeft);
  info->containsAmount = ui::MakeText(line, "Contains", {220, 0, 150, kLineHeight}, "", 24, colors->whiteText, engine::TextAnchor::MiddleLeft);
  info->currentProduct = ui::MakeText(line, "Product", {380, 0, 130, kLineHeight}, "", 24, colors->blueText, engine::TextAnchor::MiddleLeft);
  info->profit = ui::MakeText(line, "Profit", {520, 0, 130, kLineHeight}, "", 24, colors->textGreen, engine::TextAnchor::MiddleLeft);
  w->resourceInfo = line;

  w->space = ui::MakeObject(templates, "Space", {0, 0, kWidth, 40});

  w->ageMissionPrefab = ui::MakePanel(templates, "AgeMissionUI", {0, 0, kWidth, kMissionHeight}, kRow)->gameObject();

  gWindow = w;
  o->SetActive(false);
  return w;
}
