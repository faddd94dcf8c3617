// The military's objects in the game scene: the managers, the war window with its button on the status bar,
// and the battle window.
#include "military/military_scene.h"

#include "core/ad_entry.h"
#include "core/helpers.h"
#include "engine/ui_build.h"
#include "military/battle_manager.h"
#include "military/battle_result.h"
#include "military/battle_window.h"
#include "military/conquest_sail_scene.h"
#include "military/enemytroop_manager.h"
#include "military/tactics_mgr.h"
#include "military/troop_manager.h"
#include "military/troop_panel.h"
#include "military/troop_windows.h"
#include "military/war_window.h"
#include "progression/general_window.h"
#include "shell/info_panel.h"
#include "shell/massage_window.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// Backgrounds and buttons of the windows below take these colours; coloured text mostly comes from
// ColorMgr instead. kRow backs both the offer rows and the troop cards, so a change to it shows in
// both windows.
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kButton = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kGo = Color::FromBytes(0xC2, 0x4E, 0x3E);
const Color kBattleBack = Color::FromBytes(0x1E, 0x23, 0x2B);

// Makes a text that stays on one line: wrapping is switched off so that a long value cannot break
// into a second line and leave its row or caption. The returned pointer is what the builders store
// in a component's field when the text changes later; fixed captions drop it.
engine::Text* Label(engine::SceneObject* p, const std::string& name, const engine::Rect& r, const std::string& text = "",
                    int size = 22, Color c = Color::white(), engine::TextAnchor a = engine::TextAnchor::MiddleLeft) {
  engine::Text* t = ui::MakeText(p, name, r, text, size, c, a);
  t->wrap = false;
  return t;
}

// ---- the war window ----

