// The shell's notices: toasts in the toast window, sounds of the sound manager, the confirm box, the
// windows by name and the status bar.
#pragma once

#include "core/notice.h"

namespace shell {
/// The one instance; the shell makes it the notices' default.
notice::Notices& Notices();
}  // namespace shell
