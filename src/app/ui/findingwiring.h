#pragma once

#include <QObject>

#include <functional>
#include <memory>

class CardFinding;
class CardWorkspace;
class ClipboardAccess;
class MainActions;
class MainLayout;
class QWidget;
class TModulo1;
struct FindingServices;
struct MainState;
struct TempPasswordLists;
struct WorkspaceServices;

// Plugs finding and reviewing into the main window: the search box, the card panel's expiry
// counters and alphabet state, and the search, summary, alphabet, expiry-view and print
// commands, all through the finding services.
class FindingWiring : public QObject {
    Q_OBJECT
public:
    // What finding uses of the window that hosts it.
    struct Host {
        QWidget* window = nullptr;          // parent of the finding windows
        CardWorkspace* workspace = nullptr; // tree, grid and the group the search adds
        MainState* state = nullptr;         // covers, temporary password rows
        MainActions* actions = nullptr;     // the commands connected here
        MainLayout* layout = nullptr;       // the search box and the card panel
        TModulo1* module = nullptr;         // the ciphers of the temporary password rows
        std::function<void()> syncCovers;   // the window shows the covers of the state
        std::function<void(int days)> alphabetDaysChosen; // the alphabet's expiry choice
    };

    FindingWiring(WorkspaceServices& workspace, ClipboardAccess& clipboard, Host host);
    ~FindingWiring() override;

    CardFinding& Finding() { return *finding_; }
    void CrealfaExecute();

private:
    Host host_;
    std::unique_ptr<FindingServices> services_;
    std::unique_ptr<CardFinding> finding_;
    std::unique_ptr<TempPasswordLists> tempLists_;
};
