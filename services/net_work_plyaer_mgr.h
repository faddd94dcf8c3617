// The game's side of the game server: login, the requests it sends and the calls the server makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "services/net/net_client.h"
#include "services/save_data.h"

namespace NetWork {

/// One per game scene. Requests go out only while the connection is up; a request made while it is down
/// is dropped. Whatever the server grants goes straight into the game record and is saved with the next save.
///
/// The windows the server's calls feed (chat box, rank lists, version notice, error-log window) listen to
/// the events below, so this class needs none of them; the chat box's outgoing lines are wired to SendChat
/// where the windows are built; a granted trade order is made by the trade orders.
class NetWorkPlyaerMgr : public MonoSingleton<NetWorkPlyaerMgr>, public net::ConnectionListener {
 public:
  using RankMap = engine::OrderedMap<RankListType, std::vector<RankListData>>;

  /// Chunk size of the save-file upload of a bug report.
  static constexpr size_t kUploadChunk = 5'000'000;
  /// Real seconds from one bug report to the next: an error every frame is not a save upload every frame.
  static constexpr double kReportSpacing = 30;
  /// Registrations one connection may try after a refused login.
  static constexpr int kRegisterLimit = 1;
  /// The live instance, or null.
  static NetWorkPlyaerMgr* I() { return InstanceIfAny(); }

  std::string acc;                         ///< the account: the device's unique identifier, read on wake
  std::string loginPassword;               ///< a setting (the settings file's "server" record), read on wake
  engine::SceneObject* gonggao = nullptr;  ///< the announcement panel, shown or hidden by the remote settings
  bool hasNewVersion = false;              ///< the server's version is above this build's
  bool loggedIn = false;                   ///< the server accepted the login on this connection
  /// The login as the last scene's instance left it: the connection outlives the scene, its login too.
  static inline bool sessionLoggedIn = false;

  engine::Event<bool, const std::string&, const std::string&> OnChangeNameCallBack;  ///< result, name, detail
  engine::Event<const std::string&> OnChatLine;                                      ///< a line for the chat box
  engine::Event<> OnChatClear;                     ///< the chat box's all-lines tab is to be emptied
  engine::Event<const std::string&> OnServerChat;  ///< a short server message box
  engine::Event<const RankMap&> OnRankLists;       ///< every stored rank list, after one arrived
  engine::Event<const SaveData&> OnSaveData;       ///< the remote settings arrived
  engine::Event<bool> OnVersionNotice;             ///< the new-version marker, on or off
  engine::Event<const std::string&> OnBugLog;      ///< the error-log window's text (a report was sent)
  engine::Event<> OnLoggedIn;                      ///< the login succeeded

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- requests ----
  void ChangeName(const std::string& n);
  void AddRankListData(RankListType type, int64_t amount);
  void GetRankList();
  /// The day's submission of the four scores and the request for the lists. True when it went out now;
  /// false when it was done already today or the connection is down (then it is tried at the next opening).
  bool OnOpenRankList();
  void SendChat(const std::string& content);
  /// The player's problem report under the name s; false when it could not go out (no connection).
  bool SendFeedBack(const std::string& s, const std::string& contentText);
  /// Shows the report, sends it, keeps it as the last error and uploads the save file. An error logged
  /// before that upload has ended, or within kReportSpacing real seconds of the last report, starts none.
  void ReportBug(const std::string& s);
  void Register();
  void OnClientConected();
  /// Whether a report is under way (its upload not ended yet).
  bool Reporting() const { return reporting_; }

  // ---- connection states ----
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnConnectLost() override;
  void OnDisconnect() override;
  void OnTryToConnect() override;
  void OnReconnect() override;
  void OnCloseConnect() override;

  // ---- the server's calls ----
  void LoginCallback(bool result, const std::string& content);
  void RegisterCallback(bool result, const std::string& content);
  void HistortMsg(const std::optional<std::vector<std::string>>& lines);
  void ClearChat();
  void Chat(const std::string& content);
  void ServerChat(const std::string& msg);
  void ServerMsg(const std::string& msg);
  void ChangeNameCallBack(bool result, const std::string& pName, const std::string& detial);
  /// Throws for a text that is not a 32-bit number (the layer logs it as the handler's error).
  void CheckVersion(const std::string& version);
  void OnReciveSaveData(const SaveData& data);
  /// Keeps the list of a shown type, cut to RankListData::kMaxRows rows.
  void SendRankBack(RankListType type, const std::optional<std::vector<RankListData>>& list);
  void BanGame(bool result);
  /// Sets "money", "legacy" or "prestige" to amount; throws for an amount that does not parse. Money stops
  /// at the largest amount a save holds, points and prestige at 0; a value so cut is logged.
  void ChangePoint(const std::string& type, const std::string& amount);
  /// As ChangePoint, but adds; a legacy or prestige sum past its width stops at the largest value.
  void AddPoint(const std::string& type, const std::string& amount);
  void VideoSiteReward();
  void ServerOrder();
  void AddGeneral(General general);
  void AddCharacter(Character character);

  /// The methods the server may call, bound to this object.
  std::vector<net::RemoteMethod> Methods();

 private:
  net::NetClient* Client() const;
  bool Send(const std::string& method, std::vector<net::WireParam> params, uint8_t command);
  void AddChatLine(const std::string& line);
  void Toast(const std::string& text);
  void EndReport(uint32_t id, bool ok);

  int registerTries_ = 0;
  bool reporting_ = false;
  uint32_t reportUpload_ = 0;
  double nextReportAt_ = 0;  ///< real seconds since start
  engine::Event<uint32_t, bool>::Token uploadToken_ = 0;
};

}  // namespace NetWork
