#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class LanguageTable;
class QLabel;
class QToolButton;
class QTreeWidget;
class TModulo1;
struct ShellServices;

// The language window: lists "Italiano" and the packs in "Lingue", loads the pack the user
// clicks at once, and on OK stores the choice and has the main window re-apply its captions.
// It is made when first opened; the chosen table is loaded at start-up (LoadChosenLanguage).
class TFrmLanguage : public QDialog {
    Q_OBJECT
public:
    // What the main window does around a language change.
    struct Hooks {
        std::function<void()> saveLayout;    // before the window shows
        std::function<void()> applyLanguage; // after OK: captions and hints again
    };

    // table is the shell's language table (the window loads packs into it); the pictures come
    // from the data module.
    TFrmLanguage(ShellServices& shell, LanguageTable& table, const TModulo1& pictures, Hooks hooks,
                 QWidget* parent = nullptr);

    // At start-up: reads the language setting and loads its pack into table, telling the user
    // when the pack is damaged.
    static void LoadChosenLanguage(ShellServices& shell, LanguageTable& table);

    LanguageTable& Table();
    QString Lab_lang() const;
    QTreeWidget* Lwlan() const { return m_lwlan; }
    const QStringList& ListBox1() const { return m_listBox1; }

    void FillLanguageList();
    void LwlanClick();
    void SbOkClick();
    void SbCloseClick();
    void SbHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static void LoadPackReporting(ShellServices& shell, LanguageTable& table);

    ShellServices& m_shell;
    LanguageTable& m_table;
    const TModulo1& m_pictures;
    Hooks m_hooks;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QTreeWidget* m_lwlan = nullptr;
    QToolButton* m_sbOk = nullptr;
    QToolButton* m_sbClose = nullptr;
    QToolButton* m_sbHelp = nullptr;
    QStringList m_listBox1;
};
