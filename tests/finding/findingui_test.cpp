// The finding windows driven with real events: the tool-bar search box and its result group,
// the expiry buttons, the search window, the card summary, the alphabet window and printing
// (a PDF read back with pdftotext).

#include "support/protectedfieldtext.h"
#include "support/realmessagebox.h"
#include "app/configfile.h"
#include "card/cardtext.h"
#include "crypto/randomsource.h"
#include "foundation/fixedtexts.h"
#include "workspace/gridrows.h"
#include "workspace/reportlayout.h"
#include "workspace/searchoptions.h"
#include "workspace/ui/cardfinding.h"
#include "workspace/ui/cardprinter.h"
#include "workspace/ui/expirypie.h"
#include "workspace/ui/findingservices.h"
#include "workspace/temppasswordlists.h"
#include "workspace/ui/templistpage.h"
#include "workspace/ui/tfrmalfa.h"
#include "workspace/ui/tfrmpasw.h"
#include "workspace/ui/tfrmricerca.h"
#include "workspace/ui/tfrmscheda.h"
#include "workspace_ui/workspaceuifixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

class FindingUi : public WorkspaceUi {
protected:
    void OpenFinding(const CardModel& c)
    {
        Open(c);
        finding = std::make_unique<FindingServices>(*services, memoryClipboard);
        cf = std::make_unique<CardFinding>(*finding, *ws, &window);
        EdRic = new QLineEdit(&window);
        window.layout()->addWidget(EdRic);
        cf->AttachSearchBox(EdRic);
    }
    void OpenFinding() { OpenFinding(MakeCard(DefaultRecords(session))); }
    void Search(const QString& text)
    {
        EdRic->setFocus();
        QTest::keyClicks(EdRic, text);
        QTest::keyClick(EdRic, Qt::Key_Return);
    }
    int LastNode() const { return card.groups.Count() - 1; }
    // The card panel's two group boxes in the window; its four view buttons, in class order.
    QList<QToolButton*> AttachCardPanel()
    {
        auto* Gb1 = new QGroupBox(&window);
        new QVBoxLayout(Gb1);
        auto* Gb2 = new QGroupBox(&window);
        auto* grid = new QGridLayout(Gb2);
        QList<QToolButton*> buttons;
        for (int i = 0; i < 4; ++i) {
            buttons << new QToolButton(Gb2);
            grid->addWidget(buttons.last(), i, 0);
        }
        window.layout()->addWidget(Gb1);
        window.layout()->addWidget(Gb2);
        cf->AttachCardPanel(Gb1, Gb2, buttons);
        return buttons;
    }

    std::unique_ptr<FindingServices> finding;
    std::unique_ptr<CardFinding> cf;
    QLineEdit* EdRic = nullptr;
};

} // namespace

