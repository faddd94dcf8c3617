// The resource catalogue: resource names, the energy and worker needs of producing them, and interned resource ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "city/city_math.h"
#include "city/city_types.h"
#include "core/game_records.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"

/// b.amount × n (saturating), with b's id.
Res operator*(const Res& b, int32_t n);
/// "id:amount".
std::string ToExcel(const Res& r);

/// Resource ids interned into small handles, once per process: strings are for files, saves and windows;
/// the economy pass works on handles.
class ResIds {
 public:
  /// The handle of an id, interning it when new (kNoRes only past 65,534 distinct ids).
  static ResHandle Intern(const std::string& id);
  /// The handle of an id already interned, else kNoRes.
  static ResHandle Find(const std::string& id);
  /// The id of a handle (stable reference; "" for kNoRes).
  static const std::string& Name(ResHandle h);
  static size_t Count();
};

/// What the economy pass needs of one resource, by handle. Derived at load, never saved. An entry stays at
/// its address for the life of the process, so buildings keep pointers to the entries of their resources.
struct ResInfo {
  const std::string* name = nullptr;  ///< the resource id
  ResHandle id = kNoRes;              ///< the entry's own handle
  bool inCatalogue = false;
  float energyPerUnit = 0;  ///< energy per unit produced by an industrialised building
  float workerPerUnit = 0;  ///< workers per unit produced by an industrialised building
  int64_t basePrice = 0;    ///< market base price, refreshed at every pass's start
  // The resource's entry in a stock map as found under the map's layout number (null: the map had none);
  // it holds while the same map shows the same number.
  int64_t* stockAt = nullptr;
  const void* stockMap = nullptr;
  uint64_t stockLayout = 0;
  uint32_t priceSlot = UINT32_MAX;  ///< position in the record's market prices (checked before use)
  // The player's production bonus of the resource, as read in the bucket numbered rateBucket.
  float rateFix = 0;
  uint64_t rateBucket = 0;
};

/// The handle table's entry (a stable address); a shared blank entry for kNoRes.
ResInfo& InfoOf(ResHandle h);

class ResMgr : public MonoSingleton<ResMgr> {
 public:
  engine::OrderedMap<std::string, std::string> resName;   ///< id → display name (first definition wins)
  engine::OrderedMap<std::string, float> resPowerUsage;   ///< id → energy per unit produced when industrialised
  engine::OrderedMap<std::string, float> resWorkerUsage;  ///< id → workers per unit produced when industrialised
  std::vector<std::string> allResID;                      ///< every id in load order (a duplicate stands twice)
  std::vector<ResourceSO> allResSo;                       ///< the definitions as loaded
  bool isInited = false;

  /// Takes the catalogue just loaded (before the manager reads it itself): the ages list each resource under
  /// the age that shows it. Set once by the ages' room, before any scene is built (null: a program without it).
  static inline void (*onCatalogue)(const std::vector<ResourceSO>& resources) = nullptr;

  void Awake() override;
  /// Loads the folder "ResourceSo" (once per instance); a bad file is logged as an error naming it.
  void Load();

  /// The display name; "NULL" (with the line "无此ID：" + id) for an id not in the catalogue.
  static std::string GetResName(const std::string& id);
  /// Energy (workers) needed to produce amount units when industrialised; 0 for an id not in the catalogue.
  static int64_t GetEnergyUsage(const std::string& resID, int64_t amount);
  static int64_t GetWorkerUsage(const std::string& resID, int64_t amount);
  /// The same by handle, for the economy pass.
  static int64_t EnergyUsage(ResHandle h, int64_t amount);
  static int64_t WorkerUsage(ResHandle h, int64_t amount);
  static int64_t EnergyUsage(const ResInfo& r, int64_t amount) {
    return r.inCatalogue ? SatUsage(r.energyPerUnit, amount) : 0;
  }
  static int64_t WorkerUsage(const ResInfo& r, int64_t amount) {
    return r.inCatalogue ? SatUsage(r.workerPerUnit, amount) : 0;
  }

 private:
  static int64_t SatUsage(float perUnit, int64_t amount) { return citymath::SatI64(perUnit * static_cast<float>(amount)); }
};
