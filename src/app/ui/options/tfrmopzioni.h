#pragma once

#include "app/optionssettings.h"
#include "common/ui/windowtitle.h"

#include <QDialog>

#include <array>

struct OptionsServices;
class OptionsPage;
class QPushButton;
class QTabWidget;
class SecurityPage;
class EncryptionPage;
class KeyRoundsPage;
class TypingTestPage;
class ReencryptionPage;
class MemoryPage;
class CompressionPage;
class AssociationsPage;
class InterfacePage;
class DictionaryPage;

// The options window ("Opzioni del programma"): ten pages of program-wide settings, read from the
// configuration when it is shown and written, all at once, by OK, after which the program reads
// its settings again. Close discards what the pages changed (but what some pages do at once:
// file types, sounds, dictionary words).
class TFrmOpzioni : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOpzioni(OptionsServices& services, QWidget* parent = nullptr);
    ~TFrmOpzioni() override;

    QTabWidget* PageControl1() const { return m_pages; }
    QPushButton* SbOk() const { return m_sbOk; }
    QPushButton* SbClose() const { return m_sbClose; }
    QPushButton* SbHelp() const { return m_sbHelp; }

    SecurityPage* page1 = nullptr;
    EncryptionPage* page2 = nullptr;
    KeyRoundsPage* page3 = nullptr;
    TypingTestPage* page4 = nullptr;
    ReencryptionPage* page5 = nullptr;
    MemoryPage* page6 = nullptr;
    CompressionPage* page7 = nullptr;
    AssociationsPage* page8 = nullptr;
    InterfacePage* page9 = nullptr;
    DictionaryPage* page10 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The next (+1) or previous (-1) enabled page, round the ten.
    void TurnPage(int step);
    void ApplyOptionsCaptions();
    void ReadOptions();
    void SbOkClick();

    OptionsServices& s_;
    OptionsSettings m_read;
    std::array<OptionsPage*, 10> m_all{};
    WindowTitle m_title;
    QTabWidget* m_pages = nullptr;
    QPushButton* m_sbOk = nullptr;
    QPushButton* m_sbClose = nullptr;
    QPushButton* m_sbHelp = nullptr;
};
