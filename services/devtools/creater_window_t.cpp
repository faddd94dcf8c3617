// The technology authoring window: field handlers, the design formula, the backups, saving and the mail.
#include "services/devtools/creater_window_t.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "city/city_data.h"
#include "core/game_object_pool.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/assets.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/save_file.h"
#include "engine/time.h"
#include "engine/ui_build.h"
#include "services/devtools/send_mail.h"

namespace ui = engine::ui;
namespace stdfs = std::filesystem;

namespace {

// Resource ids in the order of the resource data, for the rows' choices.
std::vector<std::string> resourceOrder;

// Both containers are cleared together: Awake fills them only while names is empty, so clearing
// names alone would append every resource to resourceOrder a second time.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the authoring window's resource names", [] {
  CreaterWindowT::names.clear();
  resourceOrder.clear();
});

// The two widget pointers go through the clone map instead of being copied as they stand; the
// amount and the resource id are plain values. A new pointer field in a row needs a line of its
// own here.
template <class Row>
void CopyRow(const Row& from, Row& to, const CloneMap& map) {
  to.resNeedDropDown = map(from.resNeedDropDown);
  to.input = map(from.input);
  to.amount = from.amount;
  to.resID = from.resID;
}
// These constants exist for their initialisers, which register the copy functions while the
// program's statics are set up.
const bool kConditionCopy = ComponentCopy::Register<TCResNeedUI>(CopyRow<TCResNeedUI>);
const bool kAttributeCopy = ComponentCopy::Register<TCAttribute>(CopyRow<TCAttribute>);

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  // Text of nothing but blanks ends here, so the search from the back is sure to find a character.
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

/// The whole text as a number of T (spaces around and a leading '+' allowed); false when it is none.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  std::string t = Trim(text);
  // std::from_chars does not accept a leading plus, so it is taken off first.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  T v{};
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The parse must reach the end of the text: "12abc" is refused, and so is "0.05" for an integer
  // T, where parsing stops at the point.
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  // std::from_chars also reads "inf" and "nan" for floating-point types; neither may become an
  // amount or a rate.
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(v)) return false;
  }
  // The output is written only on success, so a field that is empty or half typed leaves the last
  // good value in place.
  out = v;
  return true;
}

/// Rounds halves to even (the default rounding mode) and saturates at the 64-bit bounds.
int64_t RoundSaturated(float v) {
  // Converting NaN to an integer is undefined, so it is given a value of its own.
  if (std::isnan(v)) return 0;
  const float r = std::nearbyint(v);
  // The literal is 2^63 as a float. INT64_MAX itself has no exact float, so the comparison must
  // include equality to keep the cast below within range.
  if (r >= 9.2233720368547758e18f) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2233720368547758e18f) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

/// The rows under root stacked from the top, the hidden ones left out.
void Stack(engine::SceneObject* root, float rowHeight) {
  if (root == nullptr) return;
  float y = 0;
  for (engine::SceneObject* child : root->children()) {
    // Hidden rows take no space. With a row height of 56 the visible ones start at 0, 56 and 112,
    // each 52 high, which leaves a gap of 4.
    if (!child->activeSelf()) continue;
    if (auto* rt = child->GetComponent<engine::RectTransform>()) rt->SetRect(0, y, 620, rowHeight - 4);
    y += rowHeight;
  }
}

// Used for stacking, for the row templates and for the height of both row areas, so they change
// together.
constexpr float kRowHeight = 56;

}  // namespace

// ---- the record ----

