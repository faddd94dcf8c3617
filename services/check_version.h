// Stand-in for the version notice until the remote settings are built: the load's call of it, in this one
// place. The remote settings' issue replaces this file with CheckVersion itself.
#pragma once

class CheckVersion {
 public:
  /// The version-notice button is shown when the record was saved by an older build: no button yet.
  static void ShowVersionButton(bool /*show*/) {}
};
