// The checker of the city's data: ids, references, producers no later than their consumers, ages and prices.
#pragma once

#include <string>
#include <vector>

namespace citydata {

struct DataCheckReport {
  std::vector<std::string> errors;  ///< each names the file and record, and the field where there is one
  size_t resources = 0;
  size_t buildings = 0;
  bool ok() const { return errors.empty(); }
};

/// Checks the data under the current data path (folders "ResourceSo", "Building", "Building/Tuning" and the
/// streaming file "/builidngKEy.txt").
DataCheckReport CheckCityData();

}  // namespace citydata
