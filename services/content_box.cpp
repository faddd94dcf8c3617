// The world chat box.
#include "services/content_box.h"

#include <cmath>
#include <cstdio>

#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/player_info.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "engine/ui_rich_text.h"
#include "military/troop_manager.h"
#include "progression/age_manager.h"
#include "progression/legacy.h"
#include "services/net_work_plyaer_mgr.h"
#include "shell/localization.h"
#include "shell/massage_window.h"

namespace {

// The constant exists only so that the registration runs at program start. Through map the copy's
// text field points at the copy's own label, so Show on a pooled box writes into that box and not
// into the template.
const bool kServerMsgCopy =
    ComponentCopy::Register<ServerMsgUI>([](const ServerMsgUI& from, ServerMsgUI& to, const CloneMap& map) {
      to.text = map(from.text);
    });

/// Texts put into a broadcast cannot open or close a tag.
std::string Plain(const std::string& s) {
  // Going byte by byte is enough, because in UTF-8 no byte of a longer character equals '<' or
  // '>'. Each bracket becomes one full-width character: more bytes, but still one UTF-16 unit, so
  // a line that met a length limit still meets it.
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '<') {
      out += "＜";
    } else if (c == '>') {
      out += "＞";
    } else {
      out += c;
    }
  }
  return out;
}

// Puts values[i] wherever "{i}" stands, so the placeholders may come in any order and may repeat.
// The key includes both braces, so "{1}" does not match the start of "{10}".
std::string Fill(std::string format, const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string key = "{" + std::to_string(i) + "}";
    // The search goes on behind the inserted value, so a value that contains its own key is not
    // expanded again and the loop ends.
    for (size_t at = format.find(key); at != std::string::npos; at = format.find(key, at + values[i].size()))
      format.replace(at, key.size(), values[i]);
  }
  return format;
}

const char* RankTitle(OfficalLevel level) {
  switch (level) {
    case OfficalLevel::Nan: return "男爵";
    case OfficalLevel::Zi: return "子爵";
    case OfficalLevel::Bo: return "伯爵";
    case OfficalLevel::Hou: return "侯爵";
    case OfficalLevel::Gong: return "公爵";
    case OfficalLevel::Wang: return "王爵";
    case OfficalLevel::Huangdi: return "皇帝";
    default: return "爵位";
  }
}

/// A broadcast's shape: its opening colour tag with the text before the first body, the fixed texts between
/// the bodies, and the text after the last body with the closing tag. A body is any text without '<' or '>'.
struct Shape {
  // The views point at string literals, which live as long as the program, so a Shape owns no
  // text.
  std::string_view head;
  std::vector<std::string_view> between;
  std::string_view tail;
};

// These entries mirror the formats in AchievementLine, AgeUpLine, RareRecruitLine,
// AchievementShareLine and InfoShareLine, down to the double spaces and line breaks. Change both
// sides together, or the game's own broadcasts are taken for chat and shown with their raw tags.
// In the last format rank and player name stand side by side with no fixed text between them, so
// they count as one body.
const std::vector<Shape>& BroadcastShapes() {
  static const std::vector<Shape> shapes = {
      {"<color=#D74947>", {" 达成成就“"}, "”！</color>"},
      {"<color=#BADC58>", {" 进入了"}, "！</color>"},
      {"<color=#BADC58>", {" 招募到了传奇角色"}, "！</color>"},
      {"<color=#F9CA24>文明成就  ", {"  ", "文明  ", "\r\n文明度 ", " 建设", " 战胜", " 订单"}, " </color>"},
      {"<color=#DFF9FB>文明信息  ", {"  ", "文明  ", "\r\n金库 ", " 控制", " 生产", " 军队", " 人口 "}, "</color>"},
  };
  return shapes;
}

