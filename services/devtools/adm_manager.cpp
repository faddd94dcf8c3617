// The developer panel's grants and its layout.
#include "services/devtools/adm_manager.h"

#include <exception>
#include <limits>

#include "city/all_buildings.h"
#include "city/map.h"
#include "core/game_data.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/big_integer.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "military/enemytroop_manager.h"
#include "military/troop_manager.h"
#include "progression/age_manager.h"
#include "progression/mission_mgr.h"

namespace ui = engine::ui;

namespace {

// The headroom is computed on the limit's side, so the test itself cannot overflow. For int32_t
// and b = 50000, an a above 2147433647 gives 2147483647; a smaller one is added as usual. Both
// arguments must have the same type T, which is why GiveLegacy3 spells out int64_t{3}.
template <class T>
T SaturatingAdd(T a, T b) {
  if (b > 0 && a > std::numeric_limits<T>::max() - b) return std::numeric_limits<T>::max();
  return a + b;
}

// Log and toast together, so a grant leaves a trace after the toast has gone.
void Tell(const std::string& text) {
  Debug::Log(text);
  notice::Current().Toast(text);
}

}  // namespace

bool AdmManager::UpGradeAge() {
  // The game's own advance: the presentation, the tutorial check, the broadcast and the Steam age's coal
  // come with it, as they do for an age earned by its missions.
  if (!AgeManager::Instance()->AdvanceAge()) {
    Tell("已是最后的时代");
    return false;
  }
  // The age is read after AdvanceAge has returned, so the message names the age entered, not the
  // one left.
  Tell(std::string("开发者: 进入 ") + ToString(PlayerInfo::currentAge()));
  return true;
}

// 10^49 does not fit a 64-bit integer, so the amount is built as text, a 1 and 49 zeros, and
// parsed.
void AdmManager::GiveMoney() { PlayerInfo::AddMoney(BigInteger::Parse("1" + std::string(49, '0'))); }

AdmManager::BuildReport AdmManager::BuildBuilding() {
  BuildReport report;
  Map* map = Map::InstanceIfAny();
  AllBuildings* catalogue = AllBuildings::InstanceIfAny();
  // The template is looked up only when there is a catalogue; without a catalogue, a template or a
  // map the report comes back with all counts at zero.
  engine::SceneObject* templ = catalogue != nullptr ? catalogue->Template(kBuildingId) : nullptr;
  if (map == nullptr || templ == nullptr) {
    Debug::LogWarning(std::string("开发者面板: 没有地图或建筑模板 ") + kBuildingId);
    notice::Current().Toast("建造失败: 没有可用的建筑模板");
    return report;
  }
  const int size = map->size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Cells are stored column by column: with size 10, x = 2 and y = 3 give index 23. The
      // operands are widened before the multiplication, so the product is not computed in int.
      const size_t at = static_cast<size_t>(x) * static_cast<size_t>(size) + static_cast<size_t>(y);
      // An index past the end of mapCells is treated like a null cell: it is skipped and enters
      // none of the three counts.
      Cell* cell = at < map->mapCells.size() ? map->mapCells[at] : nullptr;
      if (cell == nullptr) continue;
      if (!cell->isEmpty) {
        ++report.occupied;
        continue;
      }
      // The try block covers one cell, so an exception costs that cell and the fill goes on. A
      // null result and an exception both fall through to the failed count; only a successful
      // build skips it by its continue.
      try {
        if (BuildControl::Build(cell, templ, true) != nullptr) {
          ++report.built;
          continue;
        }
      } catch (const std::exception& e) {
        Debug::LogWarning("开发者面板: (" + std::to_string(x) + "," + std::to_string(y) + ") 建造出错: " + e.what());
      }
      ++report.failed;
    }
  }
  if (report.failed > 0) {
    Debug::LogWarning("开发者面板: " + std::to_string(report.failed) + " 格建造失败");
    notice::Current().Toast("建造失败: " + std::to_string(report.failed) + " 格");
  }
  // The total is told even after failures, so a partly failed run gives two toasts: the failures,
  // then the buildings placed.
  Tell("开发者: 建造了 " + std::to_string(report.built) + " 座" + kBuildingId);
  return report;
}

void AdmManager::GiveTroop() { TroopManager::Instance()->GetReword(kTroopMinutes); }

void AdmManager::GivePresige() {
  // A reference into the game data, so the assignment below changes the live value directly.
  int32_t& prestige = GameData::I().officalData.prestige;
  prestige = SaturatingAdd(prestige, kPrestige);
}

