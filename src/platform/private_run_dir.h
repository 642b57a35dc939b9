// A folder private to the user for the single-instance lock and the local
// service socket of the running instance.
#pragma once

#include <wx/string.h>

namespace lumenade {

/// True when the path is a real folder (not a symbolic link) owned by this
/// user with mode 0700, so that no other user can reach what is inside.
bool IsPrivateDirectory(const wxString& path);

/// "$XDG_RUNTIME_DIR/lumenade" when that variable holds an absolute path, else
/// "$HOME/.lumenade-run"; created with mode 0700 when missing. Empty when
/// neither base is known or the folder fails IsPrivateDirectory: the caller
/// then runs without a lock and without the service.
wxString PrivateRunDirectory();

}  // namespace lumenade
