// Stand-in for the store platform until its desktop stand-in is built: the calls of the menu, the save-file
// manager and the game saver, each answering neutrally in this one place. The platform issue replaces this
// file with the platform's interface, its desktop stand-in and its recording one.
#pragma once

#include <string>

class StorePlatform {
 public:
  /// The signed-in player's nickname ("" when nobody is signed in) and whether the player is in China.
  static std::string Nickname() { return ""; }
  static bool IsChinaRegion() { return false; }
  /// Opens a page in the browser: nothing opens one yet.
  static void OpenUrl(const std::string& /*url*/) {}
  /// The store's forum page, and the count of its unread notices (answered through the forum callback).
  static void OpenForum() {}
  /// The store's review page of the game: no store on the desktop.
  static void OpenStoreReview() {}
  static void FetchForumNotifications() {}
  /// The crash reporter of the platform starts with the first scene: none on the desktop yet.
  static void StartCrashReporter() {}
};
