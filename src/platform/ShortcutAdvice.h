#pragma once
// What a user can do where Alt+Space cannot be Tilora's: the advice of the
// desktop this session runs, as a Japanese text of the translation table.

// `environment` reads a variable of the session's environment (getenv by default).
const char* shortcutAdvice(const char* (*environment)(const char*) = nullptr);