Json TechData::ToTechnologyJson() const {
  // The record as the game's technology reader takes it; Write passes it through that reader
  // before saving. Readers find the fields by these exact spellings, so changing a key changes the
  // format.
  Json j = Json::object();
  j["techNanme"] = name;
  j["techDes"] = des;
  // An empty predecessor is written as the marker for "none needed", not as an empty string.
  j["neededTechName"] = frontTech.empty() ? std::string(techdata::kNoneNeed) : frontTech;
  j["cost"] = cost;
  j["level"] = level;
  j["techDiffcult"] = ToString(diffcult);
  j["age"] = ToString(age);
  // The condition type follows from the rows: with none it is None and the resourcesCheck block is
  // left out, and the unlock rate with it. The product fixes below follow the same rule.
  j["conditionType"] = ToString(resNeed.empty() ? TechConditionType::None : TechConditionType::Resources);
  if (!resNeed.empty()) j["resourcesCheck"] = Json{{"chance", unlockRate}, {"resourceNeed", resNeed}};
  j["type"] = ToString(productFixs.empty() ? TechAttributeType::None : TechAttributeType::Product);
  if (!productFixs.empty()) j["productFixes"] = productFixs;
  return j;
}

// ---- rows ----

template <class Amount>
void TechAssetRow<Amount>::Start() {
  // The resources' names to choose from; a choice sets the row's resource.
  if (resNeedDropDown != nullptr) {
    // Options already in the dropdown are dropped first, so that option i is the resource at
    // resourceOrder[i]. The handler and the initial choice below both rely on that match.
    resNeedDropDown->ClearOptions();
    std::vector<std::string> shown;
    for (const std::string& id : resourceOrder) shown.push_back(CreaterWindowT::GetName(id));
    resNeedDropDown->AddOptions(shown);
    resNeedDropDown->onValueChanged.Subscribe(
        [this](int i) {
          if (i >= 0 && static_cast<size_t>(i) < resourceOrder.size()) resID = resourceOrder[static_cast<size_t>(i)];
        },
        this);
    // Filling the list is not a choice by the user, so the resource of the option now showing is
    // taken over here.
    const int v = resNeedDropDown->value();
    if (v >= 0 && static_cast<size_t>(v) < resourceOrder.size()) resID = resourceOrder[static_cast<size_t>(v)];
  }
  // Text that is not a number leaves the amount as it was. The row's amount type decides what
  // counts: "0.05" is accepted by a float row and refused by an int64_t row.
  if (input != nullptr)
    input->onValueChanged.Subscribe([this](const std::string& text) { ParseNumber(text, amount); }, this);
  // A copied template keeps no click handlers: each row wires its own delete button.
  if (engine::SceneObject* del = gameObject()->FindChild("Delete"))
    if (auto* b = del->GetComponent<engine::Button>()) b->onClick.Subscribe([this] { Delete(); }, this);
}

template <class Amount>
void TechAssetRow<Amount>::OnEnable() {
  // A row from the pool may still hold its last use's values, so they are reset on each enable.
  // The setters do not notify, hence resID and amount are set by hand. While the dropdown has no
  // options, resID is left for Start to set.
  if (resNeedDropDown != nullptr) {
    resNeedDropDown->SetValueWithoutNotify(0);
    if (!resourceOrder.empty() && !resNeedDropDown->options.empty()) resID = resourceOrder[0];
  }
  if (input != nullptr) input->SetTextWithoutNotify("");
  amount = 0;
}

template <class Amount>
void TechAssetRow<Amount>::Delete() {
  // The parent is read before the row goes to the pool, so closing the gap does not depend on
  // where the pool puts the row.
  engine::SceneObject* root = gameObject()->parent();
  GameObjectPool::Instance()->Collect(gameObject());
  Stack(root, kRowHeight);
}

// The template's members are defined in this source file, so each amount type in use is
// instantiated here; a row with another type needs its own line.
template class TechAssetRow<int64_t>;
template class TechAssetRow<float>;

void TCResNeedUI::Start() {
  // The field must be found before the base Start runs, since that connects the amount handler
  // only to an input that is set.
  if (input == nullptr) {
    input = gameObject()->GetComponentInChildren<engine::InputField>();
    if (input != nullptr) Debug::Log("条件行的数量输入框取自子物体: " + gameObject()->name());
  }
  TechAssetRow<int64_t>::Start();
}

// ---- the window ----

