// Keys typed into the program's fields on a real X server, through XTEST as a user's keys come:
// an expiry date typed on the Italian layout (where "/" is Shift+7) in the entry editor, and
// the keys that edit a text typed into the tool bar's search box.
#include "integrationfixture.h"

#include "foundation/fixedtexts.h"
#include "support/waitfor.h"
#include "support/x11user.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kKey = QStringLiteral("chiave-dei-tasti");

// The X server's keyboard layout set for one test, and the one before put back after it, also
// when the test fails.
class KeyboardLayout {
public:
    explicit KeyboardLayout(const QString& layout)
    {
        QProcess query;
        query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), Display(), QStringLiteral("-query")});
        query.waitForFinished(kLongWaitMs);
        for (const QString& line : QString::fromLocal8Bit(query.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("layout:")))
                before_ = line.mid(7).trimmed();
        set_ = Set(layout);
    }
    ~KeyboardLayout() { Set(before_); }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;
    bool IsSet() const { return set_; }

private:
    static QString Display() { return qEnvironmentVariable("DISPLAY"); }
    static bool Set(const QString& layout)
    {
        return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), Display(), layout}) == 0;
    }
    QString before_ = QStringLiteral("us");
    bool set_ = false;
};

class TypedKeysX11 : public X11UserTest {
protected:
    // A key of the layout the server has now, by its key code: pressed and released, with
    // Shift held around it for its second level.
    void TapCode(KeySym base, bool shifted = false)
    {
        Display* x = display->Handle();
        const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(x, base);
        ASSERT_NE(code, 0) << "no key for keysym " << base;
        if (shifted)
            XTestFakeKeyEvent(x, shift, True, CurrentTime);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(x, shift, False, CurrentTime);
        XFlush(x);
    }
    // Date keys as the Italian layout has them: the digits, "." and "-" on keys of their own,
    // "/" on Shift+7; "<" stands for Backspace.
    void TypeItalian(const std::string& typed)
    {
        for (char c : typed) {
            if (c >= '0' && c <= '9')
                TapCode(XK_0 + static_cast<KeySym>(c - '0'));
            else if (c == '/')
                TapCode(XK_7, true);
            else if (c == '.')
                TapCode(XK_period);
            else if (c == '-')
                TapCode(XK_minus);
            else if (c == '<')
                TapCode(XK_BackSpace);
            else
                ADD_FAILURE() << "no date key " << c;
        }
    }
    // A card of one entry shown with its first group, the main window holding the keyboard, and
    // the Italian layout set (until italian goes).
    void ShowCardOnTheItalianLayout(ProgramUi& f, std::optional<KeyboardLayout>& italian)
    {
        TFrmMain& main = f.Main();
        MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("uno")});
        main.RefreshCardViews();
        ASSERT_TRUE(WaitFor([&] { return Settled(&main); }, "the main window taken in by the window manager"));
        main.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); }, "the main window holding the keyboard"));
        ClickNode(main, 1);
        italian.emplace(QStringLiteral("it"));
        ASSERT_TRUE(italian->IsSet()) << "setxkbmap it";
    }
    void DoubleClickAt(const QPoint& at)
    {
        Display* x = display->Handle();
        XTestFakeMotionEvent(x, -1, at.x(), at.y(), CurrentTime);
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(x, 1, True, CurrentTime);
            XTestFakeButtonEvent(x, 1, False, CurrentTime);
        }
        XFlush(x);
    }
};

// The middle of each character of a line edit's text, in the edit's coordinates: where the caret
// the edit puts nearest a point moves from before the character to after it.
std::vector<int> CharacterMiddles(QLineEdit* text)
{
    std::vector<int> middles;
    const int y = text->height() / 2;
    int before = text->cursorPositionAt(QPoint(0, y));
    for (int x = 1; x < text->width(); ++x) {
        const int at = text->cursorPositionAt(QPoint(x, y));
        for (; before < at; ++before)
            middles.push_back(x);
    }
    return middles;
}