TEST_F(FindingUi, SearchBoxShowsHitsUnderOneResultGroupThatTheNextActionRemoves)
{
    OpenFinding();
    const int nodes = card.groups.Count();
    Search(QStringLiteral("PASSB")); // only in B's stored password, case ignored
    ASSERT_EQ(card.groups.Count(), nodes + 1);
    EXPECT_EQ(card.groups.nodes.at(LastNode()).text, shell.language.Row(238) + QStringLiteral(": 1 record"));
    EXPECT_EQ(ws->Tw2()->SelectedNode(), LastNode());
    EXPECT_EQ(GridIdentifiers(), QStringList{"B"});
    EXPECT_EQ(ws->GridModel().index(0, RecordGridModel::ColPassword).data().toString(), QStringLiteral("WordB"))
        << "the grid shows the substitute word, not the password";
    EXPECT_FALSE(ws->Enabling().Inseriscipas || ws->Enabling().Modipasw || ws->Enabling().Cancellapas);

    EdRic->clear();
    Search(QStringLiteral("example")); // a second search replaces the group
    EXPECT_EQ(card.groups.Count(), nodes + 1);
    EXPECT_EQ(card.groups.nodes.at(LastNode()).text, shell.language.Row(238) + QStringLiteral(": 4 record"));
    EXPECT_EQ(GridIdentifiers(), (QStringList{"A", "B", "C", "D"}));

    // Removed by the next action (a dialog opening): the node goes from the card and the tree,
    // the grid keeps the hits for the action to work on, no other group is selected in place of
    // theirs, and the counts follow the tree.
    ws->RemoveSearchGroup();
    EXPECT_EQ(card.groups.Count(), nodes);
    EXPECT_EQ(ws->Tw2()->ItemOf(nodes), nullptr) << "the tree lost the group too";
    EXPECT_EQ(ws->Tw2()->SelectedNode(), -1);
    EXPECT_EQ(GridIdentifiers(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(ws->Summary().Lab_nodi, shell.language.Row(203) + QStringLiteral(": ") + QString::number(nodes));

    // Nothing found: the box is emptied and the tree stays as it was.
    Search(QStringLiteral("zzz"));
    EXPECT_TRUE(EdRic->text().isEmpty());
    EXPECT_EQ(card.groups.Count(), nodes);
    QTest::keyClicks(EdRic, QStringLiteral("abc"));
    QTest::keyClick(EdRic, Qt::Key_Escape);
    EXPECT_TRUE(EdRic->text().isEmpty());

    // A click on the result group itself removes it.
    Search(QStringLiteral("passA"));
    ASSERT_EQ(card.groups.Count(), nodes + 1);
    ClickNode(LastNode());
    EXPECT_EQ(card.groups.Count(), nodes);
    EXPECT_FALSE(card.groups.HasSearchGroup());

    // A password that does not decrypt: the hits found past it are shown, then the fault is told.
    card.records[1].SetField(Password, QStringLiteral("@@@"));
    const qsizetype boxes = shell.box.shown.size();
    EdRic->clear();
    Search(QStringLiteral("pass"));
    EXPECT_EQ(GridIdentifiers(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(shell.box.shown.size(), boxes + 1);
}

TEST_F(FindingUi, ExpiryButtonsOpenTheirViewOnlyWithEntries)
{
    const QDate today = now.date();
    auto on = [&](int days) { return EntryRecord::FormatStamp(today.addDays(days), QTime(9, 0)); };
    OpenFinding(MakeCard({MakeRecord(session, "Attiva", 2, "Internet", "p1aaaa", on(-30), on(10), "S"),
                          MakeRecord(session, "Tre", 2, "Internet", "p2aaaa", on(-30), on(3), "S"),
                          MakeRecord(session, "Scaduta", 2, "Internet", "p3aaaa", on(-30), on(-1), "S")}));
    const QList<QToolButton*> buttons = AttachCardPanel();
    QGroupBox* Gb2 = qobject_cast<QGroupBox*>(buttons[0]->parentWidget());
    cf->CountExpiries();

    const QStringList counters{cf->CounterLabel(ExpiryClass::Active)->text(), cf->CounterLabel(ExpiryClass::Expiring)->text(),
                               cf->CounterLabel(ExpiryClass::Expired)->text(), cf->CounterLabel(ExpiryClass::Neutral)->text()};
    EXPECT_EQ(counters, (QStringList{"2", "1", "1", "0"}));
    EXPECT_TRUE(cf->Chart2->isVisibleTo(Gb2));
    EXPECT_EQ(cf->Chart2->Counts(), cf->Counts());
    const QStringList before = GridIdentifiers();
    QTest::mouseClick(buttons[3], Qt::LeftButton); // no neutral entry: nothing happens
    EXPECT_EQ(GridIdentifiers(), before);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(GridIdentifiers(), (QStringList{"Attiva", "Tre"}));
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(GridIdentifiers(), (QStringList{"Tre"}));
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(GridIdentifiers(), (QStringList{"Scaduta"}));
}

// Each view draws its own icon in the password column: an entry with three days left shows the
// active icon in "Attive" and the expiring one in "In scadenza" (its row indicator elsewhere is
// the expiring one); the icon is the view's whether the indicator column is on or off.
TEST_F(FindingUi, EachExpiryViewShowsItsOwnIconOnItsRows)
{
    const QDate today = now.date();
    auto on = [&](int days) { return EntryRecord::FormatStamp(today.addDays(days), QTime(9, 0)); };
    OpenFinding(MakeCard({MakeRecord(session, "Attiva", 2, "Internet", "p1aaaa", on(-30), on(10), "S"),
                          MakeRecord(session, "Tre", 2, "Internet", "p2aaaa", on(-30), on(3), "S"),
                          MakeRecord(session, "Oggi", 2, "Internet", "p3aaaa", on(-30), on(0), "S"),
                          MakeRecord(session, "Scaduta", 2, "Internet", "p4aaaa", on(-30), on(-1), "S"),
                          MakeRecord(session, "Neutra", 2, "Internet", "p5aaaa", on(-30), on(-30), "N")}));
    const QList<QToolButton*> buttons = AttachCardPanel();
    cf->CountExpiries();
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const struct {
        const char* view;
        QStringList rows;
        int icon;
    } views[] = {
        {"Attive", {"Attiva", "Tre"}, 48},
        {"In scadenza", {"Tre", "Oggi"}, 120},
        {"Scadute", {"Scaduta"}, 60},
        {"Neutre", {"Neutra"}, 125},
    };
    for (const bool indicators : {true, false}) {
        ws->ApplySettings(true, 5, indicators, 0xFFFFFF);
        for (int v = 0; v < 4; ++v) {
            SCOPED_TRACE(testing::Message() << views[v].view << (indicators ? "" : ", indicator column off"));
            QTest::mouseClick(buttons[v], Qt::LeftButton);
            ASSERT_EQ(GridIdentifiers(), views[v].rows);
            const QImage expected = picture(QIcon(modulo.ImageList1.IconFile(views[v].icon)));
            ASSERT_FALSE(expected.isNull());
            const RecordGridModel& m = ws->GridModel();
            for (int row = 0; row < m.rowCount(); ++row) {
                EXPECT_EQ(m.IndicatorOf(row), views[v].icon) << "row " << row;
                const QVariant shown = m.index(row, RecordGridModel::ColPassword).data(Qt::DecorationRole);
                ASSERT_TRUE(shown.canConvert<QIcon>()) << "row " << row;
                EXPECT_EQ(picture(shown.value<QIcon>()), expected) << "row " << row;
            }
        }
    }
    // Back in a group the entry with three days left carries its own indicator again.
    ws->ApplySettings(true, 5, true, 0xFFFFFF);
    ClickNode(2);
    EXPECT_EQ(GridIdentifiers().indexOf("Tre"), 1);
    EXPECT_EQ(ws->GridModel().IndicatorOf(1), 120);
}

TEST_F(FindingUi, SearchWindowScopeFieldsAndMessages)
{
    OpenFinding();
    ClickNode(2); // Internet: A and B
    // A hand-edited file with both scope keys off searches the selected group.
    shell.config.LoadListConf();
    shell.config.SetLine(12, QStringLiteral("NorvFindGroupActive = False"));
    shell.config.SetLine(13, QStringLiteral("NorvFindCardActive = False"));
    shell.config.SetLine(15, QStringLiteral("NorvFindIdentityPassword = True"));
    shell.config.Save();

    SearchOutcome handed;
    TFrmRicerca search(*finding, ws->Tw2()->SelectedNode(), true, &window);
    search.onSearch = [&](const SearchOutcome& o) { handed = o; };
    search.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
    EXPECT_TRUE(search.rb1->isChecked());
    EXPECT_FALSE(search.cb7->isEnabled());

    QTest::mouseClick(search.SbOk, Qt::LeftButton); // empty value
    EXPECT_EQ(shell.box.shown.size(), 1);
    QTest::keyClicks(search.Edit1, QStringLiteral("c"));
    QTest::keyClick(search.Edit1, Qt::Key_Return); // C is in another group
    EXPECT_EQ(shell.box.shown.size(), 2);
    EXPECT_TRUE(search.Edit1->text().isEmpty());
    EXPECT_TRUE(search.isVisible());

    QTest::mouseClick(search.rb2, Qt::LeftButton);
    EXPECT_TRUE(search.cb7->isEnabled());
    QTest::keyClicks(search.Edit1, QStringLiteral("c"));
    QTest::mouseClick(search.SbOk, Qt::LeftButton);
    EXPECT_EQ(handed.hits, QList<int>{2});
    EXPECT_FALSE(search.isVisible()) << "a search with hits closes the window";
    const SearchOptions saved = SearchOptions::Read(shell.config);
    EXPECT_EQ(saved.scope, SearchScope::WholeCard);
    EXPECT_TRUE(saved.fields.identifier);
}

TEST_F(FindingUi, CardSummaryRowsAndItsReadOnlyViewer)
{
    OpenFinding();
    TFrmScheda summary(*finding, &window);
    // A card never saved: no file size, no viewer.
    session.card.State().Lab_Opcl = true;
    EXPECT_EQ(summary.Description(8), QStringLiteral("----"));
    EXPECT_EQ(summary.ViewCardFile(), nullptr);
    EXPECT_EQ(summary.Description(7), QStringLiteral("INACTIVE  Username and Password Print Transformer"));
    EXPECT_EQ(summary.Description(6).size(), session.keys.WrappedSessionKey.size() + 1);
    EXPECT_NE(summary.Description(6).mid(1), session.keys.WrappedSessionKey);

    const QString path = QDir(shell.dir.path()).filePath(QStringLiteral("Prova.tlq"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(12345, 'x'));
    file.close();
    session.card.State().Lab_Opcl = false;
    session.card.State().Lab_path = path;
    EXPECT_EQ(summary.Description(8), QStringLiteral("Byte 12345   Kb ") + QLocale().toString(12345 / 1024.0, 'f', 2));
    session.card.MarkModified();
    EXPECT_TRUE(summary.Description(1).endsWith(QStringLiteral(" (?)")));

    summary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
    EXPECT_EQ(summary.Lv_pas->topLevelItemCount(), 14);
    QDialog* viewer = summary.ViewCardFile();
    ASSERT_NE(viewer, nullptr);
    auto* text = viewer->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("00000000  78 78")));
    delete viewer;

    // "Cartella file" opens the card's folder without waiting for the desktop's opener; when no
    // file manager starts, or the opener gives up later, the user is told then.
    const qsizetype boxesBefore = shell.box.shown.size();
    summary.SbdirClick();
    ASSERT_EQ(sites.folders, QStringList{shell.dir.path()});
    EXPECT_EQ(shell.box.shown.size(), boxesBefore);
    sites.fileManagerStarts = false;
    summary.SbdirClick();
    ASSERT_EQ(shell.box.shown.size(), boxesBefore + 1);
    EXPECT_TRUE(shell.box.shown.last().text.contains(QDir::toNativeSeparators(shell.dir.path())));
    sites.fileManagerStarts = true;
    sites.fileManagerShows = false;
    summary.SbdirClick();
    EXPECT_EQ(shell.box.shown.size(), boxesBefore + 1) << "the click returns before the opener's answer";
    ASSERT_EQ(sites.lateFailures.size(), 1U);
    sites.lateFailures.front()();
    ASSERT_EQ(shell.box.shown.size(), boxesBefore + 2);
    EXPECT_TRUE(shell.box.shown.last().text.contains(QDir::toNativeSeparators(shell.dir.path())));
    QFile::remove(path);
    EXPECT_EQ(summary.Description(8), QStringLiteral("----")) << "a file removed meanwhile";
}

// Each summary row shows its own picture: rows share one only where they share a subject.
TEST_F(FindingUi, CardSummaryRowsShowTheirOwnPictures)
{
    OpenFinding();
    TFrmScheda summary(*finding, &window);
    summary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
    ASSERT_EQ(summary.Lv_pas->topLevelItemCount(), 14);
    QList<QImage> pictures;
    for (int row = 0; row < 14; ++row) {
        const QIcon icon = summary.Lv_pas->topLevelItem(row)->icon(1);
        ASSERT_FALSE(icon.isNull()) << row;
        pictures << icon.pixmap(16, 16).toImage();
    }
    EXPECT_EQ(pictures[2], pictures[3]); // the two typing defences
    EXPECT_EQ(pictures[4], pictures[5]); // the master key's defence and the master key
    QList<QImage> distinct;
    for (const QImage& p : pictures)
        if (!distinct.contains(p))
            distinct << p;
    EXPECT_EQ(distinct.size(), 12);
}

TEST_F(FindingUi, AlphabetWindowStoresOnlyCompleteAlphabets)
{
    OpenFinding();
    bool protectedPrint = false;
    finding->protectedPrintAvailable = [&](bool on) { protectedPrint = on; };
    int chosenDays = -1;
    finding->alphabetDaysChosen = [&](int days) { chosenDays = days; };
    {
        TFrmAlfa alfa(*finding, &window);
        alfa.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alfa));
        // The spinner's days go to the program's setting as they change.
        alfa.Spinum->setFocus();
        QTest::keyClick(alfa.Spinum, Qt::Key_Up);
        EXPECT_EQ(chosenDays, alfa.Spinum->value());
        QTest::mouseClick(alfa.SbGen, Qt::LeftButton);
        EXPECT_TRUE(alfa.Alphabet().IsComplete());
        QTest::keyClicks(alfa.Edit1, QStringLiteral("Ab9!"));
        EXPECT_EQ(alfa.Lant->text(), alfa.Alphabet().Translate(u"Ab9"));
        QTest::mouseClick(alfa.SbOk, Qt::LeftButton);
    }
    ASSERT_EQ(card.Listalfa.size(), PersonalAlphabet::kLines);
    EXPECT_EQ(card.Listalfa.at(62), now.date().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(protectedPrint);
    EXPECT_TRUE(session.card.IsModified());
    const QStringList stored = card.Listalfa;

    // A symbol cleared by a double-click: the alphabet is incomplete and the card keeps its own.
    TFrmAlfa alfa(*finding, &window);
    alfa.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alfa));
    const QRect cell = alfa.Sg2->visualItemRect(alfa.Sg2->item(1, 0));
    QTest::mouseClick(alfa.Sg2->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(alfa.Sg2->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(alfa.Alphabet().Symbol(0).isEmpty());
    const qsizetype boxes = shell.box.shown.size();
    QTest::mouseClick(alfa.SbClose, Qt::LeftButton);
    EXPECT_EQ(shell.box.shown.size(), boxes + 1);
    EXPECT_EQ(card.Listalfa, stored);
}

// The clear button asks on the program's real box, a question under the caption of the
// program's removal questions: Cancel keeps the alphabet, OK clears it.
TEST_F(FindingUi, AlphabetClearIsDoneOnOkOfItsQuestion)
{
    OpenFinding();
    RealMessageBoxes real(shell.box);
    TFrmAlfa alfa(*finding, &window);
    alfa.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alfa));
    QTest::mouseClick(alfa.SbGen, Qt::LeftButton);
    ASSERT_TRUE(alfa.Alphabet().IsComplete());
    shell.box.shown.clear();
    for (auto answer : {MessageBoxHost::Answer::Cancel, MessageBoxHost::Answer::Ok}) {
        shell.box.answer = answer;
        QTest::mouseClick(alfa.SbClear, Qt::LeftButton);
        EXPECT_EQ(alfa.Alphabet().IsComplete(), answer == MessageBoxHost::Answer::Cancel);
    }
    EXPECT_TRUE(alfa.Alphabet().Symbol(0).isEmpty());
    ExpectRemovalQuestions(shell.box, real, {QStringLiteral("Cancellare lista?"), QStringLiteral("Cancellare lista?")});
}

