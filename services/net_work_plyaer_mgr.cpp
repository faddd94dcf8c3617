// Login, requests and the server's calls.
#include "services/net_work_plyaer_mgr.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "city/res_mgr.h"
#include "core/data_manager.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/system_info.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "progression/generals.h"
#include "engine/time.h"
#include "progression/mission_mgr.h"
#include "progression/official_manager.h"
#include "progression/recruit_draws.h"
#include "services/net/net_client_mgr.h"
#include "services/net/server_settings.h"
#include "services/net/wire_game_types.h"

namespace NetWork {

namespace {

/// A decimal integer of T's width, white space around it allowed (as the server's number texts may have).
template <class T>
T ParseInteger(const std::string& text, const char* what) {
  // The range [b, e) closes in on the number from both ends. The cast to unsigned char is needed
  // because isspace is undefined for negative values, which plain char gives for UTF-8 bytes.
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  // from_chars reads a minus sign but rejects a plus sign, so a leading plus is stepped over by
  // hand.
  if (b < e && text[b] == '+') ++b;
  T out{};
  const auto r = std::from_chars(text.data() + b, text.data() + e, out);
  // The whole trimmed range must be consumed: "12x" stops at the x, blank text or a lone "+"
  // leaves b equal to e, and "3000000000" read as int32_t comes back with an out-of-range error.
  // All three throw.
  if (b == e || r.ec != std::errc() || r.ptr != text.data() + e)
    throw std::invalid_argument(std::string(what) + " is not a number of its width: \"" + text + "\"");
  return out;
}

// Throws instead of falling back to 0, so ChangePoint and AddPoint are left before they write any
// money.
BigInteger ParseMoney(const std::string& text) {
  BigInteger v;
  if (!BigInteger::TryParse(text, v)) throw std::invalid_argument("money is not a decimal integer: \"" + text + "\"");
  return v;
}

// Adds without wrapping round. clipped is set on overflow but not cleared otherwise, so a caller
// can pass one flag through several steps and test it once at the end.
template <class T>
T SaturatingAdd(T a, T b, bool& clipped) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  clipped = true;
  // A signed sum overflows only when both operands have the same sign, so the sign of b tells
  // which limit was crossed: 2147483000 + 1000 as int32_t gives 2147483647.
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

/// A name that can never reach outside its folder when used as part of a path: short, no separators or
/// control characters, not "." or "..".
bool PlainName(const std::string& s) {
  // The limit counts bytes, not characters. An empty name passes, so a caller that needs a name
  // must test for that itself.
  if (s.size() > 64 || s == "." || s == "..") return false;
  // Bytes from 0x80 up pass, which lets Chinese names in UTF-8 through.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return true;
}

// Rarity and level are brought into their ranges (ClampGeneral, ClampOfficial); what cannot be mended so is
// refused.
std::string ValidateGeneral(const General& g) {
  // The result is the reason for the refusal, and an empty string means the general is accepted.
  if (!PlainName(g.spriteId)) return "头像 " + g.spriteId;
  if (g.tacticID.size() > 3) return "战术数量 " + std::to_string(g.tacticID.size());
  for (const std::string& t : g.tacticID)
    if (t.empty() || !PlainName(t)) return "战术 " + t;
  return "";
}

// Same convention as ValidateGeneral. The resource must be a key the resource manager already
// knows, so while no ResMgr exists every character is refused.
std::string ValidateCharacter(const Character& c) {
  if (!PlainName(c.characterSpriteId)) return "头像 " + c.characterSpriteId;
  ResMgr* res = ResMgr::InstanceIfAny();
  if (res == nullptr || !res->resName.contains(c.fixResID)) return "资源 " + c.fixResID;
  return "";
}

/// The longest head of text that is valid to cut: no UTF-8 sequence is split.
std::string Truncate(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), the cut
  // lies inside a character and moves back to that character's lead byte. With two three-byte
  // characters and maxBytes 4, end goes from 4 to 3 and the first character survives whole.
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

const char* BoolText(bool b) { return b ? "True" : "False"; }

// sessionLoggedIn is static and so outlives every manager object. A process-state reset has to
// clear it explicitly, or the next manager could start from the old login state.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the game-server login of the connection",
                                          [] { NetWorkPlyaerMgr::sessionLoggedIn = false; });

/// Points and prestige are never below 0 (a load clamps them too); clipped is set when v was.
template <class T>
T NotBelowZero(T v, bool& clipped) {
  if (v >= 0) return v;
  clipped = true;
  return 0;
}

/// Money of a grant within what a save can hold (a longer amount is refused by the loader).
BigInteger SavableMoney(BigInteger v, bool& clipped) {
  if (FormatEx::CapAmount(v)) clipped = true;
  return v;
}

}  // namespace