/// Whether the line has the shape, by one pass over it: the head and the tail fixed at its ends, no angle
/// bracket between them, and the fixed texts there in order (the first place each fits leaves the most room
/// for the rest, so no other split needs trying).
bool HasShape(std::string_view line, const Shape& shape) {
  // The length test keeps head and tail from overlapping on a short line and keeps the subtraction
  // below from wrapping round.
  if (line.size() < shape.head.size() + shape.tail.size() || !line.starts_with(shape.head) ||
      !line.ends_with(shape.tail))
    return false;
  const std::string_view middle = line.substr(shape.head.size(), line.size() - shape.head.size() - shape.tail.size());
  // Any bracket left between the ends could be a further tag, so such a line is refused whole.
  if (middle.find_first_of("<>") != std::string_view::npos) return false;
  // For "甲 进入了乙" as the middle, " 进入了" is found at byte 3 and is 10 bytes long, so the next search
  // would start at 13. A body may be empty: a fixed text found right at the start position also
  // counts.
  size_t at = 0;
  for (const std::string_view fixed : shape.between) {
    const size_t found = middle.find(fixed, at);
    if (found == std::string_view::npos) return false;
    at = found + fixed.size();
  }
  return true;
}

/// Canvas units a line needs at the line template's width: a rough measure of its glyphs, wrapped.
float LineHeight(const std::string& shown, float width, int fontSize) {
  int rows = 0;
  float run = 0;
  bool any = false;
  // The loop runs one step past the last byte so that the end of the text closes the last row just
  // as a line break does.
  for (size_t i = 0; i <= shown.size(); ++i) {
    if (i == shown.size() || shown[i] == '\n') {
      // An empty row still takes one row of height. With font size 20 and width 680, 35 Chinese
      // characters measure 700 and so take two rows, which gives a height of 2 × 20 × 1.3 + 6 =
      // 58.
      rows += std::max(1, static_cast<int>(std::ceil(run / width)));
      run = 0;
      any = true;
      continue;
    }
    const auto c = static_cast<unsigned char>(shown[i]);
    // Continuation bytes belong to a character already measured by its first byte, and a carriage
    // return has no width.
    if ((c & 0xC0) == 0x80 || c == '\r') continue;
    run += static_cast<float>(fontSize) * (c >= 0xE0 ? 1.0f : 0.55f);  // wide glyphs from three-byte code points on
  }
  if (!any) rows = 1;
  return static_cast<float>(rows) * static_cast<float>(fontSize) * 1.3f + 6.0f;
}

}  // namespace

// ---- ServerMsgUI and ConnetButton ----

void ServerMsgUI::Show(const std::string& c) {
  if (text != nullptr) text->text = c;
  // Boxes come from a pool and can be shown again. A timer left from an earlier message would
  // collect the box before the new one had its full time.
  StopAllCoroutines();
  StartCoroutine(HideLater());
}

engine::Routine ServerMsgUI::HideLater() {
  co_await engine::WaitForSecondsRealtime(kShowSeconds);
  // The box goes back to the pool and is not destroyed, so ServerChat can use it for a later
  // message.
  GameObjectPool::Instance()->Collect(gameObject());
}

void ConnetButton::OnClick() {
  // Flips the flag first and then sets the three objects from it, so they agree with the flag
  // after each click whatever they showed before.
  isConnet = !isConnet;
  if (green != nullptr) green->SetActive(isConnet);
  if (red != nullptr) red->SetActive(!isConnet);
  if (connetICon != nullptr) connetICon->SetActive(isConnet);
}

// ---- the texts ----

size_t ContentBox::Utf16Length(std::string_view utf8) {
  // Counts from the first byte of each character. "a中😀" is eight bytes long and gives 1 + 1 + 2 =
  // 4 units. The text is expected to be valid UTF-8, which CanSendLine checks before it calls
  // this.
  size_t units = 0;
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte code points are surrogate pairs
  }
  return units;
}

bool ContentBox::CanSendLine(const std::string& line) {
  // An empty line passes this test; Send turns it away itself.
  return engine::IsUtf8(line) && Utf16Length(line) <= kLineLimit;
}

bool ContentBox::ValidName(const std::string& name) {
  // The bounds are in UTF-16 units, so a Chinese character counts as one and an emoji outside the
  // basic plane as two.
  const size_t n = Utf16Length(name);
  return n >= kNameMin && n <= kNameMax;
}

