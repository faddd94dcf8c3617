// Stand-in for the community reward until the remote settings are built: the load's calls of it, in this
// one place. The remote settings' issue replaces this file with GroupReword itself.
#pragma once

class GroupReword {
 public:
  /// The community-reward check starts while its reward is not taken; stops (routines and button) once it is.
  static void StartInit() {}
  static void Stop() {}
};
