// Officials: recruiting from the record's pre-rolled pairs, the bonus of an official, the panel and its cards.
#include "progression/charac_mgr.h"

#include <algorithm>
#include <cmath>

#include "core/ad_entry.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/notice.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "progression/official_cmd.h"
#include "progression/official_data.h"
#include "progression/official_manager.h"
#include "progression/recruit_draws.h"
#include "shell/window_controls.h"
#include "shell/window_ui.h"

// Recruits officials and shows them in the panel. Generate builds an official from a chance held
// in the game record plus a drawn name, picture and code; OnRecrew asks for the recruit and shows
// its card, and CollectCharacter takes it and redraws the list. The officials and the prestige
// live in OfficialManager's data, which both the rules and the panel read, so the panel is
// refreshed after a change and keeps no copy of its own. Cards are pooled and drawn through the
// showCard and showDetail hooks.
std::string GetSCN::GetCode(const std::vector<std::string>& exsitCode) {
  const GetSCN* scn = InstanceIfAny();
  // An empty alphabet falls back to the default, since there would be no letter to index. The
  // reference keeps the chosen string alive for the whole function.
  const std::string& alphabet = scn != nullptr && !scn->str.empty() ? scn->str : std::string(kDefaultAlphabet);
  RecruitDraws& draws = RecruitDraws::Source();
  std::string code;
  do {
    for (int i = 0; i < 8; ++i)
      code += alphabet[static_cast<size_t>(draws.Range(0, static_cast<int>(alphabet.size())))];
  } while (std::find(exsitCode.begin(), exsitCode.end(), code) != exsitCode.end());
  return code;
}

namespace {

const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the recruits' draw source",
                                           [] { RecruitDraws::Use(nullptr); });

template <class T, class F>
void LoadInto(std::vector<T> (*load)(), F take) {
  // A failed read is logged and not passed on, so one broken table does not stop the others from
  // loading. Records taken before the error stay.
  try {
    for (const T& record : load()) take(record);
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
  }
}

}  // namespace

void CharacMgr::Awake() {
  MonoSingleton<CharacMgr>::Awake();
  CharacterCongig.clear();
  LoadInto(officialdata::LoadConfigs, [this](const CharacterCongif& c) {
    // Entries are stored by level, so a later record replaces the ratio of an earlier one.
    for (const RarityRatio& r : c.rarityRatios) CharacterCongig[r.level] = r.ratio;
  });
  allCharacterNameM.clear();
  LoadInto(officialdata::LoadNames, [this](const CharacterNameAsset& n) {
    allCharacterNameM.insert(allCharacterNameM.end(), n.allCharacterNameM.begin(), n.allCharacterNameM.end());
  });
  allCharacterSprite.clear();
  LoadInto(officialdata::LoadSprites, [this](const CharacterSpiteAsset& s) {
    allCharacterSprite.insert(allCharacterSprite.end(), s.allCharacterSprite.begin(), s.allCharacterSprite.end());
  });
}

// ---- the rules ----

float CharacMgr::GetRarityRatio(int32_t level) const {
  const float* r = CharacterCongig.find(level);
  // An unknown rarity gives 0, and with it an official without a bonus.
  return r != nullptr ? *r : 0.0f;
}

float CharacMgr::FixAmount(const Character& character) {
  const CharacMgr* mgr = InstanceIfAny();
  const float r = mgr != nullptr ? mgr->GetRarityRatio(character.rarity) : 0.0f;
  if (character.level < 1) return 0.0f;
  // Doubled level − 1 times; levels past the last one double no further.
  float amount = r;
  // A ratio of 0.05 at level 3 is doubled twice, to 0.2, which FixText shows as a percentage.
  // Level 1 skips the loop and keeps the plain ratio; a level below 1 has already returned 0.
  for (int32_t l = 2; l <= std::min(character.level, kMaxLevel); ++l) amount *= 2.0f;
  return amount;
}

std::string CharacMgr::FixText(const Character& character) {
  return FormatEx::FloatText(FixAmount(character) * 100.0f) + "%";
}

Character* CharacMgr::Find(const std::string& id) {
  // Records without an id are leftovers that Show removes, so an empty id must not match one.
  if (id.empty()) return nullptr;
  for (Character& c : OfficialManager::Data().allCharacter)
    if (c.id == id) return &c;
  return nullptr;
}

int32_t CharacMgr::RarityOfRoll(int32_t roll) {
  // Tested from the top down, so the first match is the highest rarity: 98 gives 4, 97 gives 3, 71
  // gives 2, 51 gives 1 and 50 gives 0. In the reverse order a 98 would stop at rarity 1.
  if (roll > 97) return 4;
  if (roll > 87) return 3;
  if (roll > 70) return 2;
  if (roll > 50) return 1;
  return 0;
}

int32_t CharacMgr::UpgradeThreshold(int32_t level) {
  switch (level) {
    case 2: return 350;
    case 3: return 150;
    case 4: return 60;
    case 5: return 25;
    // Covers level 1 and also levels outside the table, such as 0 or 6.
    default: return 450;
  }
}

Character CharacMgr::Generate() {
  // The roll and the resource come as one pair from the record, so rarity and bonus resource are
  // not drawn here; the name, the picture and the code are.
  const ChanceByRes chance = GameData::I().GetChance();
  Character c;
  c.chaName = RecruitDraws::Pick(allCharacterNameM);
  c.rarity = RarityOfRoll(chance.chance);
  c.fixResID = chance.resID;
  c.characterSpriteId = RecruitDraws::Pick(allCharacterSprite);
  c.level = 1;
  std::vector<std::string> ids;
  // The ids in use are gathered so that the new code differs from each of them.
  for (const Character& held : OfficialManager::Data().allCharacter) ids.push_back(held.id);
  c.id = GetSCN::GetCode(ids);
  return c;
}

