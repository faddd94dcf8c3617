// The tutorial's and the first-run teaching's objects in the game scene, with their texts.
#include "progression/guide_scene.h"

#include "city/building_list.h"
#include "core/helpers.h"
#include "engine/audio.h"
#include "engine/ui_build.h"
#include "progression/guide_manager.h"
#include "progression/guide_ui.h"
#include "progression/teach.h"
#include "progression/teach_system.h"
#include "progression/tips_control.h"

namespace ui = engine::ui;

namespace {

const Color kBox = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kGo = Color::FromBytes(0x3F, 0x9B, 0x4A);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
// The fourth byte is the opacity: 0x70 is 112 of 255, about 44 %, so the thing to be clicked stays
// visible under the target.
const Color kTarget = Color::FromBytes(0xF9, 0xCA, 0x24, 0x70);

/// The click-through's lines, text_01 … text_013 (the third and the fifth are not spoken).
const std::vector<std::string> kTeachLines = {
    "欢迎来到文明！先点一下闪光的空地，我们在这里安顿族人。",
    "选择“帐篷”。帐篷让族人有处安身，提供劳动力。",
    "",
    "族人需要食物：再建一座“采集营地”。",
    "",
    "有了食物，还要木材：在树林旁建一座“伐木场”。",
    "伐木场建好了！现在点一下有石头的空地。",
    "选择“采石场”，开采石头。",
    "石头有了。再点一块空地，把石头和木材做成工具。",
    "选择“石器坊”，它用石头和木材制作石器。",
    "做得好！最后点一块空地，建立我们的第一支队伍。",
    "选择“投石营”，它提供控制力并训练投石兵。",
    "文明的根基已经奠定！跟随左侧的新手引导继续发展吧。",
};

const std::vector<std::string> kTips = {
    "升级建筑可以大幅提高产量",
    "市场价格会起伏，高价时出售更划算",
    "建筑需要劳动力才能运转，记得多建帐篷",
    "长老会产出科技点，用来研究新科技",
    "在领主大厅完成时代任务，进入新的时代",
    "控制力不足时稳定度会下降",
    "战争胜利可以获得丰厚的奖励",
    "相邻的建筑会互相加成",
    "每日任务每天都会刷新，别忘了领取奖励",
    "资源不足时，建筑会停止生产",
};

engine::Text* Line(engine::SceneObject* parent, const std::string& name, const engine::Rect& r, const std::string& text,
                   int size, Color color = Color::white()) {
  return ui::MakeText(parent, name, r, text, size, color, engine::TextAnchor::MiddleLeft);
}

/// The first-run panel: a welcome, then a choice between the click-through and playing alone.
void MakeTeachPanel(engine::SceneObject* canvas, Teach* teach, TeachGo* go) {
  // The dark sheet fills the 720 by 1280 layout. The box is centred on it: 60 + 600 + 60 across
  // and 400 + 440 + 440 down.
  engine::SceneObject* panel = ui::MakePanel(canvas, "TeachPanel", {0, 0, 720, 1280}, Color(0, 0, 0, 0.6f))->gameObject();
  engine::SceneObject* box = ui::MakePanel(panel, "Box", {60, 400, 600, 440}, kBox)->gameObject();
  ui::MakeText(box, "Title", {0, 20, 600, 60}, "欢迎来到文明", 36, ColorMgr::Instance()->goldText);
  engine::Text* body = Line(box, "Content", {40, 100, 520, 200},
                            "你是一个原始部落的首领。建造建筑、生产资源、研究科技、赢得战争，"
                            "带领族人走向新的时代。第一次来？跟随指引建起你的第一批建筑吧。",
                            24);
  body->wrap = true;
  // The two buttons sit evenly in the 600 wide box: 60 to 280 and 320 to 540, with 40 between them
  // and 60 at each side.
  engine::Button* follow = ui::MakeButton(box, "Follow", {60, 330, 220, 70}, "跟随指引", kGo, 26);
  engine::Button* alone = ui::MakeButton(box, "Skip", {320, 330, 220, 70}, "自己探索", kGrey, 26);
  // Both choices go through teach->Done(); this one then also starts the click-through. The order
  // is fixed here: the welcome is finished before the run begins.
  follow->onClick.Subscribe([teach, go] {
    teach->Done();
    go->StartRun();
  }, teach);
  alone->onClick.Subscribe([teach] { teach->Done(); }, teach);
  // The panel is built hidden and handed to teach through teachPanel.
  panel->SetActive(false);
  teach->teachPanel = panel;
}

/// The click-through: its line at the bottom, the finger and the click target, and its build panel.
TeachGo* MakeTeachGo(engine::SceneObject* canvas) {
  engine::SceneObject* root = ui::MakeObject(canvas, "TeachGo", {0, 0, 720, 1280});
  auto* go = root->AddComponent<TeachGo>();
  go->root = root;
  go->audioSource = root->AddComponent<engine::audio::AudioSource>();
  // Inside the 680 wide strip the text takes 20 to 580 and the close button 590 to 670, so a long
  // line wraps before it reaches the button.
  engine::SceneObject* say = ui::MakePanel(root, "Say", {20, 960, 680, 120}, kBox)->gameObject();
  go->text = Line(say, "Text", {20, 10, 560, 100}, "", 24);
  go->text->wrap = true;
  engine::Button* close = ui::MakeButton(say, "Close", {590, 36, 80, 48}, "结束", kGrey, 20);
  // Closing only deactivates the root, which hides the line, the finger, the target and the build
  // panel together, as they are all its children.
  close->onClick.Subscribe([root] { root->SetActive(false); }, go);
  // The empty third and fifth entries hold their places: without them the fourth line would move
  // from index 3 to index 2, and the later ones would shift as well.
  go->texts = kTeachLines;

  go->button = ui::MakeButton(root, "Target", {0, 0, 96, 96}, "", kTarget, 20);
  // With the pivot in the middle, a position given to the target means its centre, and the 96 by
  // 96 square reaches 48 to each side of it.
  if (auto* rect = go->button->gameObject()->GetComponent<engine::RectTransform>()) rect->pivot = {0.5f, 0.5f};
  go->button->gameObject()->SetActive(false);
  go->fingerGo = ui::MakeText(root, "Finger", {0, 0, 96, 32}, "点这里", 22, ColorMgr::Instance()->goldText)->gameObject();
  go->fingerGo->SetActive(false);

  go->buildingPanel = ui::MakePanel(root, "BuildingPanel", {20, 1090, 680, 90}, kBox)->gameObject();
  // The buttons made here share one rectangle, centred in the 680 wide panel (180 + 320 + 180).
  // They cover each other completely, so they start hidden and only one should be active at a
  // time. The id is also the visible label: "帐篷" gives "建造帐篷".
  auto build = [&](const char* name, const std::string& id) {
    engine::Button* b = ui::MakeButton(go->buildingPanel, name, {180, 10, 320, 70}, "建造" + id, kGo, 26);
    b->gameObject()->SetActive(false);
    return b;
  };
  // The ids have to be set before the buttons are made, because build() puts them into the labels.
  go->campID = "帐篷";
  go->gatherID = "采集营地";
  go->woodID = "伐木场";
  go->stoneID = "采石场";
  go->spearID = "石器坊";
  go->spearManID = "投石营";
  go->campButton = build("Camp", go->campID);
  go->gatherButton = build("Gather", go->gatherID);
  go->woodButton = build("Wood", go->woodID);
  go->stoneButton = build("Stone", go->stoneID);
  go->spearButton = build("Spear", go->spearID);
  go->spearManButton = build("SpearMan", go->spearManID);
  go->buildingPanel->SetActive(false);
  // Wire is called only once the texts, ids, buttons and panels above are in place. The root is
  // hidden after that, so the click-through stays out of sight until it is started.
  go->Wire();
  root->SetActive(false);
  return go;
}

}  // namespace