void CreaterWindowT::Awake() {
  MonoSingleton<CreaterWindowT>::Awake();
  // Write saves the current design to this one file each time, and Save mails it.
  tempSavingPath = engine::Paths::PersistentDataPath() / "CreateAssets" / "techAssets.ta";
  Application::SetTargetFrameRate(60);
  if (allExsitTech != nullptr) allExsitTech->onValueChanged.Subscribe([this](int i) { OnFrontDropValueChange(i); }, this);

  // The resources' names, the first one per id.
  if (names.empty()) {
    // If loading throws, names stays empty: the window goes on without resources to choose from,
    // and a later Awake tries again.
    try {
      for (const ResourceSO& r : citydata::LoadResources()) {
        // A repeated id is skipped for both containers, which keeps one dropdown option per name.
        if (names.contains(r.resID)) continue;
        names[r.resID] = r.resName;
        resourceOrder.push_back(r.resID);
      }
    } catch (const std::exception& e) {
      Debug::LogWarning(std::string("科技资产: 资源数据无法读取: ") + e.what());
    }
  }
  RefreshData();

  // Connects a field to a member function taking its text. A field that is not set is passed over,
  // so a layout may leave some out.
  auto text = [this](engine::InputField* f, void (CreaterWindowT::*handler)(const std::string&)) {
    if (f != nullptr) f->onValueChanged.Subscribe([this, handler](const std::string& t) { (this->*handler)(t); }, this);
  };
  if (agedp != nullptr) agedp->onValueChanged.Subscribe([this](int i) { OnAgeDpChangge(i); }, this);
  if (dropdown != nullptr) dropdown->onValueChanged.Subscribe([this](int i) { OnDiffChange(i); }, this);
  text(techName, &CreaterWindowT::OnNameValueChange);
  text(tecAsshName, &CreaterWindowT::OnAssNameValueChange);
  text(techDes, &CreaterWindowT::OnDesValueChange);
  text(frontTechName, &CreaterWindowT::OnFrontValueChange);
  text(techLevel, &CreaterWindowT::OnLevelValueChange);
  text(techCost, &CreaterWindowT::OnTechCostValueChange);
  text(unlockChance, &CreaterWindowT::OnUnlockChanceValueChange);
  CheckCanSave();
}

void CreaterWindowT::OnAgeDpChangge(int index) {
  // An index without a name in the enum leaves the age unchanged; ToString gives an empty string
  // for such a value. The cost and the save button are brought up to date in either case.
  if (index >= 0 && *ToString(static_cast<AgeType>(index)) != '\0') temp.age = static_cast<AgeType>(index);
  CalculateCost();
  CheckCanSave();
}

void CreaterWindowT::OnDiffChange(int index) {
  // The same test as for the age: the dropdown index is the enum value, so the order of the
  // options must follow the enum.
  if (index >= 0 && *ToString(static_cast<TechDiffcult>(index)) != '\0') temp.diffcult = static_cast<TechDiffcult>(index);
  Debug::Log("科技资产: 时代 " + std::to_string(agedp != nullptr ? agedp->value() : 0));
  CalculateCost();
  CheckCanSave();
}

void CreaterWindowT::OnLevelValueChange(const std::string& text) {
  // When the text does not parse, the previous level stays and the cost is worked out from that.
  ParseNumber(text, temp.level);
  CalculateCost();
  CheckCanSave();
}

void CreaterWindowT::OnUnlockChanceValueChange(const std::string& text) {
  ParseNumber(text, temp.unlockRate);
  CalculateCost();
}

void CreaterWindowT::OnTechCostValueChange(const std::string& text) {
  // A typed cost holds until the age, stage, level or unlock chance changes; each of those runs
  // CalculateCost, which replaces it.
  ParseNumber(text, temp.cost);
  CheckCanSave();
}

void CreaterWindowT::OnNameValueChange(const std::string& text) {
  temp.name = text;
  CheckCanSave();
}
void CreaterWindowT::OnAssNameValueChange(const std::string& text) {
  temp.assetsName = text;
  CheckCanSave();
}
void CreaterWindowT::OnDesValueChange(const std::string& text) {
  temp.des = text;
  CheckCanSave();
}
void CreaterWindowT::OnFrontValueChange(const std::string& text) {
  temp.frontTech = text;
  CheckCanSave();
}