// In the test field Esc empties the text and its translation and Enter is dropped; neither
// closes the window.
TEST_F(FindingUi, AlphabetTestFieldKeepsTheWindowOnEscAndEnter)
{
    OpenFinding();
    TFrmAlfa alfa(*finding, &window);
    alfa.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alfa));
    QTest::mouseClick(alfa.SbGen, Qt::LeftButton);
    alfa.Edit1->setFocus();
    QTest::keyClicks(alfa.Edit1, QStringLiteral("Ab9"));
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(alfa.Edit1, enter);
        EXPECT_TRUE(alfa.isVisible());
        EXPECT_EQ(alfa.Edit1->text(), QStringLiteral("Ab9"));
    }
    QTest::keyClick(alfa.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(alfa.isVisible());
    EXPECT_TRUE(alfa.Edit1->text().isEmpty());
    EXPECT_TRUE(alfa.Lant->text().isEmpty());
}

// The card's and the alphabet's print previews run between the dialog hooks, like every modal
// window: nothing locks the card behind a preview that shows passwords.
TEST_F(FindingUi, PrintPreviewsRunBetweenTheDialogHooks)
{
    OpenFinding();
    QStringList calls;
    shellServices->onDialogShown = [&] { calls << QStringLiteral("shown"); };
    shellServices->onDialogClosed = [&] { calls << QStringLiteral("closed"); };
    cf->preview = [&](const ReportRows&, const QStringList&, const QString&) {
        calls << QStringLiteral("card");
        return false;
    };
    cf->InchiaroExecute();
    EXPECT_EQ(calls, QStringList({"shown", "card", "closed"}));

    calls.clear();
    TFrmAlfa alfa(*finding, &window);
    alfa.previewAlphabet = [&](const PersonalAlphabet&) { calls << QStringLiteral("alphabet"); };
    alfa.SbPrintClick();
    EXPECT_EQ(calls, QStringList({"shown", "alphabet", "closed"}));
}

