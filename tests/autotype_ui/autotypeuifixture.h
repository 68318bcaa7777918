#pragma once

#include "app/shellservices.h"
#include "autotype/autotypeengine.h"
#include "autotype/ui/autotypeservices.h"
#include "crypto/tlbrijndael.h"
#include "support/fakewindowsystem.h"
#include "support/recordingkeyinjector.h"
#include "support/recordingnotifier.h"
#include "workspace/temppasswordlists.h"
#include "workspace_ui/workspaceuifixture.h"

#include "autotype/ui/recipeinstructionbar.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

// The quick button of a recipe builder that carries this caption.
inline QPushButton* QuickButton(RecipeInstructionBar* bar, const char* text)
{
    for (QPushButton* b : bar->quickButtons)
        if (b->text() == QLatin1String(text))
            return b;
    ADD_FAILURE() << "no quick button " << text;
    return nullptr;
}

// A click on text line `line` of a memo.
inline void ClickMemoLine(QPlainTextEdit* memo, int line)
{
    QTextCursor c(memo->document()->findBlockByNumber(line));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, memo->cursorRect(c).center());
}

// The auto-typing windows over the workspace fixture: the shell's services over its temporary
// program folder, and a recipe player whose keys and windows are recorded. The window
// "Obiettivo" exists and is where the keys go.
class AutoTypeUi : public WorkspaceUi {
protected:
    AutoTypeUi()
    {
        shellServices.icons = &modulo.ImageList1;
        shellServices.tempLists = &tempLists;
        shellServices.chooseFile = [this](QWidget*, const FileRequest& request) {
            requests.append(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        atServices.player = [this] { return withPlayer ? &engine : nullptr; };
        engine.SetCharacterDelay(0);
        engine.SetActivationPause(0);
        engine.SetSleepFunction([this](int ms) { keys.Note(QStringLiteral("sleep %1").arg(ms)); });
        windows.Add(QStringLiteral("Obiettivo"));
    }

    // The characters typed, one string ("<Tab>" for a named key).
    QString Typed() const
    {
        QString out;
        for (const QString& line : keys.log) {
            if (!line.startsWith(QLatin1String("type ")))
                continue;
            const QString key = line.mid(5);
            out += key.size() == 1 ? key : QLatin1Char('<') + key + QLatin1Char('>');
        }
        return out;
    }
    QStringList BoxTexts() const
    {
        QStringList t;
        for (const auto& b : shell.box.shown)
            t << b.text;
        return t;
    }

    MemoryClipboard shellClipboard;
    ShellServices shellServices{shell.config, shell.language, shell.messages, shell.box, shell.sounds,
                                shellClipboard, sites, shell.dir.path()};
    QList<ListViewItem> Lv_list, Lv_report;
    TLbRijndael RndTempo{cmECB, ks256}, RndAuto{cmECB, ks256};
    TempPasswordLists tempLists{Lv_list, Lv_report, RndTempo, RndAuto};
    RecordingKeyInjector keys;
    FakeWindowSystem windows;
    RecordingNotifier notifier;
    AutoTypeEngine engine{keys, windows, sites, notifier};
    AutoTypeServices atServices{shellServices};
    bool withPlayer = true;
    QStringList answers;
    QList<FileRequest> requests;
};
