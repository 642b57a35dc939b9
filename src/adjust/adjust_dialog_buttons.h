// The bottom row of the adjustment dialogs: Help at the left, a stretching
// 20 x 1 spacer, then "Cancel" and "OK", with no default button.
#pragma once

#include "controls/dialog_layout.h"

inline const lumenade::HelpCancelOkRow kAdjustDialogButtons{"Cancel", "OK", 20, 1, false};