bool ContentBox::IsBroadcast(std::string_view line) {
  for (const Shape& shape : BroadcastShapes())
    if (HasShape(line, shape)) return true;
  return false;
}

std::string ContentBox::ForDisplay(const std::string& line) {
  if (Utf16Length(line) <= kDisplayLimit) return line;
  // Cut before the first character that would not leave room for the ellipsis: never inside a character.
  size_t units = 0, cut = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c & 0xC0) == 0x80) continue;
    const size_t need = c >= 0xF0 ? 2 : 1;
    // One unit is kept back for the ellipsis, so the result has at most kDisplayLimit units. If a
    // two-unit character meets only one free unit, the cut comes before it and the result is one
    // unit short of the limit.
    if (units + need > kDisplayLimit - 1) {
      cut = i;
      break;
    }
    units += need;
  }
  return line.substr(0, cut) + "…";
}

std::string ContentBox::AchievementLine(const std::string& playerName, const std::string& achievement) {
  const std::string name = Utf16Length(playerName) < 2 ? kFallbackName : playerName;
  // Plain is applied to the values and not to the finished line, so the colour tag survives while
  // a name such as "<b>" becomes "＜b＞". Without that, HasShape would refuse the line at the
  // receiving end.
  return Fill("<color=#D74947>{0} 达成成就“{1}”！</color>", {Plain(name), Plain(achievement)});
}

std::string ContentBox::AgeUpLine(const std::string& playerName, const std::string& age) {
  // Only a one-letter name is replaced here: a player without a name is announced without one.
  const std::string name = Utf16Length(playerName) == 1 ? kFallbackName : playerName;
  return Fill("<color=#BADC58>{0} 进入了{1}！</color>", {Plain(name), Plain(age)});
}

std::string ContentBox::RareRecruitLine(const std::string& playerName, const std::string& official) {
  const std::string name = Utf16Length(playerName) < 2 ? kFallbackName : playerName;
  return Fill("<color=#BADC58>{0} 招募到了传奇角色{1}！</color>", {Plain(name), Plain(official)});
}

std::string ContentBox::AchievementShareLine(const CivilisationFigures& f) {
  // The numbers name positions in the list of values and not the order on screen: {5}, the player
  // name, is printed first.
  return Fill("<color=#F9CA24>文明成就  {5}  {0}文明  {6}\r\n文明度 {1} 建设{2} 战胜{3} 订单{4} </color>",
              {Plain(f.civilisation), FormatEx::Format(f.totalSource), FormatEx::Format(f.buildAndUpgradeCount),
               FormatEx::Format(f.warWinCount), FormatEx::Format(f.tradeMissionCount), Plain(f.playerName),
               Plain(f.age)});
}

std::string ContentBox::InfoShareLine(const CivilisationFigures& f) {
  char stability[32];
  // Stability is a fraction, so 0.5 is printed as "50.0%".
  std::snprintf(stability, sizeof stability, "%.1f%%", static_cast<double>(f.stability) * 100.0);
  return Fill("<color=#DFF9FB>文明信息  {8}{5}  {0}文明  {6}\r\n金库 {1} 控制{2} 生产{3} 军队{4} 人口 {7}</color>",
              {Plain(f.civilisation), FormatEx::Format(f.money), stability, FormatEx::Format(f.lastGdp),
               FormatEx::Format(f.battleForce), Plain(f.playerName), Plain(f.age), FormatEx::Format(f.population),
               Plain(f.rankTitle)});
}

