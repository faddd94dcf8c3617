// The technology authoring window, a developer tool: a technology is typed in with its conditions and bonuses,
// priced by the design formula, saved as the game's own technology record under the data folder's
// "Technology", kept as an authoring record with a backup per asset, and mailed to the makers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/json.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "progression/tech_data.h"

CIV_RECORD(ProductFixSO, resID, rate)

/// The authoring record: what the window edits, keeps under the key "techAssets" and writes as a backup
/// (fields in this order, enumerations as numbers).
struct TechData {
  std::string name;
  std::string des;
  AgeType age = AgeType::PrimitiveAge;
  TechDiffcult diffcult = TechDiffcult::None;
  std::string assetsName;
  std::string frontTech;  ///< the prerequisite's name; empty for none
  int32_t level = 0;
  int64_t cost = 0;
  int32_t unlockRate = 0;  ///< discovery chance in percent
  std::vector<Res> resNeed;
  std::vector<ProductFixSO> productFixs;

  /// The game's technology record of this asset (the format of the data folder "Technology").
  Json ToTechnologyJson() const;
};
CIV_RECORD(TechData, name, des, age, diffcult, assetsName, frontTech, level, cost, unlockRate, resNeed, productFixs)

/// A row of the window: a resource chosen among the resources' names and an amount typed in.
template <class Amount>
class TechAssetRow : public engine::Component {
 public:
  engine::Dropdown* resNeedDropDown = nullptr;
  engine::InputField* input = nullptr;
  Amount amount = 0;
  std::string resID;

  /// The choices and the handlers.
  void Start() override;
  /// Shown again: the first resource, no amount.
  void OnEnable() override;
  /// Back to the pool; Save skips it from then on.
  void Delete();
};
extern template class TechAssetRow<int64_t>;
extern template class TechAssetRow<float>;

/// A condition row: a needed resource and the production it must pass.
class TCResNeedUI : public TechAssetRow<int64_t> {
 public:
  /// Without an amount box of its own, the first one among its children (logged).
  void Start() override;
};

/// An attribute row: a resource and its production bonus (a fraction).
class TCAttribute : public TechAssetRow<float> {};

class CreaterWindowT : public MonoSingleton<CreaterWindowT> {
 public:
  static constexpr const char* kSaveKey = "techAssets";
  static constexpr const char* kBackupFolder = "CreateAssetsBackUp";
  static constexpr const char* kBackupPrefix = "techAsset_";

  std::filesystem::path tempSavingPath;  ///< the keyed file of the last saved record
  TechData temp;

  engine::InputField* techName = nullptr;
  engine::InputField* tecAsshName = nullptr;
  engine::InputField* techDes = nullptr;
  engine::InputField* frontTechName = nullptr;
  engine::InputField* techLevel = nullptr;
  engine::InputField* techCost = nullptr;
  engine::InputField* unlockChance = nullptr;
  engine::Dropdown* agedp = nullptr;
  engine::Dropdown* dropdown = nullptr;  ///< the stage
  engine::Dropdown* allExsitTech = nullptr;
  engine::Button* saveButton = nullptr;
  engine::Text* status = nullptr;  ///< the last outcome, for the designer

  std::vector<std::string> allName;        ///< technologies of the game's data and of the backups
  std::vector<std::string> allAssetsName;  ///< asset names already saved
  static inline engine::OrderedMap<std::string, std::string> names;  ///< resource id → its name
  std::vector<TechData> alldatas;                         ///< the backups' records
  std::vector<std::filesystem::path> allbackUpPaths;      ///< the backups' files
  engine::SceneObject* conditionRoot = nullptr;
  engine::SceneObject* attributeRoot = nullptr;
  engine::SceneObject* conditionTemplate = nullptr;
  engine::SceneObject* attributeTemplate = nullptr;
  std::vector<TCResNeedUI*> allTemp;
  std::vector<TCAttribute*> allattributeTemp;
  bool isSaving = false;  ///< a mail is on its way

  void Awake() override;

  void OnAgeDpChangge(int index);
  void OnDiffChange(int index);
  void OnLevelValueChange(const std::string& text);
  void OnUnlockChanceValueChange(const std::string& text);
  void OnTechCostValueChange(const std::string& text);
  void OnNameValueChange(const std::string& text);
  void OnAssNameValueChange(const std::string& text);
  void OnDesValueChange(const std::string& text);
  void OnFrontValueChange(const std::string& text);
  void OnFrontDropValueChange(int index);

  /// The design formula's research cost of the age, level and stage, into cost and the cost box.
  void CalculateCost();
  /// The cost of the formula: round((d × 0.5 + 1) × round(p × (a × 12000 + 12000) × (L × 0.25 + 1))) with
  /// p = (floor(a / 2) + 1) ^ 2.8, in single precision, halves to even, saturating at the 64-bit bounds.
  static int64_t DesignCost(int age, int level, int stage);
  /// The save button is enabled exactly when name and asset name are new and not empty, the asset name is
  /// a plain file name, and no mail is on its way. Returns that.
  bool CheckCanSave();
  /// A name that may become part of a file name: not empty, no path separator, no "..", no control
  /// character, at most 64 bytes.
  static bool IsPlainName(const std::string& name);
  /// The backups read again; the names, asset names and the prerequisite choices rebuilt.
  void RefreshData();
  /// The rows into the record, the game's record under the data folder, the keyed file, the backup, the
  /// mail of the keyed file; then the lists read again. False, with nothing written, when the record cannot
  /// be saved (the reason is shown).
  bool Save();
  /// As Save, but the mail carries every backup.
  bool SendAll();
  /// A new, empty record.
  void Refresh();
  TCResNeedUI* AddCondition();
  TCAttribute* AddAttribute();
  static std::string GetName(const std::string& type);

  /// The game's record of an asset under the data folder.
  static std::filesystem::path DataRecordPath(const std::string& assetsName);
  static std::filesystem::path BackupPath(const std::string& assetsName);

 private:
  bool Write();
  void SendEm(const std::string& subject, const std::vector<std::filesystem::path>& files);
  void Tell(const std::string& text);
};

/// The window on the canvas, hidden; returns its object.
engine::SceneObject* BuildCreaterWindowT(engine::SceneObject* canvas);