TEST_F(FindingUi, PrintsRefuseProtectedWithoutAlphabetAndClearAfterPrinting)
{
    OpenFinding();
    int previews = 0;
    QString seenPassword;
    cf->preview = [&](const ReportRows& rows, const QStringList&, const QString&) {
        ++previews;
        seenPassword = rows.Rows().value(0)[2];
        return true;
    };
    cf->ProtettoExecute();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(shell.box.shown.size(), 1);

    memoryClipboard.OtherCopies(QStringLiteral("testo"));
    finding->Lab_print = false;
    cf->InchiaroExecute();
    EXPECT_EQ(seenPassword, QStringLiteral("passA11"));
    EXPECT_TRUE(memoryClipboard.HoldsText()) << "left alone with the option off";
    finding->Lab_print = true;
    ClickNode(3); // the group print takes what the grid shows
    cf->GruppochiaroExecute();
    EXPECT_EQ(seenPassword, QStringLiteral("passC33"));
    EXPECT_FALSE(memoryClipboard.HoldsText());
    EXPECT_EQ(previews, 2);
}

TEST_F(FindingUi, TemporaryListPageTakesAPasswordAndStoringRemovesOnlyItsRow)
{
    OpenFinding();
    QList<ListViewItem> Lv_list, Lv_report;
    TempPasswordLists lists(Lv_list, Lv_report, modulo.RndTempo, modulo.RndAuto);
    services->shell.tempLists = &lists;
    lists.files.Add(QStringLiteral("/home/u/uno.doc"), {}, AsBytes(std::string_view("file-one1")));
    lists.files.Add(QStringLiteral("/home/u/due.doc"), {}, AsBytes(std::string_view("file-two2")));
    lists.sites.Add(QStringLiteral("https://posta.example"), QStringLiteral("mario"), AsBytes(std::string_view("site-pw3")));

    ClickNode(2);
    ws->InseriscipasExecute();
    TFrmPasw* e = ws->FrmPasw();
    TempListPage* page = e->TabSheet3;
    e->Pagina->setCurrentWidget(page);
    QTreeWidget* view = page->Lv_list;
    auto clickRow = [&](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->topLevelItem(row)).center());
    };

    // The file list first: paths, no user-name column, passwords masked.
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->headerItem()->text(0), QStringLiteral("PERCORSO FILE"));
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_EQ(view->topLevelItem(1)->text(0), QStringLiteral("/home/u/due.doc"));
    EXPECT_FALSE(view->topLevelItem(1)->text(2).contains(QStringLiteral("two"))) << "never shown in clear";

    // Row 1's password into the editor; the stored entry takes that row away, and only it.
    clickRow(1);
    QTest::mouseClick(page->SbInser, Qt::LeftButton);
    EXPECT_EQ(PasswordOf(e->Edit1), QStringLiteral("file-two2"));
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    EXPECT_EQ(session.Decrypt(card.records.last().Field(Password)), "file-two2");
    ASSERT_EQ(lists.files.Count(), 1);
    EXPECT_EQ(lists.files.Caption(0), QStringLiteral("/home/u/uno.doc"));
    e->Pagina->setCurrentWidget(page); // the accept went back to the first page
    ASSERT_EQ(view->topLevelItemCount(), 1);

    // The site list: user name and password taken, then another password typed by hand: the
    // stored entry does not hold the row's password, so the row stays.
    QTest::mouseClick(page->SbTempoauto, Qt::LeftButton);
    EXPECT_EQ(view->headerItem()->text(0), QStringLiteral("SITO INTERNET"));
    EXPECT_FALSE(view->isColumnHidden(1));
    EXPECT_EQ(view->topLevelItem(0)->text(1), QStringLiteral("mario"));
    QTest::mouseClick(page->SbInsuser, Qt::LeftButton);
    QTest::mouseClick(page->SbInser, Qt::LeftButton);
    EXPECT_EQ(e->EdUser->text(), QStringLiteral("mario"));
    e->Edit1->Wipe();
    QTest::keyClicks(e->Edit1, QStringLiteral("typed-by-hand"));
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    EXPECT_EQ(card.records.last().Field(UserName), QStringLiteral("mario"));
    EXPECT_EQ(lists.sites.Count(), 1);

    // Nothing taken: storing an entry leaves both lists alone.
    QTest::keyClicks(e->Edit1, QStringLiteral("file-one1"));
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    EXPECT_EQ(lists.files.Count(), 1);
    QTest::mouseClick(e->SbClose, Qt::LeftButton);
    EXPECT_EQ(view->topLevelItemCount(), 0) << "emptied when the editor closes";
    services->shell.tempLists = nullptr;
}

