#pragma once

#include "autotype/autotypeengine.h"

#include <functional>

class IconCache;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct AutoTypeServices;

// The Test action of a recipe field (SbTestClick), as the recipe window and the entry editor's
// page have it: the site, recipe, texts, user name and password of the host's fields played
// through the program's recipe player, with the verdict in the host's `Lab_test` and `Image2`.
struct RecipeTestFields {
    QLineEdit* site = nullptr;
    QLineEdit* recipe = nullptr;
    QPlainTextEdit* texts = nullptr;
    // The texts as the entry stores them and the main window replays them (cut at every "-"),
    // rather than the memo's lines as they stand.
    bool storedSplit = false;
    QLineEdit* userName = nullptr;
    // The clear password (Windows-1252, wiped after its step): the protected field's text.
    std::function<SecureBytes()> password;
    QLabel* Lab_test = nullptr;
    QLabel* Image2 = nullptr;
};

namespace RecipeTester {

inline constexpr int kPassedIcon = 48;
inline constexpr int kFailedIcon = 60;

// Plays the fields' recipe. The recipe field gains its trailing "-"; an invalid recipe shows
// "Test failed!" and gives the recipe field the focus. Nothing at all with an empty site.
AutoTypeEngine::Outcome Run(AutoTypeServices& services, const RecipeTestFields& fields, IconCache* icons);
// The verdict: "Test passed!" with icon 48, "Test failed!" with icon 60, or nothing with icon 60.
enum class Verdict { None, Passed, Failed };
void ShowVerdict(const RecipeTestFields& fields, Verdict verdict, IconCache* icons);

} // namespace RecipeTester
