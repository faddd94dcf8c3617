// The chosen civilisation's bonuses as the city reads them: a multiplier per bonus kind and building id, the
// bonus texts of a building's window, and the event raised when they are set. The civilisation's room answers
// them; a program without it gives every building a rate of 1 and no bonus.
#pragma once

#include <string>

#include "city/city_types.h"
#include "engine/event.h"

class KyBonus {
 public:
  virtual ~KyBonus() = default;
  /// 1 + the bonus of that kind for the building (1 when it has none).
  virtual float Rate(FixType type, const std::string& buildingID) const = 0;
  /// Whether the civilisation gives the building a bonus.
  virtual bool Has(const std::string& buildingID) const = 0;
  /// The building's bonus texts, each followed by a blank ("" without any).
  virtual std::string Texts(const std::string& buildingID) const = 0;

  /// The bonuses in use: the civilisation room's, registered at start, else none.
  static const KyBonus& Current();
  /// Registers the program's bonuses (once, at start, by the room that holds them).
  static bool SetDefault(const KyBonus* bonus);
  /// Raised once the civilisation's bonuses are set: every placed building re-prices itself.
  static engine::Event<>& OnSet();
};
