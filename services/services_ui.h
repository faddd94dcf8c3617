// The online services' windows, built in code on a canvas of their own.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

class ContentBox;
class RankListWindw;
class UpdateDetialWindow;
class GroupReword;
class BugLogWindow;
class BugReporter;

struct ServicesUi {
  ContentBox* chat = nullptr;
  RankListWindw* ranks = nullptr;
  UpdateDetialWindow* version = nullptr;
  engine::Button* versionButton = nullptr;  ///< opens the change notes; shown after a newer build loaded the game
  GroupReword* reward = nullptr;
  engine::SceneObject* announcement = nullptr;  ///< the panel the remote settings show or hide
  BugLogWindow* bugLog = nullptr;               ///< shows a bug report as it is sent
  BugReporter* feedback = nullptr;              ///< the problem-report form, opened by its button
  engine::SceneObject* loginPanel = nullptr;    ///< the store login, shown by the account manager
};

/// The chat box with its preview, the rank-list window and its button, the version notice, the community
/// reward, the announcement panel, the error-log window, the problem-report form and the store login panel. Wires them to the game-server client when it exists already.
ServicesUi BuildServicesUi(engine::Scene& s);