// ---- lifecycle ----

void NetWorkPlyaerMgr::Awake() {
  MonoSingleton<NetWorkPlyaerMgr>::Awake();
  // The device identifier serves as the account name. Login and Register both send this pair, so
  // it must be set before the first connection is reported.
  acc = SystemInfo::deviceUniqueIdentifier();
  loginPassword = ServerSettings::Load().loginPassword;
}

// Registration waits for Start because NetClientMgr has a client to give only once it has woken.
// Without a client nothing is registered, and requests fail in Send.
void NetWorkPlyaerMgr::Start() {
  net::NetClient* c = Client();
  if (c == nullptr) return;
  // The connection outlives the scene: a login of the last scene still holds while it is up.
  loggedIn = sessionLoggedIn && c->IsConnected();
  // From here on connection states, server calls and upload ends can reach this object, so
  // OnDestroy has to undo all three registrations.
  c->SetListener(this);
  c->AddTarget(this, Methods());
  uploadToken_ = c->OnUploadEnded.Subscribe([this](uint32_t id, bool ok) { EndReport(id, ok); }, this);
}

void NetWorkPlyaerMgr::OnDestroy() {
  // Hands the login state to the next scene's manager, whose Start accepts it only if the
  // connection is still up.
  sessionLoggedIn = loggedIn;
  // The client can be gone already, since NetClientMgr answers null once it has been destroyed
  // itself.
  if (net::NetClient* c = Client()) {
    c->SetListener(nullptr);
    c->RemoveTarget(this);
    c->OnUploadEnded.UnsubscribeOwner(this);
  }
}

// Looked up on each use and not cached, because every scene brings its own NetClientMgr and the
// client is null when that manager does not own the connection.
net::NetClient* NetWorkPlyaerMgr::Client() const {
  NetClientMgr* mgr = NetClientMgr::InstanceIfAny();
  return mgr != nullptr ? mgr->client() : nullptr;
}

// False when there is no client or the client does not take the call. Nothing is kept here for a
// later attempt, so a caller that cares must check the result.
bool NetWorkPlyaerMgr::Send(const std::string& method, std::vector<net::WireParam> params, uint8_t command) {
  net::NetClient* c = Client();
  return c != nullptr && c->Call(method, std::move(params), command);
}

void NetWorkPlyaerMgr::AddChatLine(const std::string& line) { OnChatLine.Invoke(line); }

void NetWorkPlyaerMgr::Toast(const std::string& text) { notice::Current().Toast(text); }

std::vector<net::RemoteMethod> NetWorkPlyaerMgr::Methods() {
  using net::Bind;
  using Lines = std::optional<std::vector<std::string>>;
  using Ranks = std::optional<std::vector<RankListData>>;
  // The quoted names are what the server calls, so their spelling is part of the protocol even
  // where it looks odd. Bind's template arguments fix the wire types and must match each handler's
  // parameters in order. The lambdas hold a bare this, which is why RemoveTarget must run before
  // the object goes.
  return {
      Bind<bool, std::string>("LoginCallback", [this](bool r, const std::string& c) { LoginCallback(r, c); }),
      Bind<bool, std::string>("RegisterCallback", [this](bool r, const std::string& c) { RegisterCallback(r, c); }),
      Bind<Lines>("HistortMsg", [this](const Lines& l) { HistortMsg(l); }),
      Bind<>("ClearChat", [this] { ClearChat(); }),
      Bind<std::string>("Chat", [this](const std::string& s) { Chat(s); }),
      Bind<std::string>("ServerChat", [this](const std::string& s) { ServerChat(s); }),
      Bind<std::string>("ServerMsg", [this](const std::string& s) { ServerMsg(s); }),
      Bind<bool, std::string, std::string>(
          "ChangeNameCallBack",
          [this](bool r, const std::string& n, const std::string& d) { ChangeNameCallBack(r, n, d); }),
      Bind<std::string>("CheckVersion", [this](const std::string& v) { CheckVersion(v); }),
      Bind<SaveData>("OnReciveSaveData", [this](const SaveData& d) { OnReciveSaveData(d); }),
      Bind<RankListType, Ranks>("SendRankBack", [this](RankListType t, const Ranks& l) { SendRankBack(t, l); }),
      Bind<bool>("BanGame", [this](bool r) { BanGame(r); }),
      Bind<std::string, std::string>("ChangePoint",
                                     [this](const std::string& t, const std::string& a) { ChangePoint(t, a); }),
      Bind<std::string, std::string>("AddPoint",
                                     [this](const std::string& t, const std::string& a) { AddPoint(t, a); }),
      Bind<>("VideoSiteReward", [this] { VideoSiteReward(); }),
      Bind<>("ServerOrder", [this] { ServerOrder(); }),
      Bind<General>("AddGeneral", [this](const General& g) { AddGeneral(g); }),
      Bind<Character>("AddCharacter", [this](const Character& c) { AddCharacter(c); }),
  };
}