void CreaterWindowT::OnFrontDropValueChange(int index) {
  // The index refers to allName, from which RefreshData fills the dropdown in the same order.
  if (index < 0 || static_cast<size_t>(index) >= allName.size()) return;
  temp.frontTech = allName[static_cast<size_t>(index)];
  // temp already has the name, so the text field is updated without calling its handler again.
  if (frontTechName != nullptr) frontTechName->SetTextWithoutNotify(temp.frontTech);
}

// Worked example: age 1, level 2, stage 1. The power term is 1, the age term 24000 and the level
// factor 1.5, so the base is 36000; the stage factor 1.5 makes the cost 54000.
int64_t CreaterWindowT::DesignCost(int age, int level, int stage) {
  const float a = static_cast<float>(age);
  // The integer division is part of the formula: ages come in pairs, 0 and 1 giving 1, 2 and 3
  // giving 2^2.8, about 6.96.
  const float p = std::pow(static_cast<float>(age / 2) + 1.0f, 2.8f);
  // The base is rounded to a whole number before the stage factor is applied, so folding the two
  // steps into one can change the result. Large values also carry only float precision, about
  // seven digits.
  const float base = static_cast<float>(RoundSaturated(p * (a * 12000.0f + 12000.0f) * (static_cast<float>(level) * 0.25f + 1.0f)));
  // Stages 0 to 3 multiply the base by 1, 1.5, 2 and 2.5.
  return RoundSaturated((static_cast<float>(stage) * 0.5f + 1.0f) * base);
}

void CreaterWindowT::CalculateCost() {
  temp.cost = DesignCost(static_cast<int>(temp.age), temp.level, static_cast<int>(temp.diffcult));
  // Set without notifying, so the computed number does not come back through OnTechCostValueChange
  // as if it had been typed.
  if (techCost != nullptr) techCost->SetTextWithoutNotify(std::to_string(temp.cost));
}

// The asset name becomes part of two file names, so it must not be able to name another folder.
// The limit of 64 counts bytes, about 21 Chinese characters in UTF-8, and ".." is refused
// anywhere, even in "a..b".
bool CreaterWindowT::IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name.find("..") != std::string::npos) return false;
  // The cast matters for UTF-8: where char is signed, the bytes of a Chinese character are
  // negative and would count as control characters.
  for (const char c : name)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

bool CreaterWindowT::CheckCanSave() {
  auto has = [](const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
  };
  // The technology name must be new among the game's and the backups' names, and the asset name
  // new among the known assets. After a save RefreshData adds both to the lists, so the same
  // design cannot be saved again until both names are changed.
  const bool can = !isSaving && !temp.name.empty() && !has(allName, temp.name) && IsPlainName(temp.assetsName) &&
                   !has(allAssetsName, temp.assetsName);
  if (saveButton != nullptr) saveButton->interactable = can;
  return can;
}

stdfs::path CreaterWindowT::DataRecordPath(const std::string& assetsName) {
  // The record the game reads lies in the data folder. RefreshData finds it by the same prefix and
  // takes the asset name from what follows, so the two must agree.
  return engine::Paths::DataPath() / techdata::kTechFolder / (std::string(kBackupPrefix) + assetsName + ".json");
}

stdfs::path CreaterWindowT::BackupPath(const std::string& assetsName) {
  // The backup lies in the persistent folder and holds the whole TechData, unlike the game record.
  return engine::Paths::PersistentDataPath() / kBackupFolder / (std::string(kBackupPrefix) + assetsName + ".ta");
}

