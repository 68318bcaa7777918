#pragma once

#include "app/shellservices.h"

#include <functional>

class CardSession;

// What the password analysis and card safety statistics windows use of the program: the
// shell's services, the open card and the record selected in the main window.
struct AnalysisServices {
    AnalysisServices(ShellServices& shell_, CardSession& session_) : shell(shell_), session(session_) {}

    ShellServices& shell;
    CardSession& session;
    // The record selected in the main window's grid (-1 when none).
    std::function<int()> selectedRecord;
    // The open card's file name as the status bar shows it.
    std::function<QString()> cardName;

    int SelectedRecord() const { return selectedRecord ? selectedRecord() : -1; }
};
