// The services' windows: layout and wiring of their buttons.
#include "services/services_ui.h"

#include "engine/ui_build.h"
#include "progression/charac_mgr.h"
#include "services/bug_reporter.h"
#include "services/content_box.h"
#include "services/fang_chen_mi.h"
#include "services/devtools/adm_manager.h"
#include "services/devtools/creater_window_t.h"
#include "services/group_reword.h"
#include "services/net_work_plyaer_mgr.h"
#include "services/rank_list_window.h"
#include "services/update_detial_window.h"

namespace ui = engine::ui;

namespace {

// Builds the services' windows in code. Each builder makes a tree of panels, texts and buttons,
// gives the window's component pointers to its parts, subscribes the button handlers and hides
// what must not show at the start. BuildServicesUi runs the builders over two canvases, one for
// the windows and one for the row of buttons that open them, and lastly lets Wire join the network
// client's events to the finished windows. Rectangles are x, y, width and height relative to the
// parent, with y growing downwards, in a layout of 720 by 1280.
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kDim = Color(0, 0, 0, 0.55f);
const Color kButton = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kTab = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kGold = Color::FromBytes(0xF2, 0xD4, 0x8A);
const Color kAlert = Color::FromBytes(0xC2, 0x4E, 0x3E);
const Color kGreen = Color::FromBytes(0x6A, 0xB0, 0x4C);

// Top and height add up to 1280, so the open box ends exactly at the bottom edge; change the two
// together.
constexpr float kBoxTop = 560;  ///< the open chat box's top edge
constexpr float kBoxHeight = 720;

// Gives the button back, so that it can be made, wired and stored in one expression. The owner
// goes with the subscription, which lets all handlers of one component be removed together through
// UnsubscribeOwner.
template <class F>
engine::Button* Wired(engine::Button* b, engine::Component* owner, F&& f) {
  b->onClick.Subscribe(std::forward<F>(f), owner);
  return b;
}

engine::Text* Label(engine::SceneObject* p, const std::string& name, const engine::Rect& r, const std::string& text,
                    int size = 24, Color c = Color::white(), engine::TextAnchor a = engine::TextAnchor::MiddleLeft) {
  return ui::MakeText(p, name, r, text, size, c, a);
}

// Builds the preview bar, the sliding box, the name entry and the server messages under one
// holder. The holder itself stays active; its parts are shown and hidden separately, so the
// preview can remain while the box is away.
ContentBox* BuildChat(engine::Scene& s, engine::SceneObject* canvas) {
  engine::SceneObject* holder = ui::MakeObject(canvas, "ContentBox", {0, 0, 720, 1280});
  auto* box = holder->AddComponent<ContentBox>();

  // The collapsed preview along the bottom edge: a press opens the box.
  engine::Button* preview = ui::MakeButton(holder, "LastContent", {0, 1224, 720, 56}, "", Color(0, 0, 0, 0.6f), 22);
  // The button's own label is empty and would lie over the caption and the line made next, which
  // take its place.
  if (engine::SceneObject* label = preview->gameObject()->FindChild("Text")) label->SetActive(false);
  Label(preview->gameObject(), "Caption", {12, 0, 70, 56}, "聊天", 22, kGold);
  box->lastContent = Label(preview->gameObject(), "Line", {84, 0, 560, 56}, "", 22);
  // Chat lines hold text typed by players, so markup in them is shown as plain characters.
  // Wrapping is off because the bar has room for a single line.
  box->lastContent->richText = false;
  box->lastContent->wrap = false;
  box->lastGo = preview->gameObject();
  Wired(preview, box, [box] { box->Open(); });
  // The connection indicator at the preview's right end (a tap flips it; it is only a sign).
  engine::Button* indicator = ui::MakeButton(preview->gameObject(), "ConnetButton", {652, 10, 56, 36}, "", kTab, 18);
  if (engine::SceneObject* label = indicator->gameObject()->FindChild("Text")) label->SetActive(false);
  auto* connet = indicator->gameObject()->AddComponent<ConnetButton>();
  connet->green = ui::MakePanel(indicator->gameObject(), "Green", {18, 8, 20, 20}, kGreen)->gameObject();
  connet->red = ui::MakePanel(indicator->gameObject(), "Red", {18, 8, 20, 20}, kAlert)->gameObject();
  connet->connetICon = Label(indicator->gameObject(), "Icon", {0, 0, 56, 36}, "", 16)->gameObject();
  // With green and the icon hidden, the indicator starts out red.
  connet->green->SetActive(false);
  connet->connetICon->SetActive(false);
  Wired(indicator, connet, [connet] { connet->OnClick(); });

  // The sliding box.
  engine::SceneObject* go = ui::MakePanel(holder, "ChatBox", {0, kBoxTop, 720, kBoxHeight}, kPanel)->gameObject();
  box->go = go;
  // The two places the box moves between: inp is where the panel was just built, and outp puts its
  // top at 1280, the lower edge of the layout, so that none of it is visible.
  box->inp = {0, kBoxTop};
  box->outp = {0, 1280};
  const char* tabs[] = {"全部", "成就", "聊天"};
  engine::Button* tabButtons[3];
  // The tabs start at 8, 108 and 208, each 94 wide. The last ends at 302, just short of the share
  // button at 312.
  for (int i = 0; i < 3; ++i)
    tabButtons[i] = ui::MakeButton(go, std::string("Tab") + std::to_string(i), {8.0f + 100.0f * static_cast<float>(i), 8, 94, 52},
                                   tabs[i], kTab, 24);
  Wired(tabButtons[0], box, [box] { box->ChangeNormal(); });
  Wired(tabButtons[1], box, [box] { box->ChangeAchive(); });
  Wired(tabButtons[2], box, [box] { box->ChangeChat(); });
  Wired(ui::MakeButton(go, "ShareAchievement", {312, 8, 128, 52}, "分享成就", kButton, 22), box,
        [box] { box->SendPlayerAhcivement(); });
  Wired(ui::MakeButton(go, "ShareInfo", {446, 8, 128, 52}, "分享信息", kButton, 22), box,
        [box] { box->SendPlayerCurrentAhcivement(); });
  Wired(ui::MakeButton(go, "Close", {600, 8, 112, 52}, "收起", kGrey, 24), box, [box] { box->Close(); });

  engine::SceneObject* view = ui::MakePanel(go, "Lines", {8, 68, 704, 560}, Color(0, 0, 0, 0.25f))->gameObject();
  box->scrollView = view->AddComponent<ListViewport>();
  box->scrollView->fromBottom = true;
  // The three containers share one rectangle, so only one may be active at a time, and the scroll
  // view's content must be that same one.
  box->root = ui::MakeObject(view, "All", {0, 0, 704, 560});
  box->achiveroot = ui::MakeObject(view, "Achievements", {0, 0, 704, 560});
  box->chatroot = ui::MakeObject(view, "Chat", {0, 0, 704, 560});
  box->text = Label(go, "Line", {0, 0, 704, 36}, "", ContentBox::kLineFontSize, Color::white(), engine::TextAnchor::UpperLeft);
  box->text->gameObject()->SetActive(false);

  box->input = ui::MakeInputField(go, "Input", {8, 640, 560, 64}, "说点什么（最多40字）");
  // The send button, like the name entry's confirm button, gets no handler here; the box receives
  // the pointers instead.
  box->send = ui::MakeButton(go, "Send", {576, 640, 136, 64}, "发送", kButton, 28);

  // The name entry.
  engine::SceneObject* nameBox = ui::MakeObject(holder, "SetName", {0, 0, 720, 1280});
  // The empty rectangle is only a placeholder, as Fill sizes the dimming to its parent. It is made
  // before the panel so that it lies behind it.
  ui::Fill(ui::MakePanel(nameBox, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* panel = ui::MakePanel(nameBox, "Panel", {110, 420, 500, 420}, kPanel)->gameObject();
  Label(panel, "Title", {0, 16, 500, 56}, "请输入你的名字", 32, kGold, engine::TextAnchor::MiddleCenter);
  box->nameInput = ui::MakeInputField(panel, "NameInput", {40, 96, 420, 64}, "3至6个字");
  // The gender is passed as a number: 1 from this button, 0 from the next.
  Wired(ui::MakeButton(panel, "Male", {40, 184, 200, 60}, "男", kTab, 26), box, [box] { box->ChooseGender(1); });
  Wired(ui::MakeButton(panel, "Female", {260, 184, 200, 60}, "女", kTab, 26), box, [box] { box->ChooseGender(0); });
  box->enterNameButton = ui::MakeButton(panel, "EnterName", {40, 300, 200, 72}, "确定", kButton, 28);
  // Cancelling only hides the entry; the name typed so far is not cleared here.
  Wired(ui::MakeButton(panel, "Cancel", {260, 300, 200, 72}, "取消", kGrey, 28), box,
        [nameBox] { nameBox->SetActive(false); });
  box->setNameBpx = nameBox;

  // Short server messages stack under the status bar.
  box->serverRoot = ui::MakeObject(holder, "ServerMessages", {60, 240, 600, 300});
  engine::Image* msg = ui::MakePanel(holder, "ServerMsgUI", {0, 0, 600, 64}, Color::FromBytes(0x1E, 0x27, 0x2E, 0xF0));
  // A message must not take presses meant for what lies beneath it.
  msg->raycastTarget = false;
  auto* msgUi = msg->gameObject()->AddComponent<ServerMsgUI>();
  msgUi->text = Label(msg->gameObject(), "Text", {16, 0, 568, 64}, "", 24, kGold, engine::TextAnchor::MiddleCenter);
  msgUi->text->richText = false;
  box->serverCBox = msg->gameObject();
  box->serverCBox->SetActive(false);

  // Closing comes after the panel and both positions have been set.
  box->Close();
  nameBox->SetActive(false);
  // The box starts on the tab with all lines: the other two containers are hidden and the scroll
  // view is pointed at the first. These lines must agree, or the view would scroll a hidden list.
  box->achiveroot->SetActive(false);
  box->chatroot->SetActive(false);
  box->scrollView->content = box->root;
  (void)s;
  return box;
}

// Builds the rank window with its four tabs, the row template, the wait mask and the offline note,
// and puts its opening button on the services row. The tab handlers are not subscribed here:
// RankListWindw's WindowInit does that from the pointers set below.
RankListWindw* BuildRanks(engine::SceneObject* canvas, engine::SceneObject* hud) {
  engine::SceneObject* o = ui::MakeObject(canvas, "RankListWindw", {0, 0, 720, 1280});
  auto* w = o->AddComponent<RankListWindw>();
  ui::Fill(ui::MakePanel(o, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {30, 190, 660, 1000}, kPanel)->gameObject();
  Label(panel, "Title", {20, 12, 400, 60}, "排行榜", 34, kGold);
  w->exitButton = ui::MakeButton(panel, "Exit", {530, 12, 110, 60}, "关闭", kGrey, 26);
  const char* names[] = {"文明度", "内阁", "战胜", "订单"};
  engine::Button* tabs[4];
  // The tabs start at 20, 176, 332 and 488, each 150 wide, so the last ends at 638 inside the
  // panel's 660.
  for (int i = 0; i < 4; ++i)
    tabs[i] = ui::MakeButton(panel, std::string("Tab") + std::to_string(i), {20.0f + 156.0f * static_cast<float>(i), 84, 150, 56},
                             names[i], kTab, 26);
  // These follow the order of the captions above. WindowInit pairs each pointer with a container,
  // so moving a caption without its pointer would open another list than the one named.
  w->kyb = tabs[0];
  w->chb = tabs[1];
  w->wab = tabs[2];
  w->orb = tabs[3];
  Label(panel, "RankCaption", {20, 150, 80, 40}, "名次", 22, Color(1, 1, 1, 0.6f));
  Label(panel, "NameCaption", {110, 150, 300, 40}, "名字", 22, Color(1, 1, 1, 0.6f));
  Label(panel, "NumCaption", {440, 150, 200, 40}, "分数", 22, Color(1, 1, 1, 0.6f));

  engine::SceneObject* view = ui::MakePanel(panel, "List", {20, 196, 620, 784}, Color(0, 0, 0, 0.2f))->gameObject();
  w->sr = view->AddComponent<ListViewport>();
  // All four lie on the same spot inside the view and take turns. At 64 a row without gaps, the
  // height of 784 shows a little over twelve rows.
  w->kyRoot = ui::MakeObject(view, "Civilization", {0, 0, 620, 784});
  w->chararoot = ui::MakeObject(view, "Cabinet", {0, 0, 620, 784});
  w->warroot = ui::MakeObject(view, "War", {0, 0, 620, 784});
  w->orderroot = ui::MakeObject(view, "Order", {0, 0, 620, 784});

  // The template that Show copies for each entry. Its texts must be set before the first copy, as
  // the registered copier maps these pointers to those of the new row.
  engine::Image* rowBg = ui::MakePanel(panel, "RankListUI", {0, 0, 620, RankListWindw::kRowHeight}, kTab);
  rowBg->raycastTarget = false;
  auto* row = rowBg->gameObject()->AddComponent<RankListUI>();
  row->rank = Label(rowBg->gameObject(), "Rank", {0, 0, 80, 64}, "", 26, kGold, engine::TextAnchor::MiddleCenter);
  row->name = Label(rowBg->gameObject(), "Name", {90, 0, 330, 64}, "", 26);
  // Names are chosen by players, so markup in them is not interpreted.
  row->name->richText = false;
  row->num = Label(rowBg->gameObject(), "Num", {420, 0, 190, 64}, "", 26, Color::white(), engine::TextAnchor::MiddleRight);
  w->row = rowBg->gameObject();
  // The template lies directly on the panel and would otherwise be seen as a stray empty row.
  w->row->SetActive(false);

  // Covers the panel from 140 down to its end at 1000: the captions and the list, but not the exit
  // button or the tabs, which end at 140. The window can therefore be closed while it waits.
  w->waitMask = ui::MakePanel(panel, "WaitMask", {0, 140, 660, 860}, Color(0, 0, 0, 0.7f))->gameObject();
  Label(w->waitMask, "Text", {0, 0, 660, 860}, "正在获取排行榜…", 30, Color::white(), engine::TextAnchor::MiddleCenter);
  w->waitMask->SetActive(false);
  engine::Text* offline = Label(panel, "OfflineNote", {20, 930, 620, 56}, RankListWindw::kOfflineText, 24,
                                Color::FromBytes(0xFF, 0x8A, 0x80), engine::TextAnchor::MiddleCenter);
  // The wording is fixed, so the window gets the object and merely shows or hides it.
  w->offlineNote = offline->gameObject();
  w->offlineNote->SetActive(false);

  // Civilization is the first tab: the other containers are hidden and the view scrolls the one
  // left active.
  for (engine::SceneObject* tab : {w->chararoot, w->warroot, w->orderroot}) tab->SetActive(false);
  w->sr->content = w->kyRoot;
  w->openButton = ui::MakeButton(hud, "RankButton", {616, 0, 96, 44}, "排行榜", kButton, 22);
  o->SetActive(false);
  return w;
}

// Returns the window, and through the reference its opening button, which BuildServicesObjects
// passes on to the GameSaver.
UpdateDetialWindow* BuildVersion(engine::SceneObject* canvas, engine::SceneObject* hud, engine::Button*& button) {
  engine::SceneObject* o = ui::MakeObject(canvas, "UpdateDetialWindow", {0, 0, 720, 1280});
  // The component sits on an object that stays active; its window is `mask`.
  auto* w = o->AddComponent<UpdateDetialWindow>();
  engine::SceneObject* mask = ui::MakeObject(o, "Mask", {0, 0, 720, 1280});
  ui::Fill(ui::MakePanel(mask, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* panel = ui::MakePanel(mask, "Panel", {60, 300, 600, 640}, kPanel)->gameObject();
  w->versionText = Label(panel, "Version", {24, 16, 400, 60}, "", 32, kGold);
  w->detial = Label(panel, "Detail", {24, 96, 552, 440}, "", 24, Color::white(), engine::TextAnchor::UpperLeft);
  w->detial->richText = false;
  w->versionNum = Label(panel, "Build", {24, 560, 300, 56}, "", 22, Color(1, 1, 1, 0.6f));
  Wired(ui::MakeButton(panel, "Exit", {440, 556, 136, 64}, "关闭", kGrey, 26), w, [w] { w->Hide(); });
  w->mask = mask;
  mask->SetActive(false);

  // Both this button and the marker below open the same window, and both start hidden. They are
  // shown independently: the marker is given to the window as newVersionGo, while this one leaves
  // through the parameter.
  button = Wired(ui::MakeButton(hud, "VersionButton", {408, 0, 96, 44}, "版本", kButton, 22), w, [w] { w->Show(); });
  button->gameObject()->SetActive(false);
  engine::Button* marker = ui::MakeButton(hud, "NewVersion", {8, 0, 140, 44}, "有新版本", kAlert, 22);
  Wired(marker, w, [w] { w->Show(); });
  w->newVersionGo = marker->gameObject();
  w->newVersionGo->SetActive(false);
  return w;
}

// Builds the community reward: a button on the services row and a box where the code is typed. The
// component sits on the outer object, which stays active, and only the box inside it is hidden.
GroupReword* BuildReward(engine::SceneObject* canvas, engine::SceneObject* hud) {
  engine::SceneObject* o = ui::MakeObject(canvas, "GroupReword", {0, 0, 720, 1280});
  auto* r = o->AddComponent<GroupReword>();
  engine::Button* open = ui::MakeButton(hud, "GroupRewardButton", {512, 0, 96, 44}, "社区奖励", kAlert, 20);
  Wired(open, r, [r] { r->OpenBox(); });
  r->rewardButton = open->gameObject();
  // Hidden at first; the component keeps the object so that it can be shown later.
  r->rewardButton->SetActive(false);

  engine::SceneObject* mask = ui::MakeObject(o, "RewardBox", {0, 0, 720, 1280});
  ui::Fill(ui::MakePanel(mask, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* panel = ui::MakePanel(mask, "Panel", {110, 400, 500, 480}, kPanel)->gameObject();
  Label(panel, "Title", {0, 16, 500, 56}, "社区奖励", 32, kGold, engine::TextAnchor::MiddleCenter);
  Label(panel, "Caption", {30, 84, 440, 44}, "输入社区口令，领取奖励金钱", 22, Color(1, 1, 1, 0.7f), engine::TextAnchor::MiddleCenter);
  // The part that shows the amount has a component of its own on the panel, and the reward reaches
  // it through groupui.
  auto* offer = panel->AddComponent<GroupRewardUI>();
  offer->amount = Label(panel, "Amount", {30, 136, 440, 60}, "", 36, kGold, engine::TextAnchor::MiddleCenter);
  r->groupui = offer;
  r->inputField = ui::MakeInputField(panel, "Code", {40, 212, 420, 64}, "社区口令");
  // The message never changes, so the object is kept instead of the text, and a wrong code needs
  // only to make it visible.
  r->error = Label(panel, "Error", {40, 284, 420, 40}, "口令错误", 22, kAlert, engine::TextAnchor::MiddleCenter)->gameObject();
  r->error->SetActive(false);
  Wired(ui::MakeButton(panel, "Claim", {40, 360, 200, 72}, "领取", kButton, 28), r, [r] { r->CheckPassCode(); });
  Wired(ui::MakeButton(panel, "Exit", {260, 360, 200, 72}, "关闭", kGrey, 28), r, [r] { r->CloseBox(); });
  r->rewardMask = mask;
  mask->SetActive(false);
  return r;
}

// A plain panel without a component of its own. Its text is fixed, and Wire gives the returned
// object to the client, which can then show it.
engine::SceneObject* BuildAnnouncement(engine::SceneObject* canvas) {
  engine::SceneObject* o = ui::MakeObject(canvas, "Gonggao", {0, 0, 720, 1280});
  ui::Fill(ui::MakePanel(o, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {80, 380, 560, 400}, kPanel)->gameObject();
  Label(panel, "Title", {0, 16, 560, 56}, "公告", 32, kGold, engine::TextAnchor::MiddleCenter);
  Label(panel, "Text", {32, 88, 496, 200}, "欢迎来到文明世界！世界聊天与排行榜已开放，文明礼貌，共建家园。", 24,
        Color::white(), engine::TextAnchor::UpperLeft);
  engine::Button* close = ui::MakeButton(panel, "Exit", {180, 308, 200, 64}, "知道了", kGrey, 26);
  // The panel itself owns this handler, there being no component to name.
  close->onClick.Subscribe([o] { o->SetActive(false); }, o);
  o->SetActive(false);
  return o;
}

// Builds the log window empty. Its text arrives later through the client's OnBugLog event, which
// Wire connects to SetLog.
BugLogWindow* BuildBugLog(engine::SceneObject* canvas) {
  engine::SceneObject* o = ui::MakeObject(canvas, "BugLogWindow", {0, 0, 720, 1280});
  auto* w = o->AddComponent<BugLogWindow>();
  ui::Fill(ui::MakePanel(o, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {40, 240, 640, 800}, kPanel)->gameObject();
  Label(panel, "Title", {0, 12, 640, 56}, "错误日志", 30, kGold, engine::TextAnchor::MiddleCenter);
  w->t = Label(panel, "Text", {24, 80, 592, 600}, "", 18, Color::white(), engine::TextAnchor::UpperLeft);
  // A log can contain angle brackets, which must appear as written.
  w->t->richText = false;
  Wired(ui::MakeButton(panel, "Exit", {240, 708, 160, 64}, "关闭", kGrey, 26), w, [w] { w->Close(); });
  o->SetActive(false);
  return w;
}

// Builds the feedback form and its opening button. The steps in the middle depend on their order:
// controls first, then the component on an inactive object, then its pointers, then activation.
BugReporter* BuildFeedback(engine::SceneObject* canvas, engine::SceneObject* hud) {
  engine::SceneObject* o = ui::MakeObject(canvas, "BugReporter", {0, 0, 720, 1280});
  ui::Fill(ui::MakePanel(o, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {60, 360, 600, 520}, kPanel)->gameObject();
  Label(panel, "Title", {0, 16, 600, 56}, "问题反馈", 32, kGold, engine::TextAnchor::MiddleCenter);
  engine::InputField* content = ui::MakeInputField(panel, "Content", {30, 90, 540, 280}, "请描述您遇到的问题或建议");
  // A report runs to several lines: it wraps and scrolls in a readable size, not the one-line field's.
  content->multiLine = true;
  content->fontSize = 26;
  engine::Button* send = ui::MakeButton(panel, "Send", {40, 420, 240, 72}, "发送", kButton, 28);
  engine::Button* close = ui::MakeButton(panel, "Exit", {320, 420, 240, 72}, "关闭", kGrey, 28);
  // Components wake when added: the form is given its controls first, on an object of its own.
  engine::SceneObject* holder = ui::MakeObject(o, "Form", {0, 0, 0, 0});
  holder->SetActive(false);
  auto* r = holder->AddComponent<BugReporter>();
  r->content = content;
  r->sendButton = send;
  r->panel = o;
  // Waking is put off while the holder is inactive, so the component finds its field, button and
  // panel already set.
  holder->SetActive(true);
  close->onClick.Subscribe([o] { o->SetActive(false); }, r);
  // On the bottom row of the status bar, left of the technology button: the services row is full.
  engine::Button* open = ui::MakeButton(hud, "FeedbackButton", {222, -40, 94, 28}, "反馈", kButton, 18);
  // Opening and closing only switch the panel; a half-written report is not cleared by either
  // handler.
  open->onClick.Subscribe([o] { o->SetActive(true); }, r);
  // Hidden last, so that the holder was activated under a parent that was still active.
  o->SetActive(false);
  return r;
}

// Builds the store login panel and gives it to the account component. BuildServicesObjects creates
// that component before the windows, so the search for it succeeds there.
engine::SceneObject* BuildLogin(engine::SceneObject* canvas, FangChenMiMain* account) {
  engine::SceneObject* o = ui::MakeObject(canvas, "LoginPanel", {0, 0, 720, 1280});
  ui::Fill(ui::MakePanel(o, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {110, 460, 500, 320}, kPanel)->gameObject();
  Label(panel, "Title", {0, 24, 500, 56}, "账号登录", 32, kGold, engine::TextAnchor::MiddleCenter);
  Label(panel, "Caption", {30, 96, 440, 60}, "使用商店账号登录后继续游戏", 22, Color(1, 1, 1, 0.7f), engine::TextAnchor::MiddleCenter);
  engine::Button* login = ui::MakeButton(panel, "LoginWithStore", {100, 200, 300, 80}, "登录", kButton, 28);
  // Without an account component the panel is still built, but it stays hidden and its button has
  // no handler from here.
  if (account != nullptr) {
    account->loginPanel = o;
    account->loginWithStoreBtn = login;
  }
  o->SetActive(false);
  return o;
}

/// The client's events to the windows and the chat box's lines to the client. The handlers hold the
/// windows by reference, so a window gone first is simply skipped.
void Wire(NetWork::NetWorkPlyaerMgr* net, CharacMgr* officials, const ServicesUi& out) {
  const engine::Ref<ContentBox> chat(out.chat);
  const engine::Ref<RankListWindw> ranks(out.ranks);
  const engine::Ref<UpdateDetialWindow> version(out.version);
  // Each subscription names the receiving window as its owner, while the captured reference is
  // looked up again on every event.
  net->OnChatLine.Subscribe([chat](const std::string& line) { if (ContentBox* b = chat.get()) b->AddText(line); }, out.chat);
  net->OnChatClear.Subscribe([chat] { if (ContentBox* b = chat.get()) b->Clear(); }, out.chat);
  net->OnServerChat.Subscribe([chat](const std::string& msg) { if (ContentBox* b = chat.get()) b->ServerChat(msg); }, out.chat);
  // Only the success flag matters to the box; the two strings are dropped.
  net->OnChangeNameCallBack.Subscribe(
      [chat](bool ok, const std::string&, const std::string&) { if (ContentBox* b = chat.get()) b->OnNameAnswer(ok); }, out.chat);
  // Arriving lists use the same entry as the timeout, so they also lower the mask and end the
  // wait.
  net->OnRankLists.Subscribe(
      [ranks](const NetWork::NetWorkPlyaerMgr::RankMap& lists) { if (RankListWindw* w = ranks.get()) w->OnGetRankList(lists); },
      out.ranks);
  net->OnVersionNotice.Subscribe([version](bool has) { if (UpdateDetialWindow* w = version.get()) w->SetHasNewVersion(has); },
                                 out.version);
  // The opposite direction: a line sent from the box goes to the client, which is held by
  // reference because the box may outlive it.
  const engine::Ref<NetWork::NetWorkPlyaerMgr> client(net);
  out.chat->OnMsgSend.Subscribe(
      [client](const std::string& line) { if (NetWork::NetWorkPlyaerMgr* n = client.get()) n->SendChat(line); }, net);
  net->gonggao = out.announcement;
  // A rare official is announced in the world chat when it is drawn.
  if (officials != nullptr)
    officials->OnRareRecruit.Subscribe(
        [chat](const std::string& name) { if (ContentBox* b = chat.get()) b->SendRarityCharacter(name); }, out.chat);
  const engine::Ref<BugLogWindow> bugLog(out.bugLog);
  net->OnBugLog.Subscribe([bugLog](const std::string& text) { if (BugLogWindow* w = bugLog.get()) w->SetLog(text); },
                          out.bugLog);
}

}  // namespace

// Builds every window, then wires them. The client and the account component must already be in
// the scene, since both are looked up here; without a client the windows exist but receive no
// events.
ServicesUi BuildServicesUi(engine::Scene& s) {
  // Above the city's windows (45), below the backup list (95) and the dialogs (200).
  engine::SceneObject* canvas = s.CreateObject("ServicesCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 50;
  // The row of buttons under the status bar lies just above the status bar's own canvas, so that every
  // window (and a dialog's dimming) covers it like the rest of the bar.
  engine::SceneObject* hudCanvas = s.CreateObject("ServicesHudCanvas");
  hudCanvas->AddComponent<engine::Canvas>()->sortingOrder = 1;
  // One strip shared by several builders, which must keep clear of each other: the marker for a
  // new version covers 8 to 148, the version button 408 to 504, the reward 512 to 608 and the rank
  // list 616 to 712.
  engine::SceneObject* hud = ui::MakeObject(hudCanvas, "ServicesHud", {0, 186, 720, 44});
  ServicesUi out;
  out.chat = BuildChat(s, canvas);
  out.ranks = BuildRanks(canvas, hud);
  out.version = BuildVersion(canvas, hud, out.versionButton);
  out.reward = BuildReward(canvas, hud);
  out.announcement = BuildAnnouncement(canvas);
  out.bugLog = BuildBugLog(canvas);
  out.feedback = BuildFeedback(canvas, hud);
  out.loginPanel = BuildLogin(canvas, s.FindObjectOfType<FangChenMiMain>());
  // The developer panel and the technology authoring window it opens: hidden, shown only by the developer
  // pass code of the community-reward box (empty, so switched off, unless the settings file gives one).
  AdmManager* adm = BuildAdmPanel(canvas);
  adm->techAssetWindow = BuildCreaterWindowT(canvas);
  // The reward box gets the panel object itself, so that it can show it without knowing the
  // component behind it.
  out.reward->cheatMode = adm->panel;
  // Must stay after the builders: Wire uses the chat, rank, version and log windows without
  // checking that they exist.
  if (auto* net = s.FindObjectOfType<NetWork::NetWorkPlyaerMgr>()) Wire(net, s.FindObjectOfType<CharacMgr>(), out);
  return out;
}