AtWarWindow* MakeWarWindow(engine::SceneObject* canvas, engine::Button* warButton) {
  // The colours are read through this pointer without a null check, so ColorMgr has to exist
  // before the builders run.
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* self = ui::MakeObject(canvas, "AtWarWindow", {0, 0, 720, 1280});
  ui::Fill(self);
  auto* w = self->AddComponent<AtWarWindow>();
  engine::SceneObject* panel = ui::MakePanel(self, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  // The margins replace the empty rect given above. With 10 on either side, a window 720 wide
  // gives a panel 700 wide, and the list's own margins of 10 bring it to 680, the width of a row.
  ui::Fill(panel, 10, kWindowTop, 10, 60);
  ui::MakeText(panel, "Title", {20, 10, 400, 60}, "战争", 36, colors->goldText, engine::TextAnchor::MiddleLeft);
  w->exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  const char* heads[] = {"情报", "难度", "敌军战力", "奖励", "剩余时间"};
  const float headX[] = {10, 190, 270, 390, 500};
  // headX is in row coordinates and the added 10 is the list's inset in the panel: the first head
  // lands at 20, just where a name at 10 inside a row falls. The bound 5 must match the length of
  // both arrays.
  for (int i = 0; i < 5; ++i) Label(panel, std::string("Head") + std::to_string(i), {headX[i] + 10, 76, 120, 34}, heads[i], 20, colors->grayText);
  // The offers scroll inside their view, which ends above the chat bar.
  engine::SceneObject* view = ui::MakePanel(panel, "List", {10, 114, 680, 0}, Color::clear())->gameObject();
  ui::Fill(view, 10, 114, 10, 20);
  // Rows belong under this inner object, which ListScroll moves as its content while the view
  // around it stays in place.
  w->root = ui::MakeObject(view, "Root", {0, 0, 680, 860});
  view->AddComponent<ListScroll>()->content = w->root;
  // The notice takes the list's place at the same top edge, 114, and starts hidden. Its countdown
  // text is a child, so it appears and disappears with the notice.
  w->notEnoughTroop = ui::MakeObject(panel, "NoMission", {10, 114, 680, 200});
  ui::MakeText(w->notEnoughTroop, "Text", {0, 20, 680, 60}, "暂时没有发现敌人的踪迹", 28, colors->grayText);
  w->timeLeft = ui::MakeText(w->notEnoughTroop, "TimeLeft", {0, 90, 680, 50}, "", 24, colors->blueText);
  w->notEnoughTroop->SetActive(false);
  // May be null: the caller has no button to pass when the scene has no status bar.
  w->warButton = warButton;

  // The row template: a hidden child of the window, copied by the pool.
  engine::SceneObject* rowObject = ui::MakePanel(self, "WarMissionUI", {0, 0, 680, 90}, kRow)->gameObject();
  // The template hangs on the window and not on the list's root, so it is never one of the listed
  // rows.
  rowObject->SetActive(false);
  auto* row = rowObject->AddComponent<WarMissionUI>();
  row->missionName = Label(rowObject, "Name", {10, 0, 180, 90}, "", 24);
  row->diffcult = Label(rowObject, "Difficulty", {200, 0, 70, 90}, "", 22, colors->textOrange);
  row->battleForce = Label(rowObject, "Force", {280, 0, 110, 90}, "", 22, colors->textRed);
  // Both reward icons use the same rect, so a row has room for one of them at a time. They end at
  // 396 + 28 = 424, just before the amount at 430.
  row->coin = ui::MakePanel(rowObject, "Coin", {396, 31, 28, 28}, colors->goldText, "icon/coin")->gameObject();
  row->legacy = ui::MakePanel(rowObject, "Legacy", {396, 31, 28, 28}, Color::FromBytes(0xB3, 0x8C, 0xFF), "icon/legacy")->gameObject();
  row->amount = Label(rowObject, "Amount", {430, 0, 90, 90}, "", 22, colors->goldText);
  row->timeLeft = Label(rowObject, "TimeLeft", {520, 0, 80, 90}, "", 20, colors->blueText);
  row->btn = ui::MakeButton(rowObject, "Go", {600, 15, 74, 60}, "出征", kGo, 24);
  w->rowTemplate = rowObject;
  self->SetActive(false);
  return w;
}

// ---- the battle window ----

template <class Panel>
Panel* MakeSide(engine::SceneObject* parent, const std::string& name, const engine::Rect& r, const std::string& title) {
  // Works for a component type that has the force, amount, tactic and dice fields set below. The
  // enemy's and the player's bars thus share one layout while keeping their own classes.
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = ui::MakePanel(parent, name, r, Color(0, 0, 0, 0.35f))->gameObject();
  auto* p = o->AddComponent<Panel>();
  Label(o, "Title", {12, 6, 120, 40}, title, 28, colors->goldText);
  Label(o, "ForceCaption", {140, 6, 60, 40}, "战力", 20, colors->grayText);
  p->battleForeceAmoun = Label(o, "BattleForce", {200, 6, 140, 40}, "", 24);
  Label(o, "AmountCaption", {350, 6, 60, 40}, "兵力", 20, colors->grayText);
  p->troopAmount = Label(o, "TroopAmount", {410, 6, 140, 40}, "", 24);
  Label(o, "TacticCaption", {140, 52, 60, 40}, "战术", 20, colors->grayText);
  p->formationImage = ui::MakePanel(o, "TacticImage", {200, 58, 28, 28}, colors->blueText);
  p->formationText = Label(o, "Tactic", {236, 52, 200, 40}, "", 22, colors->blueText);
  // The caption and the luck number are children of the dice box, so switching diceGo on or off is
  // enough to show or hide the whole group. It starts hidden.
  p->diceGo = ui::MakePanel(o, "Dice", {600, 14, 96, 72}, Color(1, 1, 1, 0.12f))->gameObject();
  Label(p->diceGo, "Caption", {6, 0, 40, 72}, "骰子", 18, colors->grayText);
  p->currentLuck = Label(p->diceGo, "Luck", {50, 0, 40, 72}, "", 34, colors->textGreen, engine::TextAnchor::MiddleCenter);
  p->diceGo->SetActive(false);
  return p;
}

// Builds one side of the battlefield: the area with its root for cards, plus a card template and a
// damage text template of its own. The caller supplies damagePos, an anchor outside the area,
// because the hit numbers belong to the bar between the two sides.
TroopRootsUI* MakeCardArea(engine::SceneObject* window, const std::string& name, const engine::Rect& r, bool isPlayer,
                           engine::SceneObject* damagePos) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* area = ui::MakeObject(window, name, r);
  auto* side = area->AddComponent<TroopRootsUI>();
  side->isPlayer = isPlayer;
  // The rect is relative to the area, hence 0, 0 with the area's full size rather than r itself.
  side->root = ui::MakeObject(area, "Root", {0, 0, r.w, r.h});
  side->damagePos = damagePos;

  engine::SceneObject* card = ui::MakePanel(window, isPlayer ? "PlayerCrad" : "EnemyCrad", {0, 0, 84, 60}, kRow)->gameObject();
  auto* view = card->AddComponent<TroopCrad>();
  // The card's own background image doubles as the troop picture, so the picture fills the card
  // and the name, amount and hit point bar lie on it.
  view->troopImage = card->GetComponent<engine::Image>();
  view->troopName = ui::MakeText(card, "Name", {2, 0, 80, 26}, "", 16, Color::white());
  view->troopAmount = ui::MakeText(card, "Amount", {2, 24, 80, 22}, "", 16, colors->goldText);
  // The dark back has the same rect as the bar and is made before it, so it lies beneath and shows
  // where the bar does not cover it.
  ui::MakePanel(card, "HpBack", {4, 48, 76, 8}, Color(0, 0, 0, 0.5f));
  view->hp = ui::MakePanel(card, "Hp", {4, 48, 76, 8}, colors->textGreen);
  card->SetActive(false);
  side->crad = card;

  engine::SceneObject* text = ui::MakeObject(window, isPlayer ? "PlayerDamageText" : "EnemyDamageText", {0, 0, 300, 56});
  auto* dt = text->AddComponent<DamageText>();
  // The number is right-aligned and ends at 180, the addition is left-aligned and starts at 184.
  // The two therefore stay 4 apart however long either text is.
  dt->text = ui::MakeText(text, "Text", {0, 0, 180, 56}, "", 34, colors->textRed, engine::TextAnchor::MiddleRight);
  dt->fixText = ui::MakeText(text, "Fix", {184, 0, 116, 56}, "", 22, colors->textOrange, engine::TextAnchor::MiddleLeft);
  text->SetActive(false);
  side->damageText = text;
  return side;
}

