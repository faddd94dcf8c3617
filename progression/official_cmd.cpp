// The player's actions on the officials and the generals.
#include "progression/official_cmd.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/game_data.h"
#include "core/player_info.h"
#include "core/sat_math.h"
#include "progression/daily_cmd.h"
#include "progression/daily_mission_mgr.h"
#include "progression/charac_mgr.h"
#include "progression/legacy.h"
#include "progression/official_manager.h"
#include "progression/recruit_draws.h"

namespace progcmd {

// The recruit is parked in CharacMgr::currentCharacter, not in allCharacter, so the roster count
// tested here grows only when TakeRecruit runs.
CommandResult RecruitOfficial() {
  OfficalData& d = OfficialManager::Data();
  // The button's state may be older than the prestige and the list: both are judged again at the press.
  if (static_cast<int32_t>(d.allCharacter.size()) >= d.maxCharacterCount) return CommandResult::Refused(kOfficialsFull);
  // Prestige exactly equal to kRecrewCost is enough and leaves 0. All refusals come before the
  // draw, so a refused press changes nothing.
  if (d.prestige < CharacMgr::kRecrewCost) return CommandResult::Refused(kNoPrestige);
  CharacMgr* mgr = CharacMgr::Instance();
  mgr->currentCharacter = mgr->Generate();
  Legacy::AddRecrewTime(1);
  // Listeners of the rare recruit run before the prestige is taken below, so they still see the
  // old amount.
  if (mgr->currentCharacter->rarity == 4) mgr->OnRareRecruit.Invoke(mgr->currentCharacter->chaName);
  OfficialManager::Data().prestige -= CharacMgr::kRecrewCost;
  return CommandResult::Done();
}

// The reference edits the record in place. A refusal returns before it is taken, so the prestige
// then stays as it was.
CommandResult PrestigeFromAd(int32_t amount) {
  if (DailyMissionMgr::IsAdsLimit()) return CommandResult::Refused(kAdsUsedUp);
  int32_t& prestige = OfficialManager::Data().prestige;
  // The sum is limited to the int32 range instead of wrapping, so a nearly full record cannot turn
  // negative through a reward.
  prestige = citymath::SatI32(citymath::SatAdd(prestige, amount));
  return CommandResult::Done();
}

// Uses InstanceIfAny, so a missing manager counts as nobody waiting.
CommandResult TakeRecruit() {
  CharacMgr* mgr = CharacMgr::InstanceIfAny();
  // Taken once: a second press of the button finds nobody waiting.
  if (mgr == nullptr || !mgr->currentCharacter) return CommandResult::Refused(kNoRecruit);
  OfficialManager::Data().allCharacter.push_back(std::move(*mgr->currentCharacter));
  // Moving the character out leaves the holder still set, with an emptied character inside.
  // Without this reset a second press would pass the check above and add that shell to the roster.
  mgr->currentCharacter.reset();
  return CommandResult::Done();
}

CommandResult UpgradeOfficial(const std::string& characterId, bool* raised) {
  // Cleared before any check, so each refusal also reports false. A caller tells a failed draw
  // from a refusal by the returned result, not by this flag.
  if (raised != nullptr) *raised = false;
  OfficalData& d = OfficialManager::Data();
  Character* c = CharacMgr::Find(characterId);
  if (c == nullptr) return CommandResult::Refused(kNoOfficial);
  if (c->level >= CharacMgr::kMaxLevel) return CommandResult::Refused(kMaxLevel);
  if (d.prestige < CharacMgr::kUpgradeCost) return CommandResult::Refused(kNoPrestige);
  // Counted before the draw, so a failed attempt counts and costs as much as a successful one.
  Legacy::AddCharacterUpgradeTime(1);
  d.prestige -= CharacMgr::kUpgradeCost;
  // The outcome is drawn and kept with the payment: a quit or a save during the animation cannot part them.
  const int32_t roll = GameData::I().GetUpgradeChance();
  // The threshold is taken from the level before the rise, and the comparison is strict: with a
  // threshold of 40, a roll of 39 succeeds and 40 fails.
  const bool success = roll < CharacMgr::UpgradeThreshold(c->level);
  if (success) {
    c->level = std::min(c->level + 1, CharacMgr::kMaxLevel);
    // A seat holds its own copy of the official and the bonuses are summed in advance, so both
    // would stay at the old level without this.
    OfficialManager::Instance()->RefreshFix();
  }
  if (raised != nullptr) *raised = success;
  return CommandResult::Done();
}

// An official holds one office at a time: the old seat is emptied before the new one is written.
// Whoever sat in the target office is overwritten there but stays in the roster.
CommandResult SeatOfficial(const std::string& characterId, const std::string& office) {
  const Character* c = CharacMgr::Find(characterId);
  if (c == nullptr) return CommandResult::Refused(kNoOfficial);
  if (office.empty()) return CommandResult::Refused(kNoOffice);
  const Character chosen = *c;
  OfficialManager* mgr = OfficialManager::Instance();
  if (const std::string held = OfficialManager::GetOfficeByCharacter(chosen); !held.empty()) mgr->DisEquipOff(held);
  OfficialManager::Data().characterList[office] = chosen;
  // Needed even though DisEquipOff may have refreshed already: that ran before the new seat was
  // filled.
  mgr->RefreshFix();
  return CommandResult::Done();
}

CommandResult DismissOfficial(const std::string& characterId) {
  const Character* c = CharacMgr::Find(characterId);
  if (c == nullptr) return CommandResult::Refused(kNoOfficial);
  // Unseated before the erase below, since c points at the official about to be removed. For one
  // without an office the name is empty and DisEquipOff does nothing.
  OfficialManager::Instance()->DisEquipOff(OfficialManager::GetOfficeByCharacter(*c));
  std::erase_if(OfficialManager::Data().allCharacter, [&](const Character& x) { return x.id == characterId; });
  return CommandResult::Done();
}

// Repeats the two conditions of RecruitGeneral, so a change to one must be made in both. With a
// cost of 50, a prestige of 50 passes and 49 does not.
bool CanRecruitGeneral() {
  const GameData& d = GameData::I();
  return static_cast<int>(d.allGenerals.size()) < PlayerInfo::GENERAL_LIMIT &&
         d.officalData.prestige >= kGeneralRecruitCost;
}

CommandResult RecruitGeneral(General* recruited) {
  GameData& d = GameData::I();
  // The button's state may be older than the prestige and the list: both are judged again at the press.
  if (static_cast<int>(d.allGenerals.size()) >= PlayerInfo::GENERAL_LIMIT) return CommandResult::Refused(kGeneralsFull);
  if (d.officalData.prestige < kGeneralRecruitCost) return CommandResult::Refused(kNoPrestige);
  d.officalData.prestige -= kGeneralRecruitCost;
  // The codes already in use, which are the map's keys, are gathered for GetCode below.
  std::vector<std::string> codes;
  for (const auto& [code, g] : d.allGenerals) codes.push_back(code);
  const CharacMgr* names = CharacMgr::Instance();
  General general;
  general.chaName = RecruitDraws::Pick(names->allCharacterNameM);
  general.spriteId = RecruitDraws::Pick(names->allCharacterSprite);
  general.sncCode = GetSCN::GetCode(codes);
  general.tacticID = d.GetGeneralChance();
  // The copy must be taken before the move in the next statement, which leaves the local general
  // emptied.
  if (recruited != nullptr) *recruited = general;
  d.AddGeneral(std::move(general));
  return CommandResult::Done();
}

CommandResult LeadGeneral(const std::string& code) {
  GameData& d = GameData::I();
  // An empty code skips the lookup and clears the lead. Any other code must be a key of
  // allGenerals, so currentGeneral never gets an unknown one here.
  if (!code.empty() && !d.allGenerals.contains(code)) return CommandResult::Refused(kNoGeneral);
  d.currentGeneral = code;
  return CommandResult::Done();
}

CommandResult DismissGeneral(const std::string& code) {
  GameData& d = GameData::I();
  if (code.empty() || !d.allGenerals.contains(code)) return CommandResult::Refused(kNoGeneral);
  // Clears the lead so that currentGeneral does not keep a code whose general is gone.
  if (d.currentGeneral == code) d.currentGeneral = "";
  d.allGenerals.erase(code);
  return CommandResult::Done();
}

}  // namespace progcmd