void AdmManager::GiveLegacy() {
  int64_t& points = GameData::I().legacyData.legacyPoint;
  points = SaturatingAdd(points, kLegacy);
}

void AdmManager::GiveLegacy3() {
  int64_t& points = GameData::I().legacyData.legacyPoint;
  points = SaturatingAdd(points, int64_t{3});
}

void AdmManager::GiveMission() { EnemytroopManager::Instance()->AddMission(kWarOffers); }

void AdmManager::GiveOrder() { MissionMgr::Instance()->GetNewMission(10, 100, 80, 500, 3, 6, false); }

void AdmManager::Show() {
  if (panel != nullptr) panel->SetActive(true);
}

void AdmManager::Hide() {
  if (panel != nullptr) panel->SetActive(false);
}

void AdmManager::OpenTechAssets() {
  if (techAssetWindow != nullptr) techAssetWindow->SetActive(true);
}

AdmManager* BuildAdmPanel(engine::SceneObject* canvas) {
  const Color panelColor = Color::FromBytes(0x2F, 0x35, 0x42);
  const Color button = Color::FromBytes(0x8A, 0x4E, 0xA8);
  const Color grey = Color::FromBytes(0x74, 0x7D, 0x8C);
  // The manager stays awake on its holder; only the panel under it is hidden.
  engine::SceneObject* holder = ui::MakeObject(canvas, "AdmManager", {0, 0, 720, 1280});
  auto* adm = holder->AddComponent<AdmManager>();
  engine::SceneObject* o = ui::MakeObject(holder, "AdmPanel", {0, 0, 720, 1280});
  adm->panel = o;
  ui::Fill(ui::MakePanel(o, "Dim", {}, Color(0, 0, 0, 0.55f))->gameObject());
  engine::SceneObject* box = ui::MakePanel(o, "Panel", {60, 260, 600, 760}, panelColor)->gameObject();
  ui::MakeText(box, "Title", {0, 16, 600, 56}, "开发者面板", 32, Color::FromBytes(0xF2, 0xD4, 0x8A),
               engine::TextAnchor::MiddleCenter);

  // One button: its object name, its label and what a tap runs. The lambdas capture nothing, so
  // they convert to plain function pointers and take the manager as an argument.
  struct Entry {
    const char* name;
    const char* label;
    void (*run)(AdmManager*);
  };
  const Entry entries[] = {
      {"UpGradeAge", "升级时代", [](AdmManager* a) { a->UpGradeAge(); }},
      {"GiveMoney", "金钱 +10^49", [](AdmManager* a) { a->GiveMoney(); }},
      {"BuildBuilding", "铺满采集营地", [](AdmManager* a) { a->BuildBuilding(); }},
      {"GiveTroop", "15分钟军队", [](AdmManager* a) { a->GiveTroop(); }},
      {"GivePresige", "声望 +50000", [](AdmManager* a) { a->GivePresige(); }},
      {"GiveLegacy", "遗产 +5亿", [](AdmManager* a) { a->GiveLegacy(); }},
      {"GiveLegacy3", "遗产 +3", [](AdmManager* a) { a->GiveLegacy3(); }},
      {"GiveMission", "6个战争任务", [](AdmManager* a) { a->GiveMission(); }},
      {"GiveOrder", "1个贸易订单", [](AdmManager* a) { a->GiveOrder(); }},
      {"TechAssets", "科技资产", [](AdmManager* a) { a->OpenTechAssets(); }},
  };
  // Two columns, filled left to right. Entry 5 is column 1, row 2, hence x = 310 and y = 304; the
  // fifth row ends at 602, above the close button at 652.
  for (size_t i = 0; i < std::size(entries); ++i) {
    const float x = 30 + static_cast<float>(i % 2) * 280;
    const float y = 92 + static_cast<float>(i / 2) * 106;
    engine::Button* b = ui::MakeButton(box, entries[i].name, {x, y, 260, 86}, entries[i].label, button, 26);
    // The function pointer is copied into the handler because entries is a local array that ends
    // with this function.
    b->onClick.Subscribe([adm, run = entries[i].run] { run(adm); }, adm);
  }
  engine::Button* close = ui::MakeButton(box, "Exit", {170, 652, 260, 80}, "关闭", grey, 28);
  close->onClick.Subscribe([adm] { adm->Hide(); }, adm);
  o->SetActive(false);
  return adm;
}
