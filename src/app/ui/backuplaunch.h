#pragma once

class NorvellaApp;
class QDialog;
class QWidget;

// The backup window of one opening, with the services it reaches the program through.
QDialog* MakeBackupWindow(NorvellaApp& app, QWidget* owner);