// The lines of a PDF's text as pdftotext reads it; nothing when pdftotext cannot run.
static std::optional<QStringList> PdfLines(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForStarted() || !pdftotext.waitForFinished())
        return std::nullopt;
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// A printed card keeps every letter of its texts: a font's ligatures ("ff", "fi", "fl", "ffi",
// "ffl" as one glyph) would put another text into the PDF, and a password copied out of it
// would not be the password.
TEST_F(FindingUi, PrintedTextsKeepEveryLetter)
{
    const QString passwords[] = {QStringLiteral("Ufficio_Posta1"), QStringLiteral("Router!Wifi2026"),
                                 QStringLiteral("flusso-ffl.ffi"), QStringLiteral("Affidabile+Stff")};
    QList<EntryRecord> records;
    for (int i = 0; i < 4; ++i)
        records.append(MakeRecord(session, QStringLiteral("Ufficio%1").arg(i), 2, "Internet", passwords[i]));
    OpenFinding(MakeCard(records));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("scheda.pdf"));
    // The print command, with the preview's painting written into a PDF file.
    cf->preview = [&](const ReportRows& rows, const QStringList& headers, const QString&) {
        return CardPrinter::CardToPdf(pdf, rows, headers);
    };
    cf->InchiaroExecute();
    const std::optional<QStringList> lines = PdfLines(pdf);
    if (!lines)
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup-deps installs poppler-utils)";
    const QString text = lines->join(QLatin1Char('\n'));
    for (int i = 0; i < 4; ++i) {
        for (const QString& expected : {QStringLiteral("Ufficio%1").arg(i), QStringLiteral("ufficio%1@user").arg(i),
                                        passwords[i]})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    }
    QString ligatures;
    for (QChar c : text)
        if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06)
            ligatures += c;
    EXPECT_EQ(ligatures.toStdString(), "");
}