CivilisationFigures ContentBox::CurrentFigures() {
  const GameData& data = GameData::I();
  CivilisationFigures f;
  f.playerName = data.legacyData.playerName;
  f.civilisation = Localization::GetStr(ToString(PlayerInfo::kyType()));
  f.age = Localization::GetStr(ToString(PlayerInfo::currentAge()));
  f.rankTitle = RankTitle(data.officalData.current);
  f.totalSource = data.legacyData.totalSource;
  f.buildAndUpgradeCount = data.legacyData.buildAndUpgradeCount;
  f.warWinCount = data.legacyData.warWinCount;
  f.tradeMissionCount = data.legacyData.tradeMissionCount;
  f.money = PlayerInfo::money();
  // Without a player object, stability, last GDP and population keep the defaults of
  // CivilisationFigures; the other figures do not need one.
  if (const PlayerInfo* player = PlayerInfo::InstanceIfAny()) {
    f.stability = player->stabilityAmount;
    f.lastGdp = player->lastGdp;
    f.population = player->population;
  }
  f.battleForce = TroopManager::ArmyBattleForce();
  return f;
}

// ---- the box ----

void ContentBox::Awake() {
  MonoSingleton<ContentBox>::Awake();
  // A second box that is not the singleton must not subscribe, or every achievement and new age
  // would be announced twice.
  if (InstanceIfAny() != this) return;
  AgeManager::OnAgeUp().Subscribe([this] { SendAgeUpMasg(); }, this);
  Legacy::OnAchievement().Subscribe([this](const std::string& title) { Acivment(title); }, this);
}

void ContentBox::Start() {
  // Start may be called again; without this flag each button press and text change would be
  // handled twice.
  if (wired_) return;
  wired_ = true;
  if (input != nullptr) input->onValueChanged.Subscribe([this](const std::string& s) { OnContentLableChange(s); }, this);
  if (nameInput != nullptr) nameInput->onValueChanged.Subscribe([this](const std::string& s) { OnNameChangeed(s); }, this);
  if (send != nullptr) send->onClick.Subscribe([this] { Send(); }, this);
  if (enterNameButton != nullptr) enterNameButton->onClick.Subscribe([this] { OnEnterName(); }, this);
  // No change event has been raised yet for the text already in the fields, so both handlers are
  // run once to give the buttons their first state.
  OnContentLableChange(input != nullptr ? input->text() : "");
  OnNameChangeed(nameInput != nullptr ? nameInput->text() : "");
}

// The two game events do not belong to the box, and their handlers hold this, so they must be
// removed before the box is gone. The fields and buttons may have been destroyed first when a
// scene is torn down, hence the test on each.
void ContentBox::OnDestroy() {
  AgeManager::OnAgeUp().UnsubscribeOwner(this);
  Legacy::OnAchievement().UnsubscribeOwner(this);
  if (input != nullptr && !input->destroyed()) input->onValueChanged.UnsubscribeOwner(this);
  if (nameInput != nullptr && !nameInput->destroyed()) nameInput->onValueChanged.UnsubscribeOwner(this);
  if (send != nullptr && !send->destroyed()) send->onClick.UnsubscribeOwner(this);
  if (enterNameButton != nullptr && !enterNameButton->destroyed()) enterNameButton->onClick.UnsubscribeOwner(this);
}

void ContentBox::MoveBox(engine::Vec2 to) {
  if (go == nullptr) return;
  if (auto* rt = go->GetComponent<engine::RectTransform>()) rt->anchoredPosition = to;
}

void ContentBox::OnNameAnswer(bool accepted) {
  // A name asked for from the name entry: the box opens with it.
  if (!accepted || setNameBpx == nullptr || !setNameBpx->activeSelf()) return;
  setNameBpx->SetActive(false);
  Open();
}

void ContentBox::Open() {
  // Chat needs a name. Without one the name entry appears and the box is closed, which also brings
  // lastGo back.
  if (GameData::I().legacyData.playerName.empty()) {
    if (setNameBpx != nullptr) setNameBpx->SetActive(true);
    Close();
    return;
  }
  MoveBox(inp);
  open_ = true;
  if (go != nullptr) go->SetActive(true);
  if (lastGo != nullptr) lastGo->SetActive(false);
  if (scrollView != nullptr) scrollView->Layout();
}

void ContentBox::Close() {
  // Open and Close set go and lastGo to opposite states, so the last-line strip stands in while
  // the box is shut.
  MoveBox(outp);
  open_ = false;
  if (go != nullptr) go->SetActive(false);  // out of sight and out of the pointer's way
  if (lastGo != nullptr) lastGo->SetActive(true);
}