// A date typed on the Italian layout, after each way into the expiry date field, over each date
// shown: the date typed is kept, or, when it names no day of the calendar or holds keys the date
// has no room for, refused with a message naming it and the date shown kept. Shift for "/" does
// not end the typing; a double click anywhere on a part starts the typing there; Backspace takes
// back the last key.
TEST_F(TypedKeysX11, ADateTypedOnTheItalianLayoutIsTheDateTyped)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    std::optional<KeyboardLayout> italian;
    ASSERT_NO_FATAL_FAILURE(ShowCardOnTheItalianLayout(f, italian));
    {
        Display* x = display->Handle();
        ASSERT_EQ(XkbKeycodeToKeysym(x, XKeysymToKeycode(x, XK_7), 0, 1), static_cast<KeySym>(XK_slash))
            << "the Italian layout puts \"/\" on Shift+7";
    }

    enum class Way { DoubleClickLeft, DoubleClickRight, Home, Tab };
    struct WayIn {
        const char* name;
        Way way;
        int part; // day, month, year
    };
    const WayIn ways[] = {
        {"double click on the day's left half", Way::DoubleClickLeft, 0},
        {"double click on the day's right half", Way::DoubleClickRight, 0},
        {"double click on the month's left half", Way::DoubleClickLeft, 1},
        {"double click on the month's right half", Way::DoubleClickRight, 1},
        {"double click on the year's left half", Way::DoubleClickLeft, 2},
        {"double click on the year's right half", Way::DoubleClickRight, 2},
        {"Home", Way::Home, 0},
        {"Tab from the insertion date", Way::Tab, 0},
    };
    // Typed from a part on: that part and the ones after it, joined by the separator.
    struct Typed {
        std::array<const char*, 3> parts;
        const char* separator;
    };
    const Typed typedDates[] = {
        {{"29", "02", "2028"}, "/"}, {{"29", "02", "2027"}, "/"}, {{"28", "02", "2027"}, "/"},
        {{"29", "02", "2028"}, ""},  {{"29", "02", "2028"}, "-"}, {{"5", "3", "28"}, "."},
    };
    // Backspace among the keys, typed from the day on; `date` invalid: refused, naming `named`.
    struct TakenBack {
        const char* keys;
        QDate date;
        const char* named;
    };
    const TakenBack takenBack[] = {
        {"28/03<2/2029", QDate(2029, 2, 28), nullptr},
        {"29/0<02/2032", QDate(2032, 2, 29), nullptr},
        {"2<<29/02/2036", QDate(2036, 2, 29), nullptr},
        {"28/03<28/02/2027", QDate(), "28/028/02/2027"},
    };
    const std::vector<QDate> allShown = {QDate(2027, 2, 28), QDate(2027, 1, 31), QDate(2028, 2, 29)};
    std::vector<QDate> shownDates;

    TFrmPasw* editor = main.Workspace().FrmPasw();
    ModalWatcher watcher([&](QWidget* modal) {
        ASSERT_EQ(modal, editor);
        ASSERT_TRUE(WaitFor([&] { return modal->isActiveWindow() && HoldsKeyboard(modal) && Settled(modal); },
                            "the editor active, settled and holding the keyboard"));
        editor->Cb_lock->setChecked(false);
        QDateEdit* date = editor->Dp2;
        auto* text = date->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        QElapsedTimer sinceClick;
        sinceClick.start();
        const auto wayIn = [&](const WayIn& w) {
            switch (w.way) {
            case Way::DoubleClickLeft:
            case Way::DoubleClickRight: {
                const std::vector<int> middles = CharacterMiddles(text);
                ASSERT_GE(middles.size(), 10u) << text->text().toStdString();
                // The first and the last digit of the part, and a quarter of a digit from the
                // middle of it to the half aimed at.
                const int first = std::array{0, 3, 6}[static_cast<std::size_t>(w.part)];
                const int last = std::array{1, 4, 9}[static_cast<std::size_t>(w.part)];
                const int quarter = std::max(1, (middles[1] - middles[0]) / 4);
                const int x = w.way == Way::DoubleClickLeft ? middles[static_cast<std::size_t>(first)] - quarter
                                                            : middles[static_cast<std::size_t>(last)] + quarter;
                // Two double clicks in a row on one point would be a triple click.
                ASSERT_TRUE(WaitFor([&] { return sinceClick.elapsed() > QApplication::doubleClickInterval(); },
                                    "the double click time since the last click"));
                DoubleClickAt(text->mapToGlobal(QPoint(x, text->height() / 2)));
                sinceClick.restart();
                break;
            }
            case Way::Home:
                date->setFocus();
                TapCode(XK_Home);
                break;
            case Way::Tab:
                editor->Dp1->setFocus();
                editor->Dp1->setCurrentSection(QDateTimeEdit::YearSection);
                TapCode(XK_Tab);
                break;
            }
        };
        // The keys typed after the way in, then Return; the date kept or the refusal.
        const auto run = [&](const QDate& shown, const WayIn& w, const std::string& typed, const QDate& expected,
                             const QString& named) {
            SCOPED_TRACE(std::string(w.name) + ", \"" + typed + "\" over " + shown.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
            date->setDate(shown);
            f.TakeMessages();
            wayIn(w);
            TypeItalian(typed);
            TapCode(XK_Return);
            if (expected.isValid()) {
                ASSERT_TRUE(WaitFor([&] { return date->date() == expected || !f.box.shown.isEmpty(); }, "the date typed"));
                EXPECT_EQ(f.TakeMessages(), QStringList());
                EXPECT_EQ(date->date(), expected);
                EXPECT_EQ(date->text(), expected.toString(QStringLiteral("dd/MM/yyyy")));
            } else {
                ASSERT_TRUE(WaitFor([&] { return !f.box.shown.isEmpty(); }, "the refusal"));
                EXPECT_EQ(f.TakeMessages(), QStringList{FixedTexts::Text(FixedTexts::Id::DateNotValid)
                                                            .arg(named, shown.toString(QStringLiteral("dd/MM/yyyy")))});
                EXPECT_EQ(date->date(), shown);
                EXPECT_EQ(date->text(), shown.toString(QStringLiteral("dd/MM/yyyy")));
            }
        };
        // (A date typed that is the date shown is left out: nothing would show that all its
        // keys had been taken before the next case began.)
        for (const QDate& shown : shownDates) {
            for (const Typed& t : typedDates) {
                for (const WayIn& w : ways) {
                    std::string typed;
                    QStringList named = shown.toString(QStringLiteral("dd/MM/yyyy")).split(QLatin1Char('/'));
                    for (int part = w.part; part < 3; ++part) {
                        typed += (part > w.part ? t.separator : "") + std::string(t.parts[static_cast<std::size_t>(part)]);
                        named[part] = QString::fromLatin1(t.parts[static_cast<std::size_t>(part)]);
                    }
                    const int year = named[2].toInt() + (named[2].size() == 2 ? 2000 : 0);
                    const QDate meant(year, named[1].toInt(), named[0].toInt());
                    if (meant == shown)
                        continue;
                    run(shown, w, typed, meant, named.join(QLatin1Char('/')));
                    if (HasFatalFailure())
                        return;
                }
            }
            for (const TakenBack& t : takenBack) {
                for (const WayIn& w : ways) {
                    if (w.part != 0)
                        continue;
                    run(shown, w, t.keys, t.date, QString::fromLatin1(t.named));
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    });
    // Shown straight, and through the anti-keylogger backdrop (over the first date shown).
    for (const bool backdrop : {false, true}) {
        SCOPED_TRACE(backdrop ? "through the backdrop" : "straight");
        SettingsSnapshot akl = main.Settings();
        akl.lab_akl = backdrop;
        main.UseSettings(akl);
        shownDates.assign(allShown.begin(), backdrop ? allShown.begin() + 1 : allShown.end());
        const int opened = watcher.count;
        Chord({XK_Control_L}, 'l');
        ASSERT_TRUE(WaitFor([&] { return watcher.count == opened + 1 && !editor->isVisible(); },
                            "the editor opened, driven and closed"));
        ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                            "the main window holding the keyboard again"));
    }
}

// A date typed after a real click on one part of a date field, on the Italian layout: a whole
// date typed from the month on is that date; a date the field does not keep is named in the
// message as typed, beside the date the field keeps; a date the field's rules replace (an
// expiry before today with "Blocca antecedente" ticked, an insertion date after today) is never
// replaced without a word, and an expiry that becomes the insertion date says that the entry is
// then kept without expiry.
TEST_F(TypedKeysX11, EveryDateMessageNamesTheDateTypedAndTheDateKept)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    std::optional<KeyboardLayout> italian;
    ASSERT_NO_FATAL_FAILURE(ShowCardOnTheItalianLayout(f, italian));

    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const auto text = [](FixedTexts::Id id) { return FixedTexts::Text(id); };
    const QString neutral = QLatin1Char(' ') + text(FixedTexts::Id::ExpiryNoLongerAhead);
    struct Case {
        const char* name;
        bool expiry;  // the expiry date, else the insertion date
        bool locked;  // "Blocca antecedente"
        int part;     // the part clicked: day, month, year
        QDate shown;
        const char* typed;
        QDate kept;   // invalid: today
        QString message;
    };
    const QDate shown(2027, 6, 15);
    const Case cases[] = {
        {"a whole date typed from the month", true, false, 1, shown, "28/02/2027", QDate(2027, 2, 28), {}},
        {"a whole date typed from the year", true, false, 2, shown, "5.3.2028", QDate(2028, 3, 5), {}},
        {"a month and a year typed from the month", true, false, 1, shown, "02/2028", QDate(2028, 2, 15), {}},
        {"a date that does not exist, from the month", true, false, 1, shown, "31/02/2027", shown,
         text(FixedTexts::Id::DateNotValid).arg(QStringLiteral("31/02/2027"), QStringLiteral("15/06/2027"))},
        {"keys that find no room, from the month", true, false, 1, shown, "02/2027/1", shown,
         text(FixedTexts::Id::DateNotValid).arg(QStringLiteral("02/2027/1"), QStringLiteral("15/06/2027"))},
        {"a past expiry, locked", true, true, 0, shown, "01/01/2026", QDate(),
         text(FixedTexts::Id::ExpiryBeforeToday).arg(QStringLiteral("01/01/2026"), today) + neutral},
        {"a past expiry typed short, locked", true, true, 0, shown, "1/1/2026", QDate(),
         text(FixedTexts::Id::ExpiryBeforeToday).arg(QStringLiteral("1/1/2026"), today) + neutral},
        {"a future insertion date", false, false, 0, QDate::currentDate(), "01/01/2030", QDate(),
         text(FixedTexts::Id::InsertionAfterToday).arg(QStringLiteral("01/01/2030"), today)},
    };

    TFrmPasw* editor = main.Workspace().FrmPasw();
    ModalWatcher watcher([&](QWidget* modal) {
        ASSERT_EQ(modal, editor);
        ASSERT_TRUE(WaitFor([&] { return modal->isActiveWindow() && HoldsKeyboard(modal) && Settled(modal); },
                            "the editor active, settled and holding the keyboard"));
        QElapsedTimer sinceClick;
        sinceClick.start();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QDateEdit* date = c.expiry ? editor->Dp2 : editor->Dp1;
            auto* field = date->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            editor->Cb_lock->setChecked(c.locked);
            editor->Dp1->setDate(QDate::currentDate());
            date->setDate(c.shown);
            f.TakeMessages();
            // One click on the middle of the part's digits; two clicks in a row would be a double one.
            const std::vector<int> middles = CharacterMiddles(field);
            ASSERT_GE(middles.size(), 10u) << field->text().toStdString();
            const int x = (middles[std::array{0, 3, 6}[static_cast<std::size_t>(c.part)]]
                           + middles[std::array{1, 4, 9}[static_cast<std::size_t>(c.part)]]) / 2;
            ASSERT_TRUE(WaitFor([&] { return sinceClick.elapsed() > QApplication::doubleClickInterval(); },
                                "the double click time since the last click"));
            ClickAt(field->mapToGlobal(QPoint(x, field->height() / 2)));
            sinceClick.restart();
            ASSERT_TRUE(WaitFor([&] { return date->hasFocus() && date->currentSectionIndex() == c.part; },
                                "the part clicked"))
                << "section " << date->currentSectionIndex();
            TypeItalian(c.typed);
            TapCode(XK_Return);
            const QDate kept = c.kept.isValid() ? c.kept : QDate::currentDate();
            if (c.message.isEmpty()) {
                ASSERT_TRUE(WaitFor([&] { return date->date() == kept || !f.box.shown.isEmpty(); }, "the date typed"))
                    << date->text().toStdString();
                EXPECT_EQ(f.TakeMessages(), QStringList());
            } else {
                ASSERT_TRUE(WaitFor([&] { return !f.box.shown.isEmpty(); }, "the message"))
                    << date->text().toStdString();
                EXPECT_EQ(f.TakeMessages(), QStringList{c.message});
            }
            EXPECT_EQ(date->date(), kept);
            EXPECT_EQ(date->text(), kept.toString(QStringLiteral("dd/MM/yyyy")));
        }
        editor->reject();
    });
    Chord({XK_Control_L}, 'l');
    ASSERT_TRUE(WaitFor([&] { return watcher.count == 1 && !editor->isVisible(); }, "the editor opened, driven and closed"));
}

