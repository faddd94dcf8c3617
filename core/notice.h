// What the game's logic tells the player (a toast, a sound, a confirm box, a window to open, a refreshed
// status bar), without knowing the windows that show it. The shell implements it; a scene without the shell
// gets the quiet one, and tests may install the recording one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace notice {

/// The sounds logic asks for, by id; the shell maps each to its clip.
enum class Sound {
  ButtonClick, CellClick, Upgrade, Reward, Lose, MissionComplete, Tip, Industry,
  SwordSwing, BattleOut, Recruit, LegacyClick,
};

/// The parts of the status bar a change of the city redraws; `Industry` brings in the industrial age's panel.
enum class Status { All, Money, ControlPower, Industry };

class Notices {
 public:
  virtual ~Notices() = default;
  virtual void Toast(const std::string& text) = 0;
  virtual void Play(Sound id) = 0;
  /// The saved mute flag of the sound (the forum's page mutes the game while it is open).
  virtual void SetSoundOff(bool off) = 0;
  /// Whether the sound is off; false where the scene has no sound (a voice plays at full volume there).
  virtual bool SoundOff() = 0;
  /// A message box the player closes; a toast where the scene has no box.
  virtual void Message(const std::string& text) = 0;
  /// A teaching tip: its title, its text and the clip that reads it.
  virtual void TeachTip(const std::string& title, const std::string& content, const std::string& clipId) = 0;
  /// A confirm box with its title; onConfirm runs once if the player confirms.
  virtual void Confirm(const std::string& title, std::function<void()> onConfirm) = 0;
  /// Opens the window of that name; false when the scene has none (the caller falls back, e.g. to the log).
  virtual bool Open(const std::string& window) = 0;
  virtual void Refresh(Status part) = 0;
};

/// Says nothing and opens nothing.
class QuietNotices : public Notices {
 public:
  void Toast(const std::string&) override {}
  void Play(Sound) override {}
  void SetSoundOff(bool) override {}
  bool SoundOff() override { return false; }
  void Message(const std::string&) override {}
  void TeachTip(const std::string&, const std::string&, const std::string&) override {}
  void Confirm(const std::string&, std::function<void()>) override {}
  bool Open(const std::string&) override { return false; }
  void Refresh(Status) override {}
};

/// Keeps everything it is told, for tests; a confirm box waits in `confirms` until the test answers it.
class RecordingNotices : public Notices {
 public:
  struct ConfirmBox {
    std::string title;
    std::function<void()> onConfirm;
  };
  std::vector<std::string> toasts;
  std::vector<Sound> sounds;
  std::vector<bool> soundOff;
  std::vector<std::string> messages;
  std::vector<std::string> tips;  ///< "title|content|clip"
  std::vector<ConfirmBox> confirms;
  std::vector<std::string> opened;
  std::vector<Status> refreshed;
  bool openAnswer = false;  ///< what Open answers
  bool soundOffAnswer = false;  ///< what SoundOff answers

  void Toast(const std::string& text) override { toasts.push_back(text); }
  void Play(Sound id) override { sounds.push_back(id); }
  void SetSoundOff(bool off) override { soundOff.push_back(off); }
  bool SoundOff() override { return soundOffAnswer; }
  void Message(const std::string& text) override { messages.push_back(text); }
  void TeachTip(const std::string& title, const std::string& content, const std::string& clipId) override {
    tips.push_back(title + "|" + content + "|" + clipId);
  }
  void Confirm(const std::string& title, std::function<void()> onConfirm) override {
    confirms.push_back({title, std::move(onConfirm)});
  }
  bool Open(const std::string& window) override {
    opened.push_back(window);
    return openAnswer;
  }
  void Refresh(Status part) override { refreshed.push_back(part); }
};

/// The notices in use: the one installed by Use, else the front end's default, else the quiet one.
Notices& Current();
/// Installs notices until the process-state reset (null: back to the default).
void Use(Notices* notices);
/// The front end's notices, used when none is installed; registered once at start by the shell.
bool SetDefault(Notices* notices);

}  // namespace notice
