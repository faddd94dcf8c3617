// The ad reward windows and the ad objects of the game scene.
#include "services/ad_reward_windows.h"

#include "core/format_ex.h"
#include "engine/ui_build.h"
#include "progression/official_cmd.h"
#include "services/ads_button.h"
#include "services/ads_manager.h"
#include "services/offline_reward_window.h"
#include "services/reward_cmd.h"
#include "shell/coin_fx.h"
#include "shell/sound_manager.h"
#include "shell/warning_window.h"

namespace ui = engine::ui;

namespace {
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kButton = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kGo = Color::FromBytes(0xC2, 0x4E, 0x3E);
const Color kGold = Color::FromBytes(0xF2, 0xD4, 0x8A);
// One figure serves the entry's label, the payment and the thank-you message, so what the player
// reads and what is paid stay the same.
constexpr int kPrestige = 50;
}  // namespace

// Opens the window through OnShow, whose subscriber from BuildAdsObjects activates the panel. The
// collect button is made live again here because the last successful OnClick left it disabled.
void RewardWindow::ShowRewardWindow() {
  OnShow.Invoke();
  if (clickButton != nullptr) clickButton->interactable = true;
  // The sum is worked out once per showing and kept. OnClick pays this stored value, so the player
  // gets the figure on screen even if CoinRewardAmount would give another one by then.
  coinAmount = CoinRewardAmount();
  if (amount != nullptr) amount->text = FormatEx::Format(coinAmount);
  if (window != nullptr) window->SetAsLastSibling();
}

// The button's interactable flag doubles as the "already paid" mark, which is why it is tested
// here as well as by the button itself.
void RewardWindow::OnClick() {
  if (clickButton != nullptr && !clickButton->interactable) return;
  // A refused payment leaves before the button is disabled and before OnClose, so the window stays
  // open and the player can press again.
  if (!servicescmd::CollectCoinReward(coinAmount).ok) return;
  if (clickButton != nullptr) clickButton->interactable = false;
  OnClose.Invoke();
  if (clickButton != nullptr) CoinFX::OnShow(clickButton->gameObject());
}

// CanReward is tested inside the action, after the ad and after the use was counted, and not when
// the button is pressed. The lambda captures nothing, so it does not depend on this component
// still existing when the ad ends.
void NormalAdsButton::OnClick() {
  AdsButton::OnAdsReady([] { if (AdsButton::CanReward()) RewardWindow::Instance()->ShowRewardWindow(); }, true);
}

void NormalAdsButton::MarketButton() {
  AdsButton::OnAdsReady([] { servicescmd::TradeOrdersFromAd(); }, true);
}

// The type is compared at the click and not at the subscription, so it may be set at any time
// before the first press.
void AdsContentUI::Start() {
  if (adsButton != nullptr) adsButton->onClick.Subscribe([this] {
    if (type == "金币") CoinAds();
    else if (type == "威望") PrestigeAds();
  }, this);
  Refresh();
}

void AdsContentUI::OnEnable() { Refresh(); }

// BuildAdsObjects sets type and adsContent only after AddComponent, so a call that comes earlier
// finds no text and leaves. The coin figure is computed afresh here and again in ShowRewardWindow,
// so the label is an estimate and the window's figure is the one paid.
void AdsContentUI::Refresh() {
  if (adsContent == nullptr) return;
  if (type == "金币") adsContent->text = "额外金币" + FormatEx::Format(CoinRewardAmount());
  else if (type == "威望") adsContent->text = "额外威望" + std::to_string(kPrestige);
}

void AdsContentUI::CoinAds() {
  AdsButton::OnAdsReady([] { if (AdsButton::CanReward()) RewardWindow::Instance()->ShowRewardWindow(); }, true);
}

void AdsContentUI::PrestigeAds() {
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayerLegecyClick();
  AdsButton::OnAdsReady(
      [] {
        // The message follows only a payment that went through. Without a warning window the
        // prestige is still paid, just without a message.
        if (!progcmd::PrestigeFromAd(kPrestige).ok) return;
        if (WarningWindow* w = WarningWindow::Get()) w->Show("奖励", "额外威望" + std::to_string(kPrestige) + "!");
      },
      true);
}

