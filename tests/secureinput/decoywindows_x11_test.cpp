#include "x11typist.h" // first: puts Qt on the X server before the application is made

#include "countinginjector.h"
#include "card_ui/cardui_fixture.h"
#include "generator/ui/generatorservices.h"
#include "generator/ui/tfrmgenera.h"
#include "platform/x11decoychannel.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "secureinput/ui/akltextedit.h"
#include "secureinput/ui/taklledit.h"
#include "support/waitfor.h"
#include "workspace/ui/tfrmpasw.h"
#include "workspace_ui/workspaceuifixture.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kRuns = 12;
constexpr int kMsPerKey = 5;

QString Clear(TAklEdit* field)
{
    const SecureBytes bytes = field->Password();
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A password of the characters decoys are made of (and a few others), 8 to 16 of them.
QString RandomPassword(QRandomGenerator& random)
{
    static const QString kAlphabet = QStringLiteral("abcdabcd0123456789ABCDXYZqwerty mn");
    QString text;
    const int length = 8 + static_cast<int>(random.bounded(9));
    for (int i = 0; i < length; ++i)
        text += kAlphabet.at(static_cast<qsizetype>(random.bounded(static_cast<int>(kAlphabet.size()))));
    return text.trimmed().isEmpty() ? QStringLiteral("a") : text;
}

// The user types a fresh password into the field, run after run, a key every 5 ms, while the
// field sends its decoys through the server; each time the field must hold exactly what was
// typed once its keys have arrived and every decoy has come back.
void TypeRuns(QWidget* window, QWidget* field, const std::function<QString()>& read, const std::function<void()>& wipe,
              CountingInjector& decoys)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The user types once the server sends the keyboard to the window and the field has it.
    ASSERT_TRUE(WaitFor([&] {
        field->setFocus();
        return ServerFocusIn(window) && field->hasFocus();
    }, "the window holding the X keyboard focus with the field focused"));
    X11DecoyChannel* channel = X11DecoyChannel::Instance();
    ASSERT_NE(channel, nullptr);
    const std::size_t droppedBefore = channel->Dropped();
    const int decoysBefore = decoys.typed;
    // Where the keys went, when not into this window: a failure then names the window that had
    // the keyboard.
    struct Elsewhere : QObject {
        const QWidget* window = nullptr;
        QStringList took;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && o->isWidgetType() && static_cast<QWidget*>(o)->window() != window)
                took << QString::fromLatin1(o->metaObject()->className());
            return false;
        }
    } elsewhere;
    elsewhere.window = window;
    qApp->installEventFilter(&elsewhere);
    QRandomGenerator random(20260101);
    int wrong = 0;
    for (int run = 0; run < kRuns; ++run) {
        elsewhere.took.clear();
        field->setFocus();
        wipe();
        const QString typed = RandomPassword(random);
        TypeAsUser(typed, kMsPerKey);
        // Every decoy sent has come back through the server and been dropped: a decoy that
        // slipped through would be in the field by now.
        EXPECT_TRUE(WaitFor([&] { return read().size() >= typed.size() && channel->Pending() == 0; },
                            "the typed keys in the field and every decoy back from the server"));
        const QString got = read();
        if (got != typed) {
            ++wrong;
            ADD_FAILURE() << "run " << run << ": typed \"" << typed.toStdString() << "\", the field holds \""
                          << got.toStdString() << "\"; keys taken outside the window by: "
                          << elsewhere.took.join(QLatin1Char(' ')).toStdString();
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(decoys.typed, decoysBefore);
    EXPECT_GT(channel->Dropped(), droppedBefore);
}

class DecoyWindows : public WorkspaceUi {
protected:
    void SetUp() override
    {
        NORVELLA_REQUIRE_X();
        ASSERT_TRUE(decoys.Problem().isEmpty()) << qPrintable(decoys.Problem());
    }
    CountingInjector decoys{X11Display::Open()};
};

} // namespace

TEST_F(DecoyWindows, TheNewCardDialogKeepsNoDecoy)
{
    CardUi f;
    f.settings.lab_akl = true;
    f.shell.keyInjector = &decoys;
    f.salva.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.salva));
    ASSERT_TRUE(f.salva.Edit1()->AntiKeyloggerActive());
    TypeRuns(&f.salva, f.salva.Edit1(), [&] { return Clear(f.salva.Edit1()); }, [&] { f.salva.Edit1()->Wipe(); }, decoys);
    f.salva.hide();
}

TEST_F(DecoyWindows, TheEntryEditorKeepsNoDecoy)
{
    Open();
    shellServices->keyInjector = &decoys;
    shellServices->antiKeylogger = [] { return true; };
    ClickNode(2);
    ws->InseriscipasExecute();
    TFrmPasw* e = ws->FrmPasw();
    ASSERT_TRUE(e->isVisible());
    ASSERT_TRUE(e->Edit1->AntiKeyloggerActive());
    ASSERT_TRUE(e->EdUser->AntiKeyloggerActive());
    TypeRuns(e, e->Edit1, [&] { return Clear(e->Edit1); }, [&] { e->Edit1->Wipe(); }, decoys);
    TypeRuns(e, e->EdUser, [&] { return e->EdUser->text(); }, [&] { e->EdUser->clear(); }, decoys);
    e->hide();
}

TEST_F(DecoyWindows, TheGeneratorsCustomFieldKeepsNoDecoy)
{
    MemoryClipboard generatorClipboard;
    RecordingSiteOpener opener;
    ShellServices generatorShell(shell.config, shell.language, shell.messages, shell.box, shell.sounds,
                                 generatorClipboard, opener, shell.dir.path());
    generatorShell.keyInjector = &decoys;
    generatorShell.antiKeylogger = [] { return true; };
    GeneratorServices generatorServices(generatorShell);
    TFrmGenera generator(generatorServices);
    generator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&generator));
    ASSERT_TRUE(generator.Edit2->AntiKeyloggerActive());
    // The custom field takes typing once a password has been generated.
    QTest::mouseClick(generator.SbGen, Qt::LeftButton);
    ASSERT_FALSE(generator.Edit1->text().isEmpty());
    TypeRuns(&generator, generator.Edit2, [&] { return Clear(generator.Edit2); }, [&] { generator.Edit2->Wipe(); }, decoys);
    generator.hide();
}