// ---- requests ----

void NetWorkPlyaerMgr::ChangeName(const std::string& n) {
  Send("ChangeName", {net::Param(n)}, net::cmd::kRequest);
  Debug::Log("发送");
}

void NetWorkPlyaerMgr::AddRankListData(RankListType type, int64_t amount) {
  Send("AddRankList", {net::Param(type), net::Param(amount)}, net::cmd::kRequest);
}

void NetWorkPlyaerMgr::GetRankList() { Send("GetRankList", {}, net::cmd::kRequest); }

// True only when all four scores and the list request were taken by the client.
bool NetWorkPlyaerMgr::OnOpenRankList() {
  GameData& data = GameData::I();
  if (data.dailyMissionData.hasRecorded) {
    Debug::Log("录入排行榜 达到上限");
    return false;
  }
  // Marked only when the requests really go out: an offline opening leaves the day's submission to come.
  NetClientMgr* mgr = NetClientMgr::InstanceIfAny();
  // Checked apart from the Send results so that an offline opening returns before any request is
  // made.
  if (mgr == nullptr || !mgr->IsConnected()) {
    Debug::Log("录入排行榜 未连接");
    return false;
  }
  Debug::Log("录入排行榜");
  const LegacyData& legacy = data.legacyData;
  const std::pair<RankListType, int64_t> scores[] = {
      {RankListType::Civilization, legacy.totalSource},
      {RankListType::Cabinet, data.officalData.characterSource()},
      {RankListType::War, legacy.warWinCount},
      {RankListType::Order, legacy.tradeMissionCount},
  };
  bool sent = true;
  // Send stands to the left of && so that it still runs after an earlier failure. With the
  // operands swapped, one refused score would hold back the rest.
  for (const auto& [type, amount] : scores)
    sent = Send("AddRankList", {net::Param(type), net::Param(amount)}, net::cmd::kRequest) && sent;
  sent = Send("GetRankList", {}, net::cmd::kRequest) && sent;
  // A single failure leaves the mark unset, and the next opening submits all four scores again.
  data.dailyMissionData.hasRecorded = sent;
  return sent;
}

void NetWorkPlyaerMgr::SendChat(const std::string& content) { Send("Chat", {net::Param(content)}, net::cmd::kRequest); }

bool NetWorkPlyaerMgr::SendFeedBack(const std::string& s, const std::string& contentText) {
  return Send("AddFeedBack", {net::Param(s), net::Param(contentText)}, net::cmd::kRequest);
}