// Makes a hidden overlay of 84 by 60, the size of a troop card, so it can cover exactly one. The
// colours passed in are translucent, which keeps the card visible below.
engine::SceneObject* MakeFx(engine::SceneObject* window, const std::string& name, Color c) {
  engine::Image* img = ui::MakePanel(window, name, {0, 0, 84, 60}, c);
  // Without this the overlay would catch the pointer in place of what lies under it.
  img->raycastTarget = false;
  img->gameObject()->AddComponent<UnitAttackFx>();
  img->gameObject()->SetActive(false);
  return img->gameObject();
}

// Builds the panel shown after a battle: the losses on top and, below them, two alternative halves
// for a win and a defeat. This function creates and wires the parts, while the choice between the
// halves is left to BattleResult.
BattleResult* MakeResultPanel(engine::SceneObject* window, BattleWindow* battleWindow) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = ui::MakePanel(window, "BattleResult", {60, 300, 600, 680}, kPanel)->gameObject();
  auto* r = o->AddComponent<BattleResult>();
  r->window = battleWindow;
  r->result = ui::MakeText(o, "Result", {0, 16, 600, 70}, "", 44, colors->goldText);
  Label(o, "LostCaption", {30, 96, 300, 40}, "本次战斗损失", 24, colors->grayText);
  // The root is 540 wide and a loss row 262, so two rows fit side by side: 2 x 262 = 524.
  r->root = ui::MakeObject(o, "LostRoot", {30, 140, 540, 300});
  engine::SceneObject* rowObject = ui::MakeObject(o, "WarLostUI", {0, 0, 262, 32});
  auto* row = rowObject->AddComponent<WarLostUI>();
  row->icon = ui::MakePanel(rowObject, "Icon", {0, 4, 24, 24}, colors->blueText);
  row->troopName = Label(rowObject, "Name", {30, 0, 140, 32}, "", 20);
  row->amount = Label(rowObject, "Amount", {170, 0, 90, 32}, "", 20, colors->textRed);
  rowObject->SetActive(false);
  r->rowTemplate = rowObject;

  r->winSelection = ui::MakeObject(o, "WinSelection", {0, 450, 600, 220});
  Label(r->winSelection, "RewardCaption", {30, 0, 120, 50}, "战斗奖励", 24, colors->grayText);
  r->icons.push_back(ui::MakePanel(r->winSelection, "RewardIcon", {160, 11, 28, 28}, colors->goldText));
  r->normalReward = Label(r->winSelection, "NormalReward", {196, 0, 200, 50}, "", 28, colors->goldText);
  r->normalButton = ui::MakeButton(r->winSelection, "Normal", {30, 70, 250, 80}, "领取奖励", kButton, 28);
  r->adsButton = ui::MakeButton(r->winSelection, "Ads", {320, 70, 250, 80}, "双倍领取", kGo, 28);
  // A child of the button placed at y 80, the button's own height, so the text sits directly under
  // it and is hidden together with it.
  r->adsReward = Label(r->adsButton->gameObject(), "AdsReward", {0, 80, 250, 40}, "", 22, colors->goldText,
                       engine::TextAnchor::MiddleCenter);
  r->adsButtons.push_back(r->adsButton->gameObject());

  // Same rect as the win half, so the two must not be visible together.
  r->loseSelection = ui::MakeObject(o, "LoseSelection", {0, 450, 600, 220});
  Label(r->loseSelection, "RecoverCaption", {30, 0, 300, 50}, "收拢逃散的士兵", 24, colors->grayText);
  r->recoverButton = ui::MakeButton(r->loseSelection, "Recover", {30, 70, 250, 80}, "收拢残部", kButton, 28);
  r->recoverRateText = Label(r->recoverButton->gameObject(), "Rate", {0, 80, 250, 40}, "", 22, colors->textGreen,
                             engine::TextAnchor::MiddleCenter);
  r->adsRecoverButton = ui::MakeButton(r->loseSelection, "AdsRecover", {320, 70, 250, 80}, "加倍收拢", kGo, 28);
  r->adsrecoverRateText = Label(r->adsRecoverButton->gameObject(), "Rate", {0, 80, 250, 40}, "", 22, colors->textGreen,
                                engine::TextAnchor::MiddleCenter);
  r->adsButtons.push_back(r->adsRecoverButton->gameObject());
  // Runs after both ad buttons are in the list, the double reward and the larger recovery; a
  // button added later would get no checker.
  for (engine::SceneObject* ad : r->adsButtons) ad->AddComponent<AdsButtonChecker>();
  // Passing r as the owner ties the handlers to the panel, so they can be removed by owner. They
  // capture the bare pointer and must not outlive it.
  r->normalButton->onClick.Subscribe([r] { r->Normal(); }, r);
  r->adsButton->onClick.Subscribe([r] { r->Ads(); }, r);
  r->recoverButton->onClick.Subscribe([r] { r->OnRevover(); }, r);
  r->adsRecoverButton->onClick.Subscribe([r] { r->OnAdsRevover(); }, r);
  o->SetActive(false);
  return r;
}