void ContentBox::ShowTab(engine::SceneObject* container) {
  // At most one tab is active afterwards. The scroll view must get the same container, because
  // Append lays out only the tab that is its current content.
  for (engine::SceneObject* tab : {root, achiveroot, chatroot})
    if (tab != nullptr) tab->SetActive(tab == container);
  if (scrollView != nullptr) scrollView->SetContent(container);
}

void ContentBox::ChangeNormal() { ShowTab(root); }
void ContentBox::ChangeAchive() { ShowTab(achiveroot); }
void ContentBox::ChangeChat() { ShowTab(chatroot); }

void ContentBox::OnNameChangeed(const std::string& name) {
  if (enterNameButton == nullptr) return;
  // This only sets the button's state; OnEnterName tests the name again before anything is sent.
  enterNameButton->interactable = ValidName(name);
  enterNameButton->refusal = "名字须为3至6个字";
}

void ContentBox::OnEnterName() {
  if (nameInput == nullptr || !ValidName(nameInput->text())) return;
  NetWork::NetWorkPlyaerMgr* net = NetWork::NetWorkPlyaerMgr::I();
  // The name is the server's to accept: offline nothing would ever answer, so the box says so at once.
  if (net == nullptr || !net->loggedIn) {
    if (MassageWindow* toasts = MassageWindow::InstanceIfAny()) toasts->ShowMessage(kOfflineText);
    return;
  }
  // Nothing is stored and the name entry stays open here. The box moves on only when OnNameAnswer
  // brings an acceptance.
  net->ChangeName(nameInput->text());
}

void ContentBox::OnContentLableChange(const std::string& line) {
  if (send != nullptr) send->interactable = CanSendLine(line);
}

void ContentBox::Send() {
  // A refused line stays in the field, so the player can shorten it or wait for the cool-down and
  // send it again.
  if (!canSend || input == nullptr || input->text().empty() || !CanSendLine(input->text())) return;
  canSend = false;
  StartCoroutine(SendCoolDown());
  std::string line = input->text();
  // A typed line that copies a broadcast exactly would be drawn in colour and filed under
  // achievements by whoever receives it. With its brackets made full-width, "<color=#BADC58>甲
  // 进入了乙！</color>" no longer has a shape and arrives as plain chat.
  if (IsBroadcast(line)) line = Plain(line);
  // The box does not add the line to its own tabs here; lines enter them through AddText.
  OnMsgSend.Invoke(line);
  input->SetText("");
}

engine::Routine ContentBox::SendCoolDown() {
  co_await engine::WaitForSeconds(kSendCoolDown);
  canSend = true;
}

// Stores 1 for any value but 0 and -1 for 0, so the record does not receive a 0 from here.
void ContentBox::ChooseGender(int gender) { GameData::I().legacyData.gender = gender != 0 ? 1 : -1; }

void ContentBox::Append(std::vector<engine::Ref<engine::Text>>& list, engine::SceneObject* container,
                        const std::string& str, bool broadcast) {
  if (container == nullptr || text == nullptr) return;
  GameObjectPool* pool = GameObjectPool::Instance();
  // The oldest line leaves the tab and the screen together.
  if (list.size() > kListLimit) {
    // The line's object may already be gone, in which case only the entry is removed.
    if (engine::Text* oldest = list.front().get()) pool->Collect(oldest->gameObject());
    list.erase(list.begin());
  }
  engine::SceneObject* o = pool->Create(text->gameObject(), container);
  engine::Text* line = o != nullptr ? o->GetComponent<engine::Text>() : nullptr;
  if (line == nullptr) return;
  line->text = str;
  // Set for each line, since a pooled object may still carry the setting of its last use. With
  // rich text off, tags in a player's message are shown as ordinary characters and have no effect.
  line->richText = broadcast;
  const float width = engine::CanvasRectOf(container).w;
  // Tags take no room on screen, so a broadcast is measured without them. A container that has no
  // width yet is measured as if it were 680 wide.
  const float h = LineHeight(broadcast ? engine::StripRichText(str) : str, width > 0 ? width : 680, line->fontSize);
  engine::ui::Place(o, {0, 0, width, h});
  list.emplace_back(line);
  if (scrollView != nullptr && scrollView->content == container) scrollView->Layout();
}

