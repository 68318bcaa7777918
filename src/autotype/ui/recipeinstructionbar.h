#pragma once

#include <QList>
#include <QObject>

#include <functional>

class IconCache;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The instruction builder of a recipe field, as the recipe window and the entry editor's
// auto-typing page both have it: the instruction list (`CbIstru`), the repeat button
// (`Sb_repeat`) and a group of quick buttons (`Gb_puls`), each inserting its instruction at the
// recipe's caret.
class RecipeInstructionBar : public QObject {
    Q_OBJECT
public:
    // quickItems: the instruction of each quick button, left to right.
    RecipeInstructionBar(QLineEdit* recipe, const QList<int>& quickItems, IconCache* icons, QWidget* parent);

    // CbIstruClick: the chosen instruction goes in at the caret; Sb_repeat takes its name.
    void CbIstruClick();
    // Sb_repeatClick: the instruction shown in CbIstru again (nothing when none is shown).
    void Sb_repeatClick();
    // A quick button: its instruction chosen and inserted.
    void ChooseQuick(int item);
    // No instruction chosen, Sb_repeat back to "Repeat".
    void Clear();
    // A click on text line `line` appends its text step to the recipe.
    void AppendTextStep(int line);

    // Runs before every insertion (the entry editor hides its group picker).
    std::function<void()> beforeInsert;

    QComboBox* CbIstru = nullptr;
    QPushButton* Sb_repeat = nullptr;
    QGroupBox* Gb_puls = nullptr;
    QList<QPushButton*> quickButtons;

    static constexpr int kInstructionIcon = 122;

private:
    QLineEdit* recipe_;
};

// The line of a plain-text memo that holds its caret, counted from 0.
int CaretLine(const QPlainTextEdit* memo);
// The memo's lines (none for an empty memo).
QStringList MemoLines(const QPlainTextEdit* memo);
