// The mail reporter: error log entries and the player's problem reports mailed to the makers with the device's details.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/mono_singleton.h"
#include "core/game_saver.h"

/// Where the reports go and how the mail server is reached. Every field is a deployment setting, empty by
/// default; the reporter sends nothing while host or account is empty.
struct MailSettings {
  std::string host;
  int port = 0;                   ///< 0: the SMTP default, 25
  std::string account;            ///< sender address and login name
  std::string authorizationCode;  ///< the account's password; never logged
  std::string reportRecipient;    ///< error reports; empty: the account itself
  std::string feedbackRecipient;  ///< the player's problem reports; empty: none are sent
  std::string assetRecipient;     ///< the technology records of the authoring window; empty: none are sent
  std::string caFile;             ///< PEM file of the authorities to trust; empty: the system's store

  static constexpr const char* kKey = "mail";
  /// The settings file's record under kKey over the defaults; a record that cannot be read is logged and ignored.
  static MailSettings Load();
};
CIV_RECORD(MailSettings, host, port, account, authorizationCode, reportRecipient, feedbackRecipient, assetRecipient,
           caFile)

/// Watches the log stream: every error or exception mails a report of the recent log lines, the extra log
/// and the device. Mails leave through the mail outbox's thread, so logging never waits on the network, and
/// error mails are spaced: errors that come while a report is held back are gathered into the next one.
/// Every error stays in temp until a mail has carried it (ordinary lines push out only lines and errors
/// mailed already); the same error logged again meanwhile is counted on its entry, and a report that
/// cannot hold them all leaves the rest for the next one.
/// A failed send is logged as a warning, which this reporter ignores, so a failure never reports itself.
class SendMail : public MonoSingleton<SendMail> {
 public:
  /// Read from the settings file when the reporter wakes, unless already set up (tests set it directly).
  static inline MailSettings settings;
  /// The game's version text, shown in the subjects: the application version.
  static inline std::string version = GameSaver::kAppVersion;

  static constexpr size_t kOrdinaryLines = 5;      ///< ordinary lines kept in temp
  static constexpr size_t kMaxEntries = 32;        ///< entries kept in temp in all
  static constexpr size_t kMaxEntryBytes = 8192;   ///< one entry, cut to whole characters
  static constexpr size_t kMaxLogBytes = 16384;    ///< log_, whose oldest lines go first
  static constexpr size_t kMaxFieldBytes = 8192;   ///< the player's address and remark
  static constexpr size_t kMaxReportBytes = 65535; ///< a whole report body
  static constexpr double kErrorMailSpacing = 60;  ///< real seconds from one error mail to the next
  static constexpr size_t kMaxHeldBack = 256;      ///< different errors waiting for a mail, at most

  std::vector<std::string> temp;  ///< recent log entries, oldest first (main thread)
  std::string log_;               ///< the extra log text (main thread)
  std::string MyStrBulder;        ///< the last report built
  bool IsSendErrorEmail = true;   ///< not read
  std::string errorImage;         ///< not used

  void Awake() override;
  void OnDestroy() override;
  /// Takes the entries other threads logged and sends the error report that was held back once its time has come;
  /// logs the failures the outbox reported.
  void Update() override;

  /// The log hook, subscribed to the log stream on wake. Any thread may call it: entries from other threads
  /// wait for the next frame on the main thread.
  void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);

  /// Appends a line to the extra log (CR LF, then msg).
  void AddLog(const std::string& msg);
  /// Builds and sends the error report, or holds it back until the spacing since the last one has passed.
  void GetErrorInfo(const std::string& str);
  /// Builds and sends the player's problem report with the save library's default file attached (when it
  /// exists); false when the reporter or the feedback recipient is not set.
  bool GetErrorInfoButton(const std::string& emailAddress, const std::string& report);
  /// The error mail, to the report recipient.
  void SendEm(const std::string& enginePath, const std::string& content);
  /// The feedback mail, to targetAddress.
  void SendEm(const std::string& enginePath, const std::string& content, const std::string& title,
              const std::string& targetAddress);

  /// A mail of files with an empty body to the asset recipient. done(ok) runs on the main thread, in a later
  /// Update, once the outbox is through with the mail (a mail dropped by a reset never calls it). False, and
  /// done is never called, when the reporter or the asset recipient is not set.
  bool SendFiles(const std::string& subject, const std::vector<std::filesystem::path>& files,
                 std::function<void(bool ok)> done);

  /// The reporter sends: host and account are set.
  static bool Configured();

 private:
  struct Handoff;  // entries and send failures passed to the main thread
  void Record(const std::string& message, const std::string& stackTrace, engine::LogType type);
  /// The report body; with carried, marks the entries it lists (carried[i] for temp[i]).
  std::string BuildReport(const std::string* emailAddress, const std::string* remark,
                          std::vector<bool>* carried = nullptr) const;
  void Post(const std::string& subject, const std::string& content, const std::string& to,
            const std::vector<std::filesystem::path>& files, uint64_t doneId = 0);

  std::shared_ptr<Handoff> handoff_;
  std::thread::id mainThread_;
  void Trim(size_t keep);
  /// For each entry of temp: 0, or how many times the error it holds was logged while no mail carried it.
  std::vector<size_t> held_;
  size_t droppedErrors_ = 0;    ///< errors past kMaxHeldBack, told in the next mail
  bool errorPending_ = false;   ///< an error report waits for its turn
  bool reporting_ = false;      ///< a report is being built: what it logs waits for the next one
  double nextErrorMailAt_ = 0;  ///< real seconds since start
  uint64_t nextDoneId_ = 1;
  std::map<uint64_t, std::function<void(bool)>> pendingDone_;  ///< SendFiles' callbacks (main thread)
};
