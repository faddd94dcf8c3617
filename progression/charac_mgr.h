// Officials: recruiting with prestige, the official's bonus, upgrading and dismissing, and the officials panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/ui.h"

class CharacterDetial;

/// Two officials are one when their codes are equal.
inline bool SameCharacter(const Character& a, const Character& b) { return a.id == b.id; }

/// The officials panel and the rules of recruiting. Persistent state is the record's `officalData`.
class CharacMgr : public MonoSingleton<CharacMgr> {
 public:
  static constexpr int32_t kRecrewCost = 40;
  static constexpr int32_t kUpgradeCost = 25;
  static constexpr int32_t kMaxLevel = 5;
  static constexpr int32_t kAdsPrestige = 50;

  engine::OrderedMap<int32_t, float> CharacterCongig;  ///< rarity → bonus ratio
  std::vector<std::string> allCharacterNameM;          ///< names officials and generals are given
  std::vector<std::string> allCharacterSprite;         ///< portrait picture names
  std::optional<Character> currentCharacter;           ///< recruited, not yet taken
  std::string currentC;                                ///< id of the official last chosen in the list
  CharacterDetial* characterDetial = nullptr;

  // The panel.
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* root = nullptr;          ///< parent of the cards
  engine::SceneObject* cardTemplate = nullptr;  ///< a CharacterUI (hidden)
  engine::Button* reCrewButton = nullptr;
  engine::SceneObject* recrewPanel = nullptr;
  engine::SceneObject* reCrewroot = nullptr;
  engine::Button* collectRecrewButton = nullptr;
  engine::Text* recrewCost = nullptr;
  engine::Text* characterAmount = nullptr;
  engine::Text* persige = nullptr;
  engine::SceneObject* notEnoughPlaceMask = nullptr;
  engine::Button* adsButton = nullptr;               ///< an ad for kAdsPrestige prestige
  engine::SceneObject* collectRewardMask = nullptr;  ///< says the ad's prestige arrived

  /// A rarity-4 official was drawn (its name): the chat announces it.
  engine::Event<const std::string&> OnRareRecruit;

  /// How the panel draws an official on a card (the recruit panel's card takes no press) and in the detail
  /// pane (null: the pane is emptied). The officials' windows set both once, before any scene is built.
  static inline void (*showCard)(engine::SceneObject* card, const Character& character, bool takesPress) = nullptr;
  static inline void (*showDetail)(CharacterDetial* pane, const Character* character) = nullptr;

  /// Loads the rarity ratios, the names and the portraits.
  void Awake() override;
  /// While the panel is open, its prestige and the recruit button follow the record.
  void Update() override;

  /// Opens and rebuilds the panel; with hideDetial the detail pane is emptied.
  void Show(bool hideDetial);
  void Close();
  /// The ad button: through the one ad entry (under the day's cap), kAdsPrestige prestige and the mask.
  void OnAdsButtonClcik();
  /// The recruit button: the command `progcmd::RecruitOfficial`, then the recruit's card.
  void OnRecrew();
  /// Shows the waiting recruit on the recruit panel's card.
  void GetCharacter();
  /// The recruit panel's take button: the official joins the list.
  void CollectCharacter();
  /// A new official from the record's next pre-rolled pair and the plain draws.
  Character Generate();
  /// The rarity a pre-rolled roll of 0 to 100 gives.
  static int32_t RarityOfRoll(int32_t roll);
  void AddPeisage(int amount);
  /// The prestige figure and the recruit button's state.
  void RefreshPersige();
  /// An official chosen on its card.
  void OnClick(const std::string& id);
  float GetRarityRatio(int32_t level) const;

  /// The official's bonus: its rarity's ratio doubled for each level above 1; 0 below level 1.
  static float FixAmount(const Character& character);
  /// FixAmount × 100 in the general format, then "%".
  static std::string FixText(const Character& character);
  /// The official of that id in the record's list, or null (for use at once: the list may move).
  static Character* Find(const std::string& id);
  /// The upgrade threshold of a level: the roll (0 to 1000) must be below it.
  static int32_t UpgradeThreshold(int32_t level);
};
