#pragma once

#include "crypto/securebytes.h"

#include <functional>

// How a window with a password field asks for a generated password. `caller` says who asks, as
// the generator's `Lab_gen` does (1 entry editor, 2 new-card dialog, 3 file-encryption window,
// 4 recipe window). `take` receives the chosen password as UTF-8 in wiped memory (wiped again
// after the call) and returns false when its fields could not take it; they are then left as
// they were.
using PasswordTaker = std::function<bool(const SecureBytes& utf8)>;
using OpenGenerator = std::function<void(int caller, PasswordTaker take)>;
