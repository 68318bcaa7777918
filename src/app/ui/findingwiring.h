#pragma once

#include <QObject>

#include <memory>

class CardFinding;
class ClipboardAccess;
class TFrmMain;
struct FindingServices;
struct TempPasswordLists;
struct WorkspaceServices;

// Plugs finding and reviewing into the main window: the search box, the card panel's expiry
// counters and alphabet state, and the search, summary, alphabet, expiry-view and print
// commands, all through the finding services.
class FindingWiring : public QObject {
    Q_OBJECT
public:
    FindingWiring(TFrmMain& main, WorkspaceServices& workspace, ClipboardAccess& clipboard);
    ~FindingWiring() override;

    CardFinding& Finding() { return *finding_; }
    void CrealfaExecute();

private:
    TFrmMain& main_;
    std::unique_ptr<FindingServices> services_;
    std::unique_ptr<CardFinding> finding_;
    std::unique_ptr<TempPasswordLists> tempLists_;
};