void NetWorkPlyaerMgr::ReportBug(const std::string& s) {
  // The report may itself log errors (a failed upload, say): those must not start another report.
  const double now = Time::realtimeSinceStartup();
  // Two guards: reporting_ covers the time until the upload ends, nextReportAt_ spaces out the
  // starts. The time is set before anything is sent, so a report that fails uses up its interval
  // too.
  if (reporting_ || now < nextReportAt_) return;
  reporting_ = true;
  nextReportAt_ = now + kReportSpacing;
  const std::string head = std::string(GameSaver::kAppVersion) + "分隔\r\n";
  // The version header shares the 65535 bytes one wire text can hold, so its size comes off the
  // limit first. A 20-byte header leaves 65515 bytes for the error.
  const std::string text = Truncate(s, net::kMaxTextBytes - head.size());
  OnBugLog.Invoke(text);
  Send("ReportBug", {net::Param(head + text)}, net::cmd::kRequest);
  GameData::I().lastError = text;
  // The file this game was loaded from; a new world was loaded from none, so its newest save goes instead.
  std::string path;
  if (DataManager* dm = DataManager::InstanceIfAny()) path = dm->CurrentDataPath();
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable path from throwing; it simply counts as
  // no regular file.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) path = DataManager::NewestSaveFile();
  net::NetClient* c = Client();
  // 0 stands for no upload, whether for want of a client or a file or because UploadFile returned
  // it.
  reportUpload_ = c != nullptr && !path.empty() ? c->UploadFile(path, kUploadChunk) : 0;
  Debug::Log("遇到bug，发送文件");
  // With no upload under way no end event will match, so the report is closed here; otherwise
  // EndReport does it.
  if (reportUpload_ == 0) reporting_ = false;
}

// Other uploads may end on the same client, so the id must match. Success and failure both end the
// report, hence the unused flag.
void NetWorkPlyaerMgr::EndReport(uint32_t id, bool) {
  if (reporting_ && id == reportUpload_) {
    reporting_ = false;
    reportUpload_ = 0;
  }
}

void NetWorkPlyaerMgr::Register() {
  // One registration per connection: a server that refuses the login again after it would loop forever.
  if (registerTries_ >= kRegisterLimit) {
    Debug::LogWarning("注册后登录仍被拒绝，不再重试");
    return;
  }
  // Counted before sending, so an attempt that could not be sent uses up a try as well.
  // OnClientConected sets the count back to 0.
  ++registerTries_;
  Send("Register", {net::Param(acc), net::Param(loginPassword)}, net::cmd::kLogin);
}

// Starts the sign-in for a new or renewed connection: Login, and if LoginCallback reports a
// refusal, Register, then Login again once RegisterCallback reports success.
void NetWorkPlyaerMgr::OnClientConected() {
  Debug::Log("发送登录请求");
  Debug::Log("初始登录");
  registerTries_ = 0;
  // A login belongs to one connection, so the old state must not survive until the server has
  // answered.
  loggedIn = false;
  Send("Login", {net::Param(acc), net::Param(loginPassword)}, net::cmd::kLogin);
}

// ---- connection states ----

void NetWorkPlyaerMgr::OnConnected() {
  Debug::Log("当连接成功");
  AddChatLine("网络连接成功");
  OnClientConected();
}

void NetWorkPlyaerMgr::OnConnectFailed() {
  Debug::Log("当连接失败");
  AddChatLine("网络连接失败");
}

void NetWorkPlyaerMgr::OnConnectLost() {
  Debug::Log("当连接丢失");
  loggedIn = false;
  AddChatLine("网络连接丢失");
}

void NetWorkPlyaerMgr::OnDisconnect() {
  Debug::Log("当断开连接");
  loggedIn = false;
}

void NetWorkPlyaerMgr::OnTryToConnect() {
  Debug::Log("当尝试重连");
  AddChatLine("尝试重新连接");
}

void NetWorkPlyaerMgr::OnReconnect() {
  Debug::Log("当重连");
  AddChatLine("重连成功");
  OnClientConected();
}

void NetWorkPlyaerMgr::OnCloseConnect() {
  Debug::Log("当中断链接");
  loggedIn = false;
}

// ---- the server's calls ----

void NetWorkPlyaerMgr::LoginCallback(bool result, const std::string& content) {
  Debug::Log(std::string("登录") + BoolText(result) + "," + content);
  // A refusal is taken to mean that the account does not exist yet, whatever reason content gives.
  if (!result) {
    Register();
    return;
  }
  // Set before the event so that subscribers already see the logged-in state.
  loggedIn = true;
  OnLoggedIn.Invoke();
}

void NetWorkPlyaerMgr::RegisterCallback(bool result, const std::string& content) {
  Debug::Log(std::string("登录") + BoolText(result) + "," + content);
  // A refused registration ends the sign-in here; the next attempt comes with the next connection.
  if (result) Send("Login", {net::Param(acc), net::Param(loginPassword)}, net::cmd::kLogin);
}