void CreaterWindowT::RefreshData() {
  // Rebuilds everything known about existing technologies from disk: the backups and their paths,
  // the names in use and the dropdown of predecessors.
  alldatas.clear();
  allbackUpPaths.clear();
  for (const engine::fs::FileInfo& f : engine::fs::ListFiles(engine::Paths::PersistentDataPath() / kBackupFolder)) {
    // Only the engine's own metadata files are passed over, not every name that holds "meta".
    const std::string file = f.path.filename().string();
    if (f.path.extension() == ".meta" || file == ".DS_Store") continue;
    std::string error;
    const std::optional<std::string> text = engine::fs::ReadFile(f.path, &error, size_t{1} << 20);
    try {
      // A failed read is turned into an exception, so unreadable, malformed and out-of-range
      // backups all end in the catch below: logged and left out, while the rest still load.
      if (!text) throw std::runtime_error(error);
      TechData d = engine::ParseJson(*text).get<TechData>();
      if (*ToString(d.age) == '\0' || *ToString(d.diffcult) == '\0') throw std::runtime_error("age or stage out of range");
      // Record and path are appended together, after all checks, so both lists have the same
      // length and order.
      alldatas.push_back(std::move(d));
      allbackUpPaths.push_back(f.path);
    } catch (const std::exception& e) {
      Debug::LogWarning("科技资产: 备份 " + file + " 无法读取: " + e.what());
    }
  }

  // Both lists start empty and are filled from several sources; the helper below drops empty and
  // repeated names, keeping the first position of each.
  allName.clear();
  allAssetsName.clear();
  auto addName = [this](const std::string& n) {
    if (!n.empty() && std::find(allName.begin(), allName.end(), n) == allName.end()) allName.push_back(n);
  };
  // The game's technologies first: a new one takes another name, and may follow any of them.
  try {
    for (const TechnologySO& t : techdata::LoadTechnologies()) addName(t.techNanme);
  } catch (const std::exception& e) {
    // Without the game's data the list still takes the names from the backups.
    Debug::LogWarning(std::string("科技资产: 科技数据无法读取: ") + e.what());
  }
  for (const TechData& d : alldatas) {
    addName(d.name);
    allAssetsName.push_back(d.assetsName);
  }
  // An asset whose record is in the data folder keeps its file even when its backup is gone.
  for (const engine::fs::FileInfo& f : engine::fs::ListFiles(engine::Paths::DataPath() / techdata::kTechFolder, "json")) {
    const std::string stem = f.path.stem().string();
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    if (stem.rfind(kBackupPrefix, 0) != 0) continue;
    const std::string asset = stem.substr(std::string(kBackupPrefix).size());
    if (std::find(allAssetsName.begin(), allAssetsName.end(), asset) == allAssetsName.end()) allAssetsName.push_back(asset);
  }
  // The options are replaced in the order of allName, which OnFrontDropValueChange indexes.
  if (allExsitTech != nullptr) {
    allExsitTech->ClearOptions();
    allExsitTech->AddOptions(allName);
  }
  // The lists have changed, so a name that was free before may be taken now.
  CheckCanSave();
}