// Builds everything hidden and wires it by hand. The order of creation matters on the shared
// canvas, since later children are drawn above earlier ones.
void BuildAdsObjects(engine::Scene& s, bool headless) {
  engine::SceneObject* canvasObject = s.CreateObject("AdsCanvas");
  canvasObject->AddComponent<engine::Canvas>()->sortingOrder = 90;
  auto* entry = s.CreateObject("AdsButton")->AddComponent<AdsButton>();
  auto* adapter = entry->gameObject()->AddComponent<MediationAdsMgr>();
  entry->gameObject()->AddComponent<AdsManager>();
  entry->waitMask = ui::MakePanel(canvasObject, "WaitMask", {0, 0, 720, 1280}, Color(0, 0, 0, 0.4f))->gameObject();
  entry->waitMask->SetActive(false);

  // The cap notice.
  auto* notice = canvasObject->AddComponent<NotEnoughAds>();
  notice->mask = ui::MakePanel(canvasObject, "NotEnoughAds", {160, 520, 400, 240}, kPanel)->gameObject();
  notice->amount = ui::MakeText(notice->mask, "Amount", {0, 20, 400, 140}, "", 28);
  engine::Button* ok = ui::MakeButton(notice->mask, "Close", {130, 160, 140, 60}, "确定", kButton, 24);
  ok->onClick.Subscribe([m = notice->mask] { m->SetActive(false); }, notice);
  notice->mask->SetActive(false);

  // The coin reward window.
  auto* reward = canvasObject->AddComponent<RewardWindow>();
  reward->window = ui::MakePanel(canvasObject, "RewardWindow", {160, 480, 400, 320}, kPanel)->gameObject();
  ui::MakeText(reward->window, "Title", {0, 10, 400, 60}, "奖励", 34, kGold);
  reward->amount = ui::MakeText(reward->window, "Amount", {0, 90, 400, 80}, "", 36, kGold);
  reward->clickButton = ui::MakeButton(reward->window, "Collect", {110, 210, 180, 80}, "领取", kGo, 28);
  reward->clickButton->onClick.Subscribe([reward] { reward->OnClick(); }, reward);
  // ShowRewardWindow and OnClick only raise events; these two subscriptions are what makes the
  // panel appear and go.
  reward->OnShow.Subscribe([w = reward->window] { w->SetActive(true); }, reward);
  reward->OnClose.Subscribe([w = reward->window] { w->SetActive(false); }, reward);
  reward->window->SetActive(false);

  // The ad panel: coins, prestige, trade orders.
  engine::SceneObject* panel = ui::MakePanel(canvasObject, "AdsPanel", {110, 400, 500, 480}, kPanel)->gameObject();
  ui::MakeText(panel, "Title", {0, 10, 500, 60}, "广告奖励", 34, kGold);
  auto* plain = panel->AddComponent<NormalAdsButton>();
  const char* types[] = {"金币", "威望"};
  for (int i = 0; i < 2; ++i) {
    // The rows lie at y 80 and 180, each 90 high, which leaves room for the trade order button at
    // 290. Their names are looked up again below.
    engine::SceneObject* row = ui::MakeObject(panel, i == 0 ? "CoinAds" : "PrestigeAds", {20, 80 + 100.0f * i, 460, 90});
    auto* content = row->AddComponent<AdsContentUI>();
    content->type = types[i];
    content->adsContent = ui::MakeText(row, "Content", {0, 0, 280, 90}, "", 24, Color::white(), engine::TextAnchor::MiddleLeft);
    content->adsButton = ui::MakeButton(row, "Watch", {290, 10, 170, 70}, "看广告", kGo, 24);
    // HideAllAds deactivates the object that carries the checker. On the row it takes the label
    // and the button away together; the trade order button below has no row and carries its own.
    row->AddComponent<AdsButtonChecker>();
  }
  engine::Button* orders = ui::MakeButton(panel, "MarketAds", {20, 290, 460, 70}, "看广告 获得三个订单", kGo, 24);
  orders->gameObject()->AddComponent<AdsButtonChecker>();
  orders->onClick.Subscribe([plain] { plain->MarketButton(); }, plain);
  engine::Button* close = ui::MakeButton(panel, "Close", {170, 390, 160, 70}, "关闭", kButton, 24);
  close->onClick.Subscribe([panel] { panel->SetActive(false); }, plain);
  // An ad started from the panel closes it: the ad, then its reward, take the screen, and no panel is left
  // over the next window.
  std::vector<engine::Button*> watches{orders};
  // These names must match the ones given to the rows above. A row that is not found is skipped,
  // and its button would then leave the panel open.
  for (const char* row : {"CoinAds", "PrestigeAds"})
    if (engine::SceneObject* o = panel->FindChild(row)) watches.push_back(o->GetComponent<AdsContentUI>()->adsButton);
  for (engine::Button* watch : watches) watch->onClick.Subscribe([panel] { panel->SetActive(false); }, plain);
  panel->SetActive(false);
  // Without a status bar no opening button is made, and the panel stays hidden unless something
  // else activates it.
  if (engine::SceneObject* bar = s.Find("StatusBar")) {
    engine::Button* open = ui::MakeButton(bar, "AdsPanel", {512, 236, 96, 40}, "广告", kButton, 20);
    open->onClick.Subscribe([panel] { panel->SetActive(!panel->activeSelf()); }, plain);
  }

  OfflineRewardWindow::Make(canvasObject);

  // The desktop's stand-in for an ad, made last so that it is drawn above every window of the canvas.
  if (!headless) {
    engine::SceneObject* play = ui::MakePanel(canvasObject, "AdPlaying", {0, 0, 720, 1280}, Color(0, 0, 0, 0.85f))->gameObject();
    ui::MakeText(play, "Caption", {0, 520, 720, 60}, "桌面版没有广告，稍候即可领取奖励", 26);
    adapter->desktopCountdown = ui::MakeText(play, "Countdown", {0, 600, 720, 80}, "", 40, kGold);
    play->SetActive(false);
    // The adapter gets its panel only here, so in a headless run desktopPanel and desktopCountdown
    // stay null.
    adapter->desktopPanel = play;
  }
}