void CharacMgr::AddPeisage(int amount) {
  OfficalData& d = OfficialManager::Data();
  // Added in 64 bits and then clamped, so a gain at the 32-bit maximum stays there instead of
  // wrapping round. There is no floor at zero: a negative amount can take the total below it.
  d.prestige = static_cast<int32_t>(std::clamp<int64_t>(int64_t{d.prestige} + amount, INT32_MIN, INT32_MAX));
}

// ---- recruiting ----

void CharacMgr::RefreshPersige() {
  const OfficalData& d = OfficialManager::Data();
  if (persige != nullptr) persige->text = std::to_string(d.prestige);
  const int32_t held = static_cast<int32_t>(d.allCharacter.size());
  if (reCrewButton != nullptr) {
    reCrewButton->interactable = d.prestige >= kRecrewCost && held < d.maxCharacterCount;
    // A full roster is named before missing prestige, because more prestige would not help then.
    reCrewButton->refusal = held >= d.maxCharacterCount ? "官员已满" : "威望不足，招募官员需要" + std::to_string(kRecrewCost) + "威望";
  }
}

void CharacMgr::Update() {
  // Runs each frame while the panel is open, so prestige gained or spent elsewhere shows without
  // an event.
  if (panel != nullptr && panel->activeSelf()) RefreshPersige();
}

void CharacMgr::OnAdsButtonClcik() {
  notice::Current().Play(notice::Sound::ButtonClick);
  // The offer may be answered after this object is gone, so the callback holds a checked reference
  // and not `this`.
  const engine::Ref<CharacMgr> self(this);
  AdEntry::Current().Offer(
      [self] {
        CharacMgr* m = self.get();
        // The prestige is granted before the object is checked: the player gets the reward even if
        // the panel no longer exists.
        if (!progcmd::PrestigeFromAd(kAdsPrestige).ok) return;
        if (m == nullptr) return;
        if (m->collectRewardMask != nullptr) m->collectRewardMask->SetActive(true);
        m->RefreshPersige();
      },
      true);
}

void CharacMgr::OnRecrew() {
  if (!progcmd::RecruitOfficial().ok) {
    RefreshPersige();
    return;
  }
  if (recrewPanel != nullptr) {
    recrewPanel->SetActive(true);
    MoveToLastSibling(recrewPanel);
  }
  GetCharacter();
  RefreshPersige();
}

void CharacMgr::GetCharacter() {
  GameObjectPool* pool = GameObjectPool::Instance();
  // The old card is cleared before the check for a recruit, so an empty result does not leave the
  // last official on show.
  if (reCrewroot != nullptr) pool->CollectChildren(reCrewroot);
  notice::Current().Play(notice::Sound::Recruit);
  if (!currentCharacter) return;
  if (reCrewroot != nullptr && cardTemplate != nullptr)
    if (engine::SceneObject* card = pool->Create(cardTemplate, reCrewroot)) {
      if (showCard != nullptr) showCard(card, *currentCharacter, false);
    }
}

void CharacMgr::CollectCharacter() {
  if (recrewPanel != nullptr) recrewPanel->SetActive(false);
  // Must come before Show, which draws the list and the count from the officials held.
  progcmd::TakeRecruit();
  Show(true);
}

// ---- the panel ----

void CharacMgr::Show(bool hideDetial) {
  if (panel == nullptr) return;
  panel->SetActive(true);
  MoveToLastSibling(panel);
  if (recrewCost != nullptr) recrewCost->text = std::to_string(kRecrewCost);
  RefreshPersige();
  OfficalData& d = OfficialManager::Data();
  if (characterAmount != nullptr)
    characterAmount->text = " " + std::to_string(d.allCharacter.size()) + "/" + std::to_string(d.maxCharacterCount);
  GameObjectPool* pool = GameObjectPool::Instance();
  if (root != nullptr) pool->CollectChildren(root);
  // Removes the entries from the data itself, not just from view. It comes before the cards are
  // drawn and the places are counted.
  std::erase_if(d.allCharacter, [](const Character& c) { return c.id.empty(); });
  if (root != nullptr && cardTemplate != nullptr) {
    for (const Character& c : d.allCharacter)
      if (engine::SceneObject* card = pool->Create(cardTemplate, root))
        if (showCard != nullptr) showCard(card, c, true);
    LayoutScrollList(root, 4);
  }
  // A null official empties the detail view, so it does not keep showing an earlier selection.
  if (hideDetial && characterDetial != nullptr && showDetail != nullptr) showDetail(characterDetial, nullptr);
  if (collectRewardMask != nullptr) collectRewardMask->SetActive(false);
  const int32_t held = static_cast<int32_t>(d.allCharacter.size());
  // Refreshed a second time because the removal above may have freed a place and so changed
  // whether recruiting is allowed.
  RefreshPersige();
  if (notEnoughPlaceMask != nullptr) notEnoughPlaceMask->SetActive(held >= d.maxCharacterCount);
}

void CharacMgr::Close() {
  if (panel != nullptr) panel->SetActive(false);
}

void CharacMgr::OnClick(const std::string& id) {
  const Character* c = Find(id);
  if (c == nullptr) return;
  // The id is remembered instead of the pointer, which would not survive a change to the vector.
  // An unknown id has already returned and leaves the selection alone.
  currentC = id;
  if (characterDetial != nullptr && showDetail != nullptr) showDetail(characterDetial, c);
  notice::Current().Play(notice::Sound::LegacyClick);
}
