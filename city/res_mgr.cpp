// The resource catalogue and the interned resource ids.
#include "city/res_mgr.h"

#include <deque>
#include <unordered_map>

#include "city/city_math.h"
#include "core/game_data.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/process_state.h"

Res operator*(const Res& b, int32_t n) { return Res(b.resID, citymath::SatMul(b.amount, n)); }

std::string ToExcel(const Res& r) { return r.resID + ":" + std::to_string(r.amount); }

// ---- interned ids ----

namespace {

// A handle is the position of an id in both names and info, which grow together, so neither may
// gain or lose an entry alone; index is the way back from id to handle.
struct Table {
  std::deque<std::string> names;  // a deque keeps references to the names stable
  std::unordered_map<std::string, ResHandle> index;
  std::deque<ResInfo> info;  // a deque keeps every entry at its address
};

Table& T() {
  // Built at the first call, so code running during static initialisation can already intern ids.
  static Table t;
  return t;
}

}  // namespace

ResHandle ResIds::Intern(const std::string& id) {
  Table& t = T();
  if (auto it = t.index.find(id); it != t.index.end()) return it->second;
  // kNoRes itself must not be given out as a handle. A refused id is not stored, so asking for it
  // again gives kNoRes again.
  if (t.names.size() >= kNoRes) return kNoRes;
  const auto h = static_cast<ResHandle>(t.names.size());
  t.names.push_back(id);
  t.info.emplace_back();
  t.info.back().name = &t.names.back();
  t.info.back().id = h;
  t.index.emplace(id, h);
  return h;
}

ResHandle ResIds::Find(const std::string& id) {
  const Table& t = T();
  auto it = t.index.find(id);
  return it == t.index.end() ? kNoRes : it->second;
}

const std::string& ResIds::Name(ResHandle h) {
  static const std::string none;
  const Table& t = T();
  return h < t.names.size() ? t.names[h] : none;
}

size_t ResIds::Count() { return T().names.size(); }

ResInfo& InfoOf(ResHandle h) {
  static const std::string noName;
  static ResInfo none;
  Table& t = T();
  if (h >= t.info.size()) {
    // Wiped on every such call, because callers get a writable reference and may have left cached
    // figures or a stock position in it.
    none = ResInfo{};
    none.name = &noName;
    return none;
  }
  return t.info[h];
}

// ---- the catalogue ----

void ResMgr::Awake() {
  MonoSingleton<ResMgr>::Awake();
  if (!isInited) Load();
}

void ResMgr::Load() {
  if (isInited) return;
  // Set before the reading starts: a failed load is not tried again, and a GetResName call from
  // within onCatalogue does not start a second load.
  isInited = true;
  // A catalogue loaded earlier in the process (an earlier scene) no longer speaks for the handles.
  for (ResInfo& info : T().info) {
    // Handles and names stay, as pointers to the entries may be held; with inCatalogue false the
    // usage functions give 0 until the id is loaded again below.
    info.inCatalogue = false;
    info.energyPerUnit = 0;
    info.workerPerUnit = 0;
  }
  try {
    allResSo = citydata::LoadResources();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("资源目录无法读取: ") + e.what());
    // The steps below still run, so onCatalogue is told of an empty catalogue.
    allResSo.clear();
  }
  if (onCatalogue != nullptr) onCatalogue(allResSo);
  for (const ResourceSO& so : allResSo) {
    if (!resName.contains(so.resID)) resName[so.resID] = so.resName;
    allResID.push_back(so.resID);
    if (!resPowerUsage.contains(so.resID)) {
      const float price = static_cast<float>(so.pirce);
      // With a pirce of 100 and an energyPrice of 10 this is 100 / 10 × 1.45 = 14.5 per unit. The
      // casts keep the division from dropping fractions.
      const float energy = price / static_cast<float>(PlayerInfo::energyPrice) * 1.45f;
      const float workers = price / static_cast<float>(PlayerInfo::workerPrice) * 1.45f;
      resPowerUsage[so.resID] = energy;
      resWorkerUsage[so.resID] = workers;
      ResInfo& info = InfoOf(ResIds::Intern(so.resID));
      info.inCatalogue = true;
      info.energyPerUnit = energy;
      info.workerPerUnit = workers;
    }
  }
}

std::string ResMgr::GetResName(const std::string& id) {
  ResMgr* m = Instance();
  if (!m->isInited) m->Load();
  if (const std::string* name = m->resName.find(id)) return *name;
  Debug::Log("无此ID：" + id);
  return "NULL";
}

int64_t ResMgr::GetEnergyUsage(const std::string& resID, int64_t amount) {
  ResMgr* m = InstanceIfAny();
  // Unlike GetResName, this neither creates the manager nor loads the catalogue; before loading,
  // the answer is 0.
  const float* u = m != nullptr ? m->resPowerUsage.find(resID) : nullptr;
  return u != nullptr ? citymath::SatI64(*u * static_cast<float>(amount)) : 0;
}

int64_t ResMgr::GetWorkerUsage(const std::string& resID, int64_t amount) {
  ResMgr* m = InstanceIfAny();
  const float* u = m != nullptr ? m->resWorkerUsage.find(resID) : nullptr;
  return u != nullptr ? citymath::SatI64(*u * static_cast<float>(amount)) : 0;
}

int64_t ResMgr::EnergyUsage(ResHandle h, int64_t amount) { return EnergyUsage(InfoOf(h), amount); }

int64_t ResMgr::WorkerUsage(ResHandle h, int64_t amount) { return WorkerUsage(InfoOf(h), amount); }

namespace {
void ResetState() {
  // Ends the life of every handle, name reference and ResInfo pointer given out before. An old
  // handle would afterwards stand for whichever id is interned at that position next.
  T() = Table{};
}
const bool kReset =
    engine::RegisterReset(engine::ResetStage::State, "the resource handles and their catalogue figures", ResetState);
}  // namespace

namespace {
// The record's pre-rolled official chances draw from the resource catalogue.
const bool kResourceIds = (GameData::resourceIds = []() -> const std::vector<std::string>* {
  // Asks for the manager at each call, without creating it, and hands out its own list, not a
  // copy.
  const ResMgr* catalogue = ResMgr::InstanceIfAny();
  return catalogue != nullptr ? &catalogue->allResID : nullptr;
}, true);
}  // namespace
