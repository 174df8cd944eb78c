// ASCII letter case, as DOS folds it: only the letters a to z change.
#pragma once

constexpr char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