// After a quick search the keyboard is in the search box: there the keys that edit a text edit
// it and run no command, while the commands' other shortcuts still run (Ctrl+Q copies the
// password of the entry found); in the grid Ctrl+C still closes the card.
TEST_F(TypedKeysX11, TheEditKeysEditTheSearchBox)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    main.resize(1100, main.height());
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("uno"), QStringLiteral("due")});
    main.RefreshCardViews();
    ASSERT_TRUE(WaitFor([&] { return Settled(&main); }, "the main window taken in by the window manager"));
    main.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); }, "the main window holding the keyboard"));
    QLineEdit* box = main.Layout().EdRic;
    ASSERT_TRUE(WaitFor([&] { return box->isVisible(); }, "the search box shown"));
    Click(box);
    ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }, "the keyboard in the search box"));
    Type("uno");
    Press(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return main.Workspace().GridModel().rowCount() == 1; }, "the quick search's hit"));
    ASSERT_TRUE(box->hasFocus());

    CommandsRun commands(main);
    const QString other = QStringLiteral("testo di un altro programma");
    struct Chorded {
        std::uint32_t modifier;
        std::uint32_t key;
    };
    const Chorded ctrlX{XK_Control_L, 'x'};
    const struct {
        const char* name;
        std::vector<Chorded> keys;
        bool allSelected; // the text selected before the keys, else the caret at its end
        QString text;         // after the keys, from "uno"
        const char* selected; // after the keys (nullptr: not looked at)
        QString clipboard;    // after the keys, from the other program's text
    } edits[] = {
        {"Ctrl+A selects", {{XK_Control_L, 'a'}}, false, "uno", "uno", other},
        {"Ctrl+C copies", {{XK_Control_L, 'c'}}, true, "uno", "uno", "uno"},
        {"Ctrl+Insert copies", {{XK_Control_L, XK_Insert}}, true, "uno", "uno", "uno"},
        {"Ctrl+X cuts", {ctrlX}, true, "", "", "uno"},
        {"Shift+Delete cuts", {{XK_Shift_L, XK_Delete}}, true, "", "", "uno"},
        {"Ctrl+V pastes", {{XK_Control_L, 'v'}}, false, "uno" + other, "", other},
        {"Shift+Insert pastes", {{XK_Shift_L, XK_Insert}}, false, "uno" + other, "", other},
        {"Ctrl+Z undoes a cut", {ctrlX, {XK_Control_L, 'z'}}, true, "uno", nullptr, "uno"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        box->setText(QStringLiteral("uno"));
        if (e.allSelected)
            box->selectAll();
        QGuiApplication::clipboard()->setText(other);
        for (const Chorded& k : e.keys)
            Chord({k.modifier}, k.key);
        EXPECT_TRUE(WaitFor(
            [&] {
                return box->text() == e.text && (!e.selected || box->selectedText() == QLatin1String(e.selected))
                       && QGuiApplication::clipboard()->text() == e.clipboard;
            },
            "the box's text and the clipboard as the keys leave them"))
            << "text \"" << box->text().toStdString() << "\", selected \"" << box->selectedText().toStdString()
            << "\", clipboard \"" << QGuiApplication::clipboard()->text().toStdString() << '"';
        EXPECT_EQ(commands.Names(), QStringList());
        EXPECT_EQ(main.CardSt().Lab_path, f.CardPath()) << "the card open is still the saved one";
    }

    box->setText(QStringLiteral("xyz"));
    main.StopClipboardCountdown();
    QGuiApplication::clipboard()->setText(other);
    Chord({XK_Control_L}, 'q');
    EXPECT_TRUE(WaitFor([] { return QGuiApplication::clipboard()->text() == QStringLiteral("uno"); },
                        "the found entry's password copied by Ctrl+Q"));
    EXPECT_EQ(commands.Names(), QStringList{QStringLiteral("Clipbo")});

    ClickRow(main, 0);
    main.Workspace().Lv_pas()->setFocus();
    Chord({XK_Control_L}, 'c');
    EXPECT_TRUE(WaitFor([&] { return main.CardSt().Lab_path.isEmpty(); }, "the card closed by Ctrl+C in the grid"));
}