void ContentBox::AddText(const std::string& received) {
  // Any peer may send any length: only the head of a long line is kept, and only that is matched and drawn.
  const std::string str = ForDisplay(received);
  // The match runs on the shortened text. A broadcast over the display limit has lost its closing
  // tag to the ellipsis, so it no longer fits a shape and is shown as plain chat.
  const bool broadcast = IsBroadcast(str);
  // The first tab gets every line, and one of the other two gets it as well, each with a text
  // object of its own. That is why the lists can be trimmed independently.
  Append(allText, root, str, broadcast);
  if (broadcast) {
    Append(allTextAc, achiveroot, str, true);
    return;
  }
  Append(allTextChat, chatroot, str, false);
  // Broadcasts have returned by now, so the last-line strip changes only with player chat.
  if (lastContent != nullptr && !allText.empty())
    if (const engine::Text* last = allText.back().get()) lastContent->text = last->text;
}

void ContentBox::Clear() {
  GameObjectPool* pool = GameObjectPool::Instance();
  // The objects go back to the pool before the lists are emptied, since the lists are what leads
  // to them.
  for (auto* list : {&allText, &allTextAc, &allTextChat}) {
    for (const engine::Ref<engine::Text>& line : *list)
      if (engine::Text* t = line.get()) pool->Collect(t->gameObject());
    list->clear();
  }
  if (lastContent != nullptr) lastContent->text.clear();
  if (scrollView != nullptr) scrollView->Layout();
}

void ContentBox::ServerChat(const std::string& msg) {
  if (serverCBox == nullptr || serverRoot == nullptr) return;
  engine::SceneObject* o = GameObjectPool::Instance()->Create(serverCBox, serverRoot);
  // Show also starts the timer that returns the box to the pool, so a box needs no further care
  // from here.
  if (ServerMsgUI* box = o != nullptr ? o->GetComponent<ServerMsgUI>() : nullptr) box->Show(msg);
  engine::ui::StackVertical(serverRoot, 8);
}

// ---- broadcasts ----

void ContentBox::Broadcast(const std::string& line) { OnMsgSend.Invoke(line); }

void ContentBox::Acivment(const std::string& content) {
  Broadcast(AchievementLine(GameData::I().legacyData.playerName, content));
}

void ContentBox::SendAgeUpMasg() {
  // The age is read when the event arrives, so the event has to be raised after PlayerInfo holds
  // the new age.
  Broadcast(AgeUpLine(GameData::I().legacyData.playerName, Localization::GetStr(ToString(PlayerInfo::currentAge()))));
}

void ContentBox::SendRarityCharacter(const std::string& name) {
  Broadcast(RareRecruitLine(GameData::I().legacyData.playerName, name));
}

bool ContentBox::StartShare() {
  // Both share buttons use this one flag, so sharing achievements also holds back sharing the
  // current figures until ShareCoolDown ends.
  if (!canSendAhicvement) return false;
  canSendAhicvement = false;
  StartCoroutine(ShareCoolDown());
  return true;
}

engine::Routine ContentBox::ShareCoolDown() {
  co_await engine::WaitForSeconds(kShareCoolDown);
  canSendAhicvement = true;
}

void ContentBox::SendPlayerAhcivement() {
  // The figures are collected only once the share is allowed. The line goes out through Broadcast
  // and so skips the cool-down, length test and bracket replacement of Send, the last of which
  // would break its colour tag.
  if (StartShare()) Broadcast(AchievementShareLine(CurrentFigures()));
}

void ContentBox::SendPlayerCurrentAhcivement() {
  if (StartShare()) Broadcast(InfoShareLine(CurrentFigures()));
}
