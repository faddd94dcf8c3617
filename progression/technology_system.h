// Stand-in for the technologies until they are built: the economy's calls answer neutrally here. The
// technology issue replaces this file with TechnologySystem itself (which joins the load's technology phase).
#pragma once

#include <string>

class TechnologySystem {
 public:
  /// The research bonus of a resource (a fraction): none without technologies.
  static float GetFix(const std::string& /*resID*/) { return 0.0f; }
  /// A new world's technology list: nothing to refresh yet.
  static void RefreshTech() {}
};
