#pragma once

// Keeps the memory of the running program (open card, master key, decoded passwords) from
// reaching the disk through a core dump and from other processes of the user through ptrace:
// the process is made not dumpable and its core size limit is set to 0.
namespace ProcessHardening {

// The environment variable that leaves the process debuggable (for a developer's debugger or a
// core file); its value must be "1".
inline constexpr const char* kAllowDebuggingVariable = "NORVELLA_ALLOW_DEBUGGING";

// Applies the protection unless allowDebugging; false when the system refused a part of it.
bool Apply(bool allowDebugging);

// Whether the environment asks to leave the process debuggable.
bool DebuggingAllowedByEnvironment();

} // namespace ProcessHardening