void BuildGuideObjects(engine::Scene& s) {
  engine::SceneObject* canvas = s.Find("Canvas");
  auto* guide = s.CreateObject("GuideManager")->AddComponent<GuideManager>();
  // Without a canvas the manager still exists and its ui stays null. GuideManager tests ui before
  // each use, so steps can still be loaded, checked and advanced without a panel.
  if (canvas != nullptr) guide->ui = MakeGuidePanel(canvas);

  // The teaching sits over the windows, under the loading screen.
  engine::Canvas* teachCanvas = ui::MakeCanvas("TeachCanvas", 60);
  auto* teach = s.CreateObject("Teach")->AddComponent<Teach>();
  // The click-through is made before the welcome panel, because the handler of the follow button
  // captures go.
  TeachGo* go = MakeTeachGo(teachCanvas->gameObject());
  MakeTeachPanel(teachCanvas->gameObject(), teach, go);

  // The list-driven runner waits for the camp, then the gathering camp; no button of this scene starts it.
  auto* system = s.CreateObject("TeachSystem")->AddComponent<TeachSystem>();
  system->buildingTypes = {BuildingType::Camp, BuildingType::GatherCamp};

  auto* tips = s.CreateObject("TipsControl")->AddComponent<TipsControl>();
  tips->alltips = kTips;
  tips->delay = 120;
}
