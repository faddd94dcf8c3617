// The world chat: the sliding box with its three tabs, the one-line preview, the input and name entry, the
// coloured broadcast lines and the short server messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/big_integer.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "services/list_viewport.h"

/// A short server message: shown, then taken back by the object pool after kShowSeconds of real time.
class ServerMsgUI : public engine::Component {
 public:
  static constexpr float kShowSeconds = 10;
  engine::Text* text = nullptr;
  void Show(const std::string& c);

 private:
  engine::Routine HideLater();
};

/// A tap-toggled connection indicator; it never touches the connection.
class ConnetButton : public engine::Component {
 public:
  bool isConnet = false;
  engine::SceneObject* green = nullptr;
  engine::SceneObject* red = nullptr;
  engine::SceneObject* connetICon = nullptr;
  void OnClick();
};

/// What the two statistics shares tell of the player's civilisation.
struct CivilisationFigures {
  std::string playerName;
  std::string civilisation;  ///< localised civilisation type
  std::string age;           ///< localised current age
  std::string rankTitle;     ///< title of the noble rank
  int64_t totalSource = 0;
  int32_t buildAndUpgradeCount = 0;
  int32_t warWinCount = 0;
  int32_t tradeMissionCount = 0;
  BigInteger money;
  float stability = 0;  ///< 0 to 1
  BigInteger lastGdp;
  int64_t battleForce = 0;
  int64_t population = 0;
};

/// One per game scene. Lines the player types and the broadcasts go out through OnMsgSend and are shown
/// only when the server sends them back. Lengths are counted in UTF-16 units, as the server counts them.
///
/// A received line is a broadcast only when it has the exact shape of one the game composes (a colour tag
/// of a broadcast around a body without tags): it is drawn in colour in the achievements tab. Every other
/// line, whatever tags it holds, is a player's line, drawn as plain text in the chat tab and the preview,
/// so a player cannot pass a line off as a broadcast; a typed line of that shape is sent with its angle
/// brackets in their full-width forms.
class ContentBox : public MonoSingleton<ContentBox> {
 public:
  static constexpr size_t kLineLimit = 40;  ///< longest line that can be sent
  static constexpr size_t kNameMin = 3;
  static constexpr size_t kNameMax = 6;
  static constexpr size_t kListLimit = 250;  ///< a tab drops its oldest line once it holds more
  /// Longest received line kept (UTF-16 units): a broadcast or a typed line is far shorter, so a line
  /// past it comes from another client and is cut, with an ellipsis, before it is matched or drawn.
  static constexpr size_t kDisplayLimit = 400;
  static constexpr float kSendCoolDown = 0.5f;   ///< game seconds between two typed lines
  static constexpr float kShareCoolDown = 60;    ///< game seconds between two statistics shares
  static constexpr int kLineFontSize = 24;
  static constexpr const char* kFallbackName = "某遥远的文明";

  engine::InputField* input = nullptr;
  engine::Button* send = nullptr;
  engine::Text* text = nullptr;  ///< template of one line
  engine::SceneObject* root = nullptr;        ///< all lines
  engine::SceneObject* achiveroot = nullptr;  ///< broadcasts
  engine::SceneObject* chatroot = nullptr;    ///< players' lines and connection lines
  std::vector<engine::Ref<engine::Text>> allText, allTextAc, allTextChat;  ///< each tab's lines, oldest first
  engine::Text* lastContent = nullptr;  ///< the preview shown while the box is closed
  engine::SceneObject* lastGo = nullptr;  ///< the collapsed preview
  engine::SceneObject* go = nullptr;      ///< the sliding box
  engine::Vec2 inp, outp;                 ///< its open and closed positions
  engine::SceneObject* setNameBpx = nullptr;
  engine::InputField* nameInput = nullptr;
  engine::Button* enterNameButton = nullptr;
  ListViewport* scrollView = nullptr;  ///< shows the visible tab
  engine::SceneObject* serverCBox = nullptr;  ///< template of the server-message box
  engine::SceneObject* serverRoot = nullptr;
  engine::Event<const std::string&> OnMsgSend;  ///< a line to send
  bool canSend = true;
  bool canSendAhicvement = true;

  /// The registered box announces the age-ups and the achievements in the chat.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Opens the box, or the name entry when the player has no name yet.
  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  void ChangeNormal();
  void ChangeAchive();
  void ChangeChat();
  void OnNameChangeed(const std::string& name);
  /// Asks the server for the typed name; the name entry closes when the server accepts it. Offline a toast
  /// says the game is not connected.
  void OnEnterName();
  static constexpr const char* kOfflineText = "未连接到服务器，暂时无法设置名字";
  /// The server's answer to a name asked for.
  void OnNameAnswer(bool accepted);
  void OnContentLableChange(const std::string& line);
  void Send();
  void ChooseGender(int gender);
  /// A line from the server, cut to kDisplayLimit.
  void AddText(const std::string& received);
  /// Empties every tab and the preview; the lines go back to the object pool.
  void Clear();
  void ServerChat(const std::string& msg);

  // ---- broadcasts: the game's subsystems call these ----
  /// An achievement earned, by its name.
  void Acivment(const std::string& content);
  /// The player entered the current age.
  void SendAgeUpMasg();
  /// A legendary official recruited, by name.
  void SendRarityCharacter(const std::string& name);
  /// The two share buttons; they share one cool-down.
  void SendPlayerAhcivement();
  void SendPlayerCurrentAhcivement();

  // ---- the texts ----
  static size_t Utf16Length(std::string_view utf8);
  /// A line goes out when it is UTF-8 of at most kLineLimit units.
  static bool CanSendLine(const std::string& line);
  static bool ValidName(const std::string& name);
  /// Whether a received line is one of the broadcasts the game composes.
  static bool IsBroadcast(std::string_view line);
  /// The line as it is kept and drawn: whole when it has at most kDisplayLimit units, else its head of
  /// kDisplayLimit - 1 units (never a split character) and "…".
  static std::string ForDisplay(const std::string& line);
  static std::string AchievementLine(const std::string& playerName, const std::string& achievement);
  static std::string AgeUpLine(const std::string& playerName, const std::string& age);
  static std::string RareRecruitLine(const std::string& playerName, const std::string& official);
  static std::string AchievementShareLine(const CivilisationFigures& f);
  static std::string InfoShareLine(const CivilisationFigures& f);
  /// The player's civilisation as it stands.
  static CivilisationFigures CurrentFigures();

 private:
  void Append(std::vector<engine::Ref<engine::Text>>& list, engine::SceneObject* container, const std::string& str,
              bool broadcast);
  void ShowTab(engine::SceneObject* container);
  void MoveBox(engine::Vec2 to);
  void Broadcast(const std::string& line);
  bool StartShare();
  engine::Routine SendCoolDown();
  engine::Routine ShareCoolDown();
  bool open_ = false;
  bool wired_ = false;
};
