#include "app/ui/findingwiring.h"

#include "app/actionid.h"
#include "app/mainstate.h"
#include "app/settingssnapshot.h"
#include "app/shellservices.h"
#include "app/tmodulo1.h"
#include "app/ui/mainlayout.h"
#include "app/ui/mainactions.h"
#include "card/cardsession.h"
#include "workspace/temppasswordlists.h"
#include "workspace/ui/cardfinding.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/findingservices.h"
#include "workspace/ui/tfrmscheda.h"
#include "workspace/ui/workspaceservices.h"

#include <QAction>

FindingWiring::FindingWiring(WorkspaceServices& workspace, ClipboardAccess& clipboard, Host host)
    : host_(std::move(host)), services_(std::make_unique<FindingServices>(workspace, clipboard))
{
    MainState& state = *host_.state;
    MainActions& actions = *host_.actions;
    FindingServices& s = *services_;
    s.protectedPrintAvailable = [&actions](bool on) { actions.Get(ActionId::Protetto)->setEnabled(on); };
    s.saveEnabled = [&actions] { return actions.Get(ActionId::Salvscheda)->isEnabled(); };
    s.alphabetDaysChosen = host_.alphabetDaysChosen;
    const ShellServices& shell = workspace.shell;
    s.keyRounds = [&shell] {
        const SettingsSnapshot& settings = shell.Settings();
        return FindingServices::KeyRounds{settings.Lab_stand, settings.Lab_spin1, settings.Lab_spin2};
    };
    // The run's temporary password lists live in the main window's rows; the entry editor's
    // page and the windows that collect them reach them through the workspace's services.
    TModulo1& module = *host_.module;
    tempLists_ = std::make_unique<TempPasswordLists>(state.Lv_list, state.Lv_report, module.RndTempo, module.RndAuto);
    workspace.shell.tempLists = tempLists_.get();
    finding_ = std::make_unique<CardFinding>(s, *host_.workspace, host_.window);
    CardFinding* f = finding_.get();

    // The workspace takes the group out of the card through the finding windows, then puts its
    // tree, grid and counters back in agreement; every other caller (a dialog opening, a
    // launcher) goes through the workspace too.
    workspace.removeSearchGroup = [f] { f->RemoveSearchGroup(); };
    workspace.openSearch = [f] { f->TrovapasExecute(); };
    workspace.openCardSummary = [&state, f] {
        if (!state.Panel7)
            f->RiepilogExecute();
    };
    workspace.countExpiries = [f] { f->CountExpiries(); };

    MainLayout& layout = *host_.layout;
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
        connect(actions.Get(id), &QAction::triggered, this, [this, &shell, f, handler = handler] {
            services_->Lab_print = shell.Settings().Lab_print;
            (f->*handler)();
        });
    }
    const std::pair<ActionId, ExpiryClass> views[] = {{ActionId::Attive, ExpiryClass::Active},
                                                      {ActionId::Inscadenza, ExpiryClass::Expiring},
                                                      {ActionId::Scadute, ExpiryClass::Expired},
                                                      {ActionId::passwneutre, ExpiryClass::Neutral}};
    for (const auto& [id, c] : views)
        connect(actions.Get(id), &QAction::triggered, f, [f, c = c] { f->ShowExpiryView(c); });
    // Each view is offered while its class has entries: a count enables it, the panel's reset
    // (close, lock) withdraws them all.
    connect(f, &CardFinding::expiriesChanged, this, [&actions, f, views] {
        for (const auto& [id, c] : views)
            actions.Get(id)->setEnabled(f->Counts().Of(c) > 0);
    });
    connect(actions.Get(ActionId::Vedicifratura), &QAction::triggered, this, [this] {
        TFrmScheda summary(*services_, host_.window);
        if (QDialog* viewer = summary.ViewCardFile()) {
            const ShellServices::DialogHooks hooks(services_->workspace.shell);
            viewer->exec();
        }
    });

    // Counters and the alphabet panel follow the open card; the search box's cover goes once
    // the open, unlocked card holds entries (a new card too, before its first save).
    CardSession& session = workspace.session;
    connect(&session, &CardSession::changed, f, [this, &state, &session, f](unsigned what) {
        // A lock empties the panel as a close does; the unlock counts again.
        if ((what & CardSession::Closed) || ((what & CardSession::Locked) && session.IsLocked())) {
            f->ResetCardPanel();
            return;
        }
        if (what & (CardSession::Opened | CardSession::Locked)) {
            f->CountExpiries();
            f->ShowAlphabetExpiry();
        } else if ((what & CardSession::Content) && session.HasCard() && !session.IsLocked()) {
            // Every change of the entries (a group or entries deleted, moved, edited) is
            // counted again at once, so the counters agree with the card and its views.
            f->CountExpiries();
        }
        if (state.Pan3 && session.HasRecords() && !session.IsLocked()) {
            state.Pan3 = false;
            if (host_.syncCovers)
                host_.syncCovers();
        }
    });
}

FindingWiring::~FindingWiring() = default;

void FindingWiring::CrealfaExecute() { finding_->CrealfaExecute(); }
