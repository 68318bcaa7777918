#pragma once

#include "autotype/autotypeengine.h"

#include <QObject>

#include <memory>

class IconCache;
class QLabel;
class QPushButton;
class QToolButton;
class RecipeInstructionBar;
class TFrmPasw;
struct AutoTypeServices;
struct RecipeTestFields;

// The auto-typing part of the entry editor's "Internet..." page: the recipe builder (instruction
// list, repeat, seven quick buttons, a click on a text line), the default recipe, the clear
// button and the tester, which plays the recipe with what the editor holds now; and
// ClearEntryFields when the editor hides. The site, texts and recipe fields are the editor's.
class EntryAutoTypingPage : public QObject {
    Q_OBJECT
public:
    EntryAutoTypingPage(TFrmPasw& editor, AutoTypeServices& services);
    ~EntryAutoTypingPage() override;

    void Memo1Click();
    void SbinstriClick();
    void SbpulClick();
    AutoTypeEngine::Outcome SbTestClick();
    void ClearEntryFields();

    RecipeInstructionBar* Builder = nullptr;
    QToolButton* Sbinstri = nullptr;
    QToolButton* Sbpul = nullptr;
    QPushButton* SbTest = nullptr;
    QLabel* lab_testca = nullptr;
    QLabel* Lab_test = nullptr;
    QLabel* Image2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyTexts();
    RecipeTestFields TestFields();

    TFrmPasw& e_;
    AutoTypeServices& s_;
    std::unique_ptr<IconCache> icons_;
};