bool CreaterWindowT::Write() {
  // Checked again here because SendAll has no greyed-out button and comes straight to this test.
  if (!CheckCanSave()) {
    Tell(isSaving ? "正在发送，请稍候" : "名称或资产名为空、已存在，或资产名不是单纯的文件名");
    return false;
  }
  // The rows as they stand now: saving again never adds them twice.
  temp.resNeed.clear();
  temp.productFixs.clear();
  // Deleted rows stay in allTemp, so the active test is what keeps hidden ones out of the record.
  // A row without a resource is skipped too.
  for (const TCResNeedUI* row : allTemp)
    if (row != nullptr && row->gameObject()->activeSelf() && !row->resID.empty()) temp.resNeed.emplace_back(row->resID, row->amount);
  for (const TCAttribute* row : allattributeTemp)
    if (row != nullptr && row->gameObject()->activeSelf() && !row->resID.empty())
      temp.productFixs.push_back(ProductFixSO{row->resID, row->amount});

  // The game reads the record through its own reader: what it would refuse is not saved.
  const Json record = temp.ToTechnologyJson();
  try {
    // Called only for its exceptions; the result is dropped. It runs before the first write, so a
    // refused record leaves the files on disk as they were.
    techdata::ReadTechnology(record, "科技资产 " + temp.assetsName);
  } catch (const std::exception& e) {
    Tell(std::string("无法保存: ") + e.what());
    return false;
  }
  std::string error;
  if (!engine::fs::WriteFileAtomic(DataRecordPath(temp.assetsName), record.dump(2) + "\n", &error)) {
    Tell("无法写入科技数据: " + error);
    return false;
  }
  // Cached assets date from before the write, so they are dropped before RefreshData loads the
  // technologies again.
  engine::Assets::ClearCache();
  try {
    SaveSettings keyed;
    keyed.path = tempSavingPath.string();
    SaveFile::Save(kSaveKey, temp, keyed);
  } catch (const std::exception& e) {
    Tell(std::string("无法写入 techAssets.ta: ") + e.what());
    return false;
  }
  // Written last, so a backup for this name appears only after the other two writes have
  // succeeded. It is the form that RefreshData parses back into a TechData.
  if (!engine::fs::WriteFileAtomic(BackupPath(temp.assetsName), Json(temp).dump(), &error)) {
    Tell("无法写入备份: " + error);
    return false;
  }
  return true;
}

bool CreaterWindowT::Save() {
  // The result speaks of saving only: once Write has succeeded it is true, whatever becomes of the
  // mail.
  if (!Write()) return false;
  const std::string name = temp.name;
  RefreshData();
  SendEm("Hestra科技资产_" + name, {tempSavingPath});
  Tell("已保存 " + name);
  return true;
}

bool CreaterWindowT::SendAll() {
  if (!Write()) return false;
  const std::string name = temp.name;
  // This must come before SendEm, which is handed allbackUpPaths: otherwise the package would lack
  // the design just saved.
  RefreshData();  // the new backup joins the others
  SendEm("Hestra科技资产打包_" + name, allbackUpPaths);
  Tell("已保存并打包 " + name);
  return true;
}

void CreaterWindowT::SendEm(const std::string& subject, const std::vector<stdfs::path>& files) {
  SendMail* mail = SendMail::InstanceIfAny();
  // Set before the mail is started, so that the callback finds the flag up whenever it runs. Until
  // it is cleared, CheckCanSave refuses another save.
  isSaving = true;
  CheckCanSave();
  // The callback may run after the window is gone, so it holds a Ref and checks it instead of
  // capturing this.
  const engine::Ref<CreaterWindowT> self(this);
  const bool sent = mail != nullptr && mail->SendFiles(subject, files, [self](bool ok) {
    CreaterWindowT* w = self.get();
    if (w == nullptr) return;
    w->isSaving = false;
    w->CheckCanSave();
    w->Tell(ok ? "科技资产邮件已发送" : "科技资产邮件发送失败");
  });
  // With no mail component, or when SendFiles returns false, the flag is taken back here;
  // otherwise saving would stay blocked.
  if (!sent) {
    isSaving = false;
    CheckCanSave();
    Debug::Log("科技资产: 邮件未设置，未发送");
  }
}

void CreaterWindowT::Refresh() {
  temp = TechData{};
  CheckCanSave();
}

TCResNeedUI* CreaterWindowT::AddCondition() {
  if (conditionTemplate == nullptr) return nullptr;
  engine::SceneObject* o = GameObjectPool::Instance()->Create(conditionTemplate, conditionRoot);
  auto* row = o != nullptr ? o->GetComponent<TCResNeedUI>() : nullptr;
  // The pool may hand out a row that is already listed. Listing it twice would make Write add its
  // condition twice.
  if (row != nullptr && std::find(allTemp.begin(), allTemp.end(), row) == allTemp.end()) allTemp.push_back(row);
  // The new row gets its place here, below the rows already visible.
  Stack(conditionRoot, kRowHeight);
  return row;
}