// Ctrl+L opens the entry editor; the keys typed right after it, with no pause, reach the program
// while the main window still has the keyboard, and go into the editor's identifier once it is
// there: none is lost and none comes out as another key (the identifier puts its first letter in
// capitals, so "abc" reads "Abc"). Through the anti-keylogger backdrop and without it.
TEST_F(TypedKeysX11, KeysTypedRightAfterACommandThatOpensAWindowGoIntoIt)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("uno")});
    main.RefreshCardViews();
    ASSERT_TRUE(WaitFor([&] { return Settled(&main); }, "the main window taken in by the window manager"));
    TFrmPasw* editor = main.Workspace().FrmPasw();
    for (const bool backdrop : {true, false}) {
        for (const char* typed : {"abc", "xyz-12"}) {
            SCOPED_TRACE(std::string(backdrop ? "through the backdrop, " : "straight, ") + typed);
            SettingsSnapshot settings = main.Settings();
            settings.lab_akl = backdrop;
            main.UseSettings(settings);
            main.activateWindow();
            ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                                "the main window holding the keyboard"));
            ClickNode(main, 1);
            // Looked at on every turn of whichever loop runs (the editor's own among them), so that
            // nothing here holds up the program: the keys typed are awaited in the identifier,
            // then the editor is closed.
            const QString expected = QString::fromLatin1(typed).left(1).toUpper() + QString::fromLatin1(typed).mid(1);
            QString got;
            bool opened = false;
            QElapsedTimer clock;
            clock.start();
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!editor->isVisible() || QApplication::activeModalWidget() != editor)
                    return;
                opened = true;
                if (editor->EdIdent->text() != expected && clock.elapsed() < kLongWaitMs)
                    return;
                got = editor->EdIdent->text();
                editor->reject();
            });
            poll.start();
            // The command and the keys after it, sent together.
            keys->KeyDown(XK_Control_L);
            keys->TypeKeysym(XK_l);
            keys->KeyUp(XK_Control_L);
            for (const char* c = typed; *c; ++c)
                keys->TypeKeysym(static_cast<unsigned char>(*c));
            keys->Sync();
            ASSERT_TRUE(WaitFor([&] { return opened && !editor->isVisible(); }, "the editor opened and closed"));
            EXPECT_EQ(got, expected) << "the keys typed right after Ctrl+L, as the identifier has them";
        }
    }
}

} // namespace
