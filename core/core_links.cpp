// The process-wide core links and their defaults.
#include "core/core_links.h"

#include "core/get_time.h"

namespace {

// Slots not set here stay empty, and calling an empty std::function throws std::bad_function_call.
CoreLinks DefaultLinks() {
  CoreLinks l;
  l.allResourceIds = []() -> const std::vector<std::string>& {
    // Static because the slot returns a reference, which must outlive the call.
    static const std::vector<std::string> none;
    return none;
  };
  l.tacticIdsByRarity = [](int) -> const std::vector<std::string>* { return nullptr; };
  l.networkTime = [] { return GetTime::Snapshot().second; };
  l.hasNetworkTime = [] { return GetTime::Snapshot().first; };
  return l;
}

}  // namespace

CoreLinks& Links() {
  static CoreLinks links = DefaultLinks();
  return links;
}

// Assigns into the same object, so references already taken from Links() stay valid.
void ResetLinks() { Links() = DefaultLinks(); }