TCAttribute* CreaterWindowT::AddAttribute() {
  if (attributeTemplate == nullptr) return nullptr;
  engine::SceneObject* o = GameObjectPool::Instance()->Create(attributeTemplate, attributeRoot);
  auto* row = o != nullptr ? o->GetComponent<TCAttribute>() : nullptr;
  // The same guard as in AddCondition, here against a doubled product fix.
  if (row != nullptr && std::find(allattributeTemp.begin(), allattributeTemp.end(), row) == allattributeTemp.end())
    allattributeTemp.push_back(row);
  Stack(attributeRoot, kRowHeight);
  return row;
}

std::string CreaterWindowT::GetName(const std::string& type) {
  // A resource without a known name is shown by its id.
  if (const std::string* n = names.find(type)) return *n;
  return type;
}

void CreaterWindowT::Tell(const std::string& text) {
  Debug::Log("科技资产: " + text);
  // The log line is written even when the layout has no status text.
  if (status != nullptr) status->text = text;
}

// ---- layout ----

namespace {

engine::InputField* Field(engine::SceneObject* p, const std::string& name, float y, const std::string& label,
                          const std::string& hint) {
  ui::MakeText(p, name + "Label", {24, y, 150, 52}, label, 24, Color::white(), engine::TextAnchor::MiddleLeft);
  return ui::MakeInputField(p, name, {180, y, 460, 52}, hint);
}

engine::Dropdown* Choice(engine::SceneObject* p, const std::string& name, float y, const std::string& label,
                         const std::vector<std::string>& options, float x = 180, float w = 460) {
  // An empty label means the caller places its own, as the dropdown of existing technologies does.
  if (!label.empty()) ui::MakeText(p, name + "Label", {24, y, 150, 52}, label, 24, Color::white(), engine::TextAnchor::MiddleLeft);
  engine::Dropdown* d = ui::MakeDropdown(p, name, {x, y, w, 52});
  d->AddOptions(options);
  return d;
}

template <class Row>
engine::SceneObject* RowTemplate(engine::SceneObject* window, const std::string& name, const std::string& hint) {
  // The parts fit the row's 620 units: the dropdown ends at 304, the amount at 502, and the delete
  // button, added by the caller, runs from 510 to 616.
  engine::SceneObject* o = ui::MakePanel(window, name, {0, 0, 620, kRowHeight - 4}, Color::FromBytes(0x3D, 0x44, 0x54))->gameObject();
  auto* row = o->AddComponent<Row>();
  row->resNeedDropDown = ui::MakeDropdown(o, "Res", {4, 2, 300, 48});
  row->input = ui::MakeInputField(o, "Amount", {312, 2, 190, 48}, hint);
  // The template stays hidden; AddCondition and AddAttribute make the visible rows from it.
  o->SetActive(false);
  return o;
}

}  // namespace

