#pragma once

// The program's built-in data (language table, icons) compiled into the core library.
// A static library's resources must be registered before first use: Init() does it once.
class DataResources {
public:
    static void Init();
};
