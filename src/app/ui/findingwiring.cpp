#include "app/ui/findingwiring.h"

#include "app/actionid.h"
#include "app/mainstate.h"
#include "app/tmodulo1.h"
#include "app/ui/mainlayout.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "workspace/temppasswordlists.h"
#include "workspace/ui/cardfinding.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/findingservices.h"
#include "workspace/ui/tfrmscheda.h"
#include "workspace/ui/workspaceservices.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

FindingWiring::FindingWiring(TFrmMain& main, WorkspaceServices& workspace, ClipboardAccess& clipboard)
    : main_(main), services_(std::make_unique<FindingServices>(workspace, clipboard))
{
    FindingServices& s = *services_;
    s.protectedPrintAvailable = [this](bool on) { main_.Action(ActionId::Protetto)->setEnabled(on); };
    s.openFolder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    s.saveEnabled = [this] { return main_.Action(ActionId::Salvscheda)->isEnabled(); };
    s.alphabetDaysChosen = [this](int days) { main_.State().Lab_alfaspinum = days; };
    s.keyRounds = [this] {
        const MainState& st = main_.State();
        return FindingServices::KeyRounds{st.Lab_stand, st.Lab_spin1, st.Lab_spin2};
    };
    // The run's temporary password lists live in the main window's rows; the entry editor's
    // page and the windows that collect them reach them through the workspace's services.
    TModulo1& module = *main.App().Modulo1;
    tempLists_ = std::make_unique<TempPasswordLists>(main.State().Lv_list, main.State().Lv_report, module.RndTempo,
                                                     module.RndAuto);
    workspace.tempLists = tempLists_.get();
    finding_ = std::make_unique<CardFinding>(s, main.Workspace(), &main);
    CardFinding* f = finding_.get();

    main.App().hooks.removeSearchGroup = [f] { f->RemoveSearchGroup(); };
    workspace.openSearch = [f] { f->TrovapasExecute(); };
    workspace.openCardSummary = [this, f] {
        if (!main_.State().Panel7)
            f->RiepilogExecute();
    };
    workspace.countExpiries = [f] { f->CountExpiries(); };

    MainLayout& layout = main.Layout();
    f->AttachSearchBox(layout.EdRic);
    f->AttachCardPanel(layout.Gb1, layout.Gb2, layout.expiryButtons);

    // Prints: the clean-up setting as it stands when the command runs.
    const std::pair<ActionId, void (CardFinding::*)()> prints[] = {
        {ActionId::Inchiaro, &CardFinding::InchiaroExecute},
        {ActionId::Protetto, &CardFinding::ProtettoExecute},
        {ActionId::Gruppochiaro, &CardFinding::GruppochiaroExecute},
        {ActionId::Gruppoprotetto, &CardFinding::GruppoprotettoExecute},
    };
    for (const auto& [id, handler] : prints) {
        connect(main.Action(id), &QAction::triggered, this, [this, f, handler = handler] {
            services_->Lab_print = main_.State().Lab_print;
            (f->*handler)();
        });
    }
    const std::pair<ActionId, ExpiryClass> views[] = {{ActionId::Attive, ExpiryClass::Active},
                                                      {ActionId::Inscadenza, ExpiryClass::Expiring},
                                                      {ActionId::Scadute, ExpiryClass::Expired},
                                                      {ActionId::passwneutre, ExpiryClass::Neutral}};
    for (const auto& [id, c] : views)
        connect(main.Action(id), &QAction::triggered, f, [f, c = c] { f->ShowExpiryView(c); });
    connect(main.Action(ActionId::Vedicifratura), &QAction::triggered, this, [this] {
        TFrmScheda summary(*services_, &main_);
        if (QDialog* viewer = summary.ViewCardFile())
            viewer->exec();
    });

    // Counters and the alphabet panel follow the open card; the search box's cover goes once
    // the open, unlocked card holds entries (a new card too, before its first save).
    connect(&main.Session(), &CardSession::changed, f, [this, f](unsigned what) {
        if (what & CardSession::Closed) {
            f->ResetCardPanel();
            return;
        }
        if (what & (CardSession::Opened | CardSession::Locked)) {
            f->CountExpiries();
            f->ShowAlphabetExpiry();
        }
        const CardSession& session = main_.Session();
        if (main_.State().Pan3 && session.HasRecords() && !session.IsLocked()) {
            main_.State().Pan3 = false;
            main_.SyncCovers();
        }
    });
}

FindingWiring::~FindingWiring() = default;

void FindingWiring::CrealfaExecute() { finding_->CrealfaExecute(); }