engine::SceneObject* BuildCreaterWindowT(engine::SceneObject* canvas) {
  const Color button = Color::FromBytes(0x48, 0x6A, 0xA8);
  const Color grey = Color::FromBytes(0x74, 0x7D, 0x8C);
  const Color gold = Color::FromBytes(0xF2, 0xD4, 0x8A);
  engine::SceneObject* o = ui::MakeObject(canvas, "CreaterWindowT", {0, 0, 720, 1280});
  ui::Fill(ui::MakePanel(o, "Dim", {}, Color(0, 0, 0, 0.6f))->gameObject());
  engine::SceneObject* p = ui::MakePanel(o, "Panel", {20, 40, 680, 1200}, Color::FromBytes(0x2F, 0x35, 0x42))->gameObject();
  auto* w = o->AddComponent<CreaterWindowT>();
  ui::MakeText(p, "Title", {0, 8, 680, 52}, "科技资产编辑", 30, gold, engine::TextAnchor::MiddleCenter);

  w->techName = Field(p, "TechName", 68, "名称", "科技名称");
  w->tecAsshName = Field(p, "AssetsName", 126, "资产名", "文件名，不含路径");
  w->techDes = Field(p, "TechDes", 184, "描述", "科技描述");
  w->frontTechName = ui::MakeInputField(p, "FrontTechName", {180, 242, 220, 52}, "前置科技");
  ui::MakeText(p, "FrontTechNameLabel", {24, 242, 150, 52}, "前置科技", 24, Color::white(), engine::TextAnchor::MiddleLeft);
  // Created without options, which RefreshData supplies. It ends at 640, level with the full-width
  // fields.
  w->allExsitTech = Choice(p, "AllExsitTech", 242, "", {}, 410, 230);
  std::vector<std::string> ages;
  // The ages are listed from 0 upwards in enum order because OnAgeDpChangge casts the index
  // straight to AgeType.
  for (int a = 0; a <= static_cast<int>(AgeType::MarConloneAge); ++a) ages.emplace_back(ToString(static_cast<AgeType>(a)));
  w->agedp = Choice(p, "Age", 300, "时代", ages);
  w->dropdown = Choice(p, "Stage", 358, "阶段", {"无", "早期", "中期", "晚期"});
  w->techLevel = Field(p, "TechLevel", 416, "等级", "0");
  w->techCost = Field(p, "TechCost", 474, "研究点数", "由公式计算");
  w->unlockChance = Field(p, "UnlockChance", 532, "发现几率%", "0 到 100");

  ui::MakeText(p, "ConditionLabel", {24, 594, 300, 44}, "发现条件（产量）", 24, gold, engine::TextAnchor::MiddleLeft);
  ui::MakeButton(p, "AddCondition", {520, 594, 120, 44}, "添加", button, 22)->onClick.Subscribe([w] { w->AddCondition(); }, w);
  // Four rows of 56 end at 868, just above the attribute label at 874; the three attribute rows
  // below end at 1092, above the status line at 1098.
  w->conditionRoot = ui::MakeObject(p, "Conditions", {30, 644, 620, 4 * kRowHeight});
  ui::MakeText(p, "AttributeLabel", {24, 874, 300, 44}, "产量加成（比例）", 24, gold, engine::TextAnchor::MiddleLeft);
  ui::MakeButton(p, "AddAttribute", {520, 874, 120, 44}, "添加", button, 22)->onClick.Subscribe([w] { w->AddAttribute(); }, w);
  w->attributeRoot = ui::MakeObject(p, "Attributes", {30, 924, 620, 3 * kRowHeight});

  w->conditionTemplate = RowTemplate<TCResNeedUI>(p, "TCResNeedUI", "数量");
  w->attributeTemplate = RowTemplate<TCAttribute>(p, "TCAttribute", "0.05 即 +5%");
  // The object must be called "Delete": each row looks for a child of that name in its Start and
  // connects the handler there, so none is added here.
  for (engine::SceneObject* t : {w->conditionTemplate, w->attributeTemplate})
    ui::MakeButton(t, "Delete", {510, 2, 106, 48}, "删除", grey, 22);

  w->status = ui::MakeText(p, "Status", {24, 1098, 632, 36}, "", 20, Color(1, 1, 1, 0.75f), engine::TextAnchor::MiddleLeft);
  w->saveButton = ui::MakeButton(p, "Save", {24, 1138, 150, 52}, "保存", button, 24);
  w->saveButton->onClick.Subscribe([w] { w->Save(); }, w);
  // CheckCanSave switches only saveButton, so this button can be tapped at any time; Write then
  // refuses and shows the reason in the status line.
  ui::MakeButton(p, "SendAll", {184, 1138, 150, 52}, "保存并打包", button, 22)->onClick.Subscribe([w] { w->SendAll(); }, w);
  ui::MakeButton(p, "New", {344, 1138, 150, 52}, "新建", grey, 24)->onClick.Subscribe([w] { w->Refresh(); }, w);
  // Closing only hides the window, so the design in progress is still there when it is opened
  // again.
  ui::MakeButton(p, "Exit", {504, 1138, 150, 52}, "关闭", grey, 24)->onClick.Subscribe([o] { o->SetActive(false); }, o);
  o->SetActive(false);
  return o;
}