// Builds the battle window and links it to the manager in both directions: the manager gets the
// view and the result panel, and the start button calls back into the manager. The manager must
// therefore exist already.
BattleWindow* MakeBattleWindow(engine::SceneObject* canvas, BattleManager* manager) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* self = ui::MakeObject(canvas, "BattleWindow", {0, 0, 720, 1280});
  ui::Fill(self);
  auto* w = self->AddComponent<BattleWindow>();
  w->gameObjectActive = true;
  // The visible parts hang on this inner panel and not on self, which carries the components. The
  // effects and the result panel receive the same inner object as their battle window.
  engine::SceneObject* window = ui::MakePanel(self, "Window", {0, 0, 0, 0}, kBattleBack)->gameObject();
  ui::Fill(window);
  w->window = window;

  // The five bands fill the height of 1280 with gaps of 4: enemy bar 0 to 100, enemy cards 104 to
  // 552, middle 556 to 724, player cards 728 to 1176, player bar 1180 to 1280. Changing one height
  // means moving the bands after it.
  w->enemyBattleInfo = MakeSide<EnemyBattleInfo>(window, "EnemyInfo", {0, 0, 720, 100}, "敌军");
  w->playerBattleInfo = MakeSide<PlayerBattleInfo>(window, "PlayerInfo", {0, 1180, 720, 100}, "我军");
  engine::SceneObject* middle = ui::MakePanel(window, "Middle", {0, 556, 720, 168}, Color(1, 1, 1, 0.05f))->gameObject();
  w->turnText = ui::MakeText(middle, "Turn", {0, 4, 720, 44}, "", 26, colors->goldText);
  // Anchors for the damage numbers, relative to the middle bar: the enemy's upper left, the
  // player's lower right. Both reach into the start button's rect, which is free once the button
  // has hidden itself.
  engine::SceneObject* enemyHit = ui::MakeObject(middle, "EnemyDamage", {20, 50, 300, 56});
  engine::SceneObject* playerHit = ui::MakeObject(middle, "PlayerDamage", {400, 110, 300, 56});
  w->startBtn = ui::MakeButton(middle, "Start", {250, 60, 220, 80}, "开始战斗", kGo, 30);

  // The field without a side in its name holds the enemy's cards; the false argument marks them as
  // such.
  w->troopRootsUI = MakeCardArea(window, "EnemyCards", {4, 104, 712, 448}, false, enemyHit);
  w->playerTroopRootsUI = MakeCardArea(window, "PlayerCards", {4, 728, 712, 448}, true, playerHit);
  manager->view = w;

  // The effects are made after the card areas, so they lie over the cards.
  auto* fx = self->AddComponent<BattleSysManager>();
  fx->battleWindow = window;
  fx->cradAttackFx = MakeFx(window, "AttackFx", Color(0.4f, 0.8f, 1, 0.35f));
  fx->cradAttackFxEnemy = MakeFx(window, "AttackFxEnemy", Color(1, 0.5f, 0.3f, 0.35f));
  fx->cradDefenceFx = MakeFx(window, "DefenceFx", Color(1, 1, 1, 0.3f));

  // Made last inside the window, so the result lies above the cards and the effects.
  manager->battleResultUI = MakeResultPanel(window, w);
  manager->battleResultUI->battlePanel = window;
  w->startBtn->onClick.Subscribe(
      [w, manager] {
        // Hidden before the war begins, so a second press cannot call BeginWar again.
        w->startBtn->gameObject()->SetActive(false);
        manager->BeginWar();
      },
      w);
  self->SetActive(false);
  return w;
}

}  // namespace

