// The community reward and its codes.
#include "services/group_reword.h"

#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/storage/save_file.h"
#include "services/reward_cmd.h"
#include "shell/sound_manager.h"

// Offers a one-time money reward sized by the current age and acts on codes typed into a box.
// StartInit runs two routines: one refreshes the offer and button every game second, the other
// ends both after 120 real seconds. CheckPassCode compares the input with the codes loaded on
// wake, and a claim pays the amount that ShowGroupReward last stored in groupui. The groupReword
// flag in GameData records the claim and keeps the button from being shown again.
GroupRewardSettings GroupRewardSettings::Load() {
  try {
    return SaveFile::Load<GroupRewardSettings>(kKey, GroupRewardSettings{}, GameSaver::ConfigSettings());
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("设置文件的社区口令无法读取: ") + e.what());
    return GroupRewardSettings{};
  }
}

// The amounts are 64-bit because 6,500,000,000 exceeds the 32-bit maximum of 2,147,483,647. Zero
// for other ages means no offer, which OnReward tests for.
BigInteger GroupReword::RewardFor(AgeType age) {
  switch (age) {
    case AgeType::PrimitiveAge: return BigInteger(int64_t{3'000'000});
    case AgeType::StoneAge: return BigInteger(int64_t{26'000'000});
    case AgeType::CopperAge: return BigInteger(int64_t{12'000'000});
    case AgeType::IronAge: return BigInteger(int64_t{300'010'000});
    case AgeType::EmpireAge: return BigInteger(int64_t{6'500'000'000});
    default: return BigInteger(int64_t{0});
  }
}

void GroupReword::Awake() {
  MonoSingleton<GroupReword>::Awake();
  const GroupRewardSettings codes = GroupRewardSettings::Load();
  passCode = codes.passCode;
  grantPassCode = codes.grantPassCode;
  cheatPassCode = codes.cheatPassCode;
}

void GroupReword::Start() {
  GameSaver* saver = GameSaver::InstanceIfAny();
  if (saver == nullptr || InstanceIfAny() != this) return;
  saver->OnBoot.Subscribe(BootPhase::CommunityRewardCheck, [this] { if (!GameData::I().groupReword) StartInit(); }, this);
  saver->OnBoot.Subscribe(BootPhase::CommunityRewardTaken, [this] { if (GameData::I().groupReword) StopAll(); }, this);
}

void GroupReword::OnDestroy() {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnBoot.UnsubscribeOwner(this);
}

void GroupReword::StartInit() {
  if (rewardButton != nullptr) rewardButton->SetActive(false);
  // Without this, a second StartInit would leave the old HideTimer running, and it would end the
  // new offer early.
  StopAllCoroutines();
  StartCoroutine(Check());
  StartCoroutine(HideTimer());
}

void GroupReword::StopAll() {
  StopAllCoroutines();
  if (rewardButton != nullptr) rewardButton->SetActive(false);
}

engine::Routine GroupReword::Check() {
  for (;;) {
    ShowGroupReward();
    co_await engine::WaitForSeconds(kCheckSeconds);
  }
}

engine::Routine GroupReword::HideTimer() {
  co_await engine::WaitForSecondsRealtime(kShowSeconds);
  // Comes last because it stops this routine along with Check.
  StopAll();
}

void GroupReword::ShowGroupReward() {
  const BigInteger money = RewardFor(PlayerInfo::currentAge());
  if (groupui != nullptr) {
    groupui->money = money;
    if (groupui->amount != nullptr) groupui->amount->text = FormatEx::Format(money);
  }
  const GameData& data = GameData::I();
  // With upLoadIndex at 9 the button stays hidden, at 10 it may appear. The amount above is
  // refreshed either way, so it follows a change of age.
  if (rewardButton != nullptr && !data.groupReword && !rewardButton->activeSelf() && data.upLoadIndex > kMinSaves)
    rewardButton->SetActive(true);
}

void GroupReword::CheckPassCode() {
  const std::string typed = inputField != nullptr ? inputField->text() : std::string();
  // An empty code is switched off: nothing typed, or typed empty, ever matches it.
  auto matches = [&typed](const std::string& code) { return !code.empty() && typed == code; };
  // The first match wins, so if two codes were set alike the later one would be out of reach.
  if (matches(passCode)) {
    OnReward();
  } else if (matches(grantPassCode)) {
    OnRewardAdm();
  } else if (matches(cheatPassCode)) {
    if (cheatMode != nullptr) {
      cheatMode->SetActive(true);
    } else {
      Debug::LogWarning("开发者面板不在此版本中");
    }
  } else {
    if (error != nullptr) error->SetActive(true);
    // Returns before the routines are stopped, so the offer goes on and the player can try again.
    return;
  }
  if (error != nullptr) error->SetActive(false);
  // Check would otherwise bring the button back within a second after a code that leaves
  // groupReword unset.
  StopAllCoroutines();
}

void GroupReword::HideAll() {
  if (rewardButton != nullptr) rewardButton->SetActive(false);
  if (rewardMask != nullptr) rewardMask->SetActive(false);
}

void GroupReword::OnReward() {
  const BigInteger money = groupui != nullptr ? groupui->money : BigInteger();
  const CommandResult claimed = servicescmd::ClaimCommunityReward(money);
  if (!claimed.ok) {
    // An age without an offer has nothing to claim: the reward stays open for this game.
    if (claimed.reason == servicescmd::kNothingOffered) Debug::Log("当前时代没有社区奖励");
    HideAll();
    return;
  }
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayReward();
  HideAll();
}

void GroupReword::OnRewardAdm() {
  servicescmd::GrantCodeMoney(BigInteger(kGrantMoney));
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayReward();
  HideAll();
}

void GroupReword::OpenBox() {
  if (rewardMask != nullptr) rewardMask->SetActive(true);
  // Hides the notice left by an earlier wrong code.
  if (error != nullptr) error->SetActive(false);
}

void GroupReword::CloseBox() {
  if (rewardMask != nullptr) rewardMask->SetActive(false);
}