TEST(CardPdf, EveryIdentifierBesideItsOwnPassword)
{
    SessionFixture s;
    QList<EntryRecord> records;
    for (int i = 0; i < 200; ++i)
        records.append(MakeRecord(s, QStringLiteral("Voce%1").arg(i, 3, 10, QLatin1Char('0')), 2, "Internet",
                                  QStringLiteral("Pw%1z").arg(i * 7919)));
    const CardModel card = MakeCard(records);
    QList<int> all;
    for (int i = 0; i < 200; ++i)
        all.append(i);
    ReportRows rows;
    ASSERT_EQ(rows.Build(card, s.keys, all, ReportRows::Mode::Clear), ReportRows::Outcome::Done);
    EXPECT_TRUE(rows.HoldsClearPasswords());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("scheda.pdf"));
    // A file that was there, readable by everyone: the report replaces it readable by its owner only.
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(CardPrinter::CardToPdf(pdf, rows, {"Identificativo", "Nome utente", "Password", "Data", "Scadenza"}));
    EXPECT_EQ(QFile::permissions(pdf) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);

    const std::optional<QStringList> read = PdfLines(pdf);
    if (!read)
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup-deps installs poppler-utils)";
    const QStringList& lines = *read;
    int pages = 1;
    for (const QString& line : lines)
        pages += line.contains(QLatin1Char('\f'));
    EXPECT_GT(pages, 2) << "200 entries take several pages";
    for (int i = 0; i < 200; ++i) {
        const QString id = QStringLiteral("Voce%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString pw = QStringLiteral("Pw%1z").arg(i * 7919);
        int found = 0;
        for (const QString& line : lines) {
            if (line.contains(id)) {
                ++found;
                EXPECT_TRUE(line.contains(pw)) << line.toStdString();
            }
        }
        EXPECT_EQ(found, 1) << id.toStdString();
    }
}