// Creates the managers first, since the windows built afterwards store pointers to them, and then
// joins the two ends: an accepted offer raised by TroopPanel leads to the battle's preparation,
// and the start button there leads to BeginWar.
void BuildMilitaryObjects(engine::Scene& s) {
  s.CreateObject("TroopManager")->AddComponent<TroopManager>();
  s.CreateObject("TroopAssetMgr")->AddComponent<TroopAssetMgr>();
  auto* tactics = s.CreateObject("TacticsMgr")->AddComponent<TacticsMgr>();
  // The generals' detail names its general's tactics from the army's tactic assets.
  if (GeneralDetial* detail = GeneralDetial::I)
    detail->tactics = [all = &tactics->allDic](const std::string& id) -> std::optional<GeneralDetial::TacticText> {
      // The lookup goes through a pointer to the manager's dictionary, not a copy, so it sees
      // entries added later but needs TacticsMgr to stay alive. An unknown id gives no text at
      // all. For a tactic whose one modifier is nearAttack 0.1, GetDes supplies "近战攻击10%" and a
      // line break.
      const TacticsAsset* t = all->find(id);
      if (t == nullptr) return std::nullopt;
      return GeneralDetial::TacticText{t->tname, t->GetDes(), t->id};
    };
  auto* offers = s.CreateObject("EnemytroopManager")->AddComponent<EnemytroopManager>();
  auto* panel = s.CreateObject("TroopPanel")->AddComponent<TroopPanel>();
  auto* battle = s.CreateObject("BattleManager")->AddComponent<BattleManager>();
  auto* windows = s.CreateObject("BattleWindowMgr")->AddComponent<BattleWindowMgr>();

  // The war window's button sits on the status bar, beside the city's own.
  engine::SceneObject* bar = s.Find("StatusBar");
  // Stays null when the scene has no status bar; the war window is then built without a button,
  // and the battle force figure below is skipped as well.
  engine::Button* warButton = nullptr;
  if (bar != nullptr) warButton = ui::MakeButton(bar, "War", {420, 146, 94, 28}, "战争", kGo, 18);
  // The bar shows the army's battle force.
  if (InfoPanel* figures = bar != nullptr ? bar->GetComponent<InfoPanel>() : nullptr)
    figures->battleForce = &TroopManager::ArmyBattleForce;

  engine::SceneObject* warCanvas = s.CreateObject("MilitaryCanvas");
  // A lower order than the battle canvas at 60, so a battle covers the war window and the other
  // windows on this canvas.
  warCanvas->AddComponent<engine::Canvas>()->sortingOrder = 50;
  // Has to be set before the conquest and sailing objects are built, because they are attached
  // through this window's list.
  offers->warWindow = MakeWarWindow(warCanvas, warButton);
  BuildTroopWindows(warCanvas, bar);
  // Two steps up from the rows' root: first the scrolled view, then the panel. Another object put
  // between them in MakeWarWindow would make this pass the wrong parent.
  BuildConquestAndSailing(s, offers->warWindow->root->parent()->parent());  // the panel, above its list

  engine::SceneObject* battleCanvas = s.CreateObject("BattleCanvas");
  battleCanvas->AddComponent<engine::Canvas>()->sortingOrder = 60;
  windows->battleWindow = MakeBattleWindow(battleCanvas, battle);

  // An accepted offer opens the battle's preparation; an empty army is told so.
  panel->OnMissionSelect.Subscribe([windows] { windows->Preparation(); }, windows);
  // Needs no captured state, as the message window is reached through a static call; the panel is
  // named as owner only to tie the handler to it.
  panel->OnTroopNotEnough.Subscribe([] { MassageWindow::Post("没有可以出征的军队，请先训练士兵"); }, panel);
}