void NetWorkPlyaerMgr::HistortMsg(const std::optional<std::vector<std::string>>& lines) {
  // An empty history arrives as no list at all: either way the box is emptied.
  OnChatClear.Invoke();
  if (lines)
    for (const std::string& l : *lines) AddChatLine(l);
}

void NetWorkPlyaerMgr::ClearChat() { OnChatClear.Invoke(); }

void NetWorkPlyaerMgr::Chat(const std::string& content) { AddChatLine(content); }

void NetWorkPlyaerMgr::ServerChat(const std::string& msg) { OnServerChat.Invoke(msg); }

void NetWorkPlyaerMgr::ServerMsg(const std::string& msg) {
  Debug::Log("接收到的消息 " + msg);
  notice::Current().Message(msg);
}

void NetWorkPlyaerMgr::ChangeNameCallBack(bool result, const std::string& pName, const std::string& detial) {
  notice::Current().Confirm(detial, nullptr);
  Debug::Log(std::string("改名回调") + BoolText(result) + pName + detial);
  if (result) {
    // The name is taken from the server's answer, since ChangeName stores nothing when it sends
    // the request.
    GameData::I().legacyData.playerName = pName;
  } else {
    GameData::I().legacyData.playerName.clear();
    notice::Current().Confirm("名称非法，请重新输入", nullptr);
  }
  OnChangeNameCallBack.Invoke(result, pName, detial);
}

void NetWorkPlyaerMgr::CheckVersion(const std::string& version) {
  // Text that is no number throws here, so hasNewVersion keeps its value and no notice is raised.
  // An equal version number does not count as new.
  const int32_t server = ParseInteger<int32_t>(version, "version");
  hasNewVersion = GameSaver::VersionIndex() < server;
  OnVersionNotice.Invoke(hasNewVersion);
}

void NetWorkPlyaerMgr::OnReciveSaveData(const SaveData& data) {
  try {
    // The flag says the announcement is closed, hence the negation: true hides the object.
    if (gonggao != nullptr) gonggao->SetActive(!data.GetBool("关闭公告"));
    OnSaveData.Invoke(data);
  } catch (...) {
    // The announcement stays as it was.
  }
}

void NetWorkPlyaerMgr::SendRankBack(RankListType type, const std::optional<std::vector<RankListData>>& list) {
  Debug::Log(std::string("接收到排行榜") + ToString(type) + (list ? " " + std::to_string(list->size()) : ""));
  if (!list) {
    Debug::Log("排行榜为空的");
    return;
  }
  // Only the four lists the game shows are kept: any other number would grow the save for nothing.
  if (type == RankListType::None || ToString(type)[0] == '\0') {
    Debug::LogWarning("未知的排行榜类型: " + std::to_string(static_cast<int32_t>(type)));
    return;
  }
  Debug::Log("排行榜条数 " + std::to_string(list->size()));
  // Indexing creates the entry when it is missing, so the type must have been checked before this
  // line.
  std::vector<RankListData>& kept = GameData::I().allRanks[type];
  const size_t rows = std::min(list->size(), RankListData::kMaxRows);
  if (rows < list->size()) Debug::LogWarning("排行榜条数过多，只保留前 " + std::to_string(rows) + " 条");
  // Replaces the earlier rows of this list instead of adding to them.
  kept.assign(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(rows));
  Debug::Log("展开");
  OnRankLists.Invoke(GameData::I().allRanks);
}

void NetWorkPlyaerMgr::BanGame(bool result) {
  // Takes effect at the next load, which then halts the game with the ban notice.
  GameData::I().banGame = result;
}

// Sets a value outright, where AddPoint adds to it. An unknown type changes nothing and logs
// nothing.
void NetWorkPlyaerMgr::ChangePoint(const std::string& type, const std::string& amount) {
  GameData& data = GameData::I();
  bool clipped = false;
  if (type == "money") {
    PlayerInfo::SetMoney(SavableMoney(ParseMoney(amount), clipped));
  } else if (type == "legacy") {
    data.legacyData.legacyPoint = NotBelowZero(ParseInteger<int64_t>(amount, "legacy"), clipped);
  } else if (type == "prestige") {
    // Clipping covers negative values only: "-5" becomes 0 with a warning, while "3000000000" does
    // not fit int32_t and throws in ParseInteger, leaving prestige as it was.
    data.officalData.prestige = NotBelowZero(ParseInteger<int32_t>(amount, "prestige"), clipped);
  }
  // The amount is the server's text and can be long, so the log gets at most 64 bytes of it.
  if (clipped) Debug::LogWarning("改点超出范围，已截取: " + type + " " + Truncate(amount, 64));
}

void NetWorkPlyaerMgr::AddPoint(const std::string& type, const std::string& amount) {
  GameData& data = GameData::I();
  bool clipped = false;
  if (type == "money") {
    // The amount may be negative, which takes money away. BigInteger does not overflow, so only
    // the savable limit has to be applied to the sum.
    PlayerInfo::SetMoney(SavableMoney(PlayerInfo::money() + ParseMoney(amount), clipped));
  } else if (type == "legacy") {
    // The sum is limited first and then raised to 0 if negative: 100 points and "-250" give -150,
    // stored as 0. Both steps report through the same flag.
    data.legacyData.legacyPoint = NotBelowZero(
        SaturatingAdd(data.legacyData.legacyPoint, ParseInteger<int64_t>(amount, "legacy"), clipped), clipped);
  } else if (type == "prestige") {
    data.officalData.prestige = NotBelowZero(
        SaturatingAdd(data.officalData.prestige, ParseInteger<int32_t>(amount, "prestige"), clipped), clipped);
  }
  if (clipped) Debug::LogWarning("加点超出范围，已取上限: " + type + " " + Truncate(amount, 64));
}

void NetWorkPlyaerMgr::VideoSiteReward() {
  GameData& data = GameData::I();
  // The flag lives in the game record, so a repeated call changes nothing there.
  if (data.videoSiteReward) {
    Toast("已经领取过不能重复领取哦");
    return;
  }
  bool clipped = false;
  // Close to the int32_t limit the prestige stops at the maximum instead of wrapping to a negative
  // number.
  data.officalData.prestige = SaturatingAdd(data.officalData.prestige, int32_t{2500}, clipped);
  data.videoSiteReward = true;
  Toast("收到关注奖励~\r\n2500威望奖励");
}

void NetWorkPlyaerMgr::ServerOrder() {
  // Always a large order: the multiplier from 150 to 699 and the price factor from 5 to 8.
  MissionMgr* orders = MissionMgr::InstanceIfAny();
  if (orders == nullptr || orders->GetNewMission(30, 150, 150, 700, 5, 8, true).empty()) {
    Debug::LogWarning("世界订单未能生成");
    return;
  }
  Toast("来自世界订单");
}

void NetWorkPlyaerMgr::AddGeneral(General general) {
  // Checked before clamping, because a bad name or too many tactics cannot be brought into range.
  if (const std::string why = ValidateGeneral(general); !why.empty()) {
    Debug::LogWarning("服务器的将军无效，未添加: " + why);
    return;
  }
  ClampGeneral(general);
  GameData& data = GameData::I();
  std::vector<std::string> codes;
  for (const auto& [code, g] : data.allGenerals) codes.push_back(code);
  // Any code sent by the server is overwritten. Generals are keyed by code, so the new one is made
  // with the codes in use at hand.
  general.sncCode = GetSCN::GetCode(codes);
  data.AddGeneral(general);
  Toast("来自世界的将军" + general.chaName);
}

void NetWorkPlyaerMgr::AddCharacter(Character character) {
  if (const std::string why = ValidateCharacter(character); !why.empty()) {
    Debug::LogWarning("服务器的人物无效，未添加: " + why);
    return;
  }
  // Works on this method's own copy, as the parameter is passed by value; the decoded call stays
  // unchanged.
  ClampOfficial(character);
  OfficalData& off = GameData::I().officalData;
  std::vector<std::string> ids;
  for (const Character& c : off.allCharacter) ids.push_back(c.id);
  // As with generals, the server's id is replaced, and the ids already present are passed along.
  // This must happen before the push_back, which stores a copy.
  character.id = GetSCN::GetCode(ids);
  off.allCharacter.push_back(character);
  Toast("来自世界的人物" + character.chaName);
}

}  // namespace NetWork
