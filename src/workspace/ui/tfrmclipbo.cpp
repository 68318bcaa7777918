/*
 * Mirrors the system clipboard in a read-only memo inside a tool window. Text shows as one bullet
 * per character when holdsOwnValue reports that the clipboard holds the program's own value and
 * Cb_show is unchecked. An image is named by a fixed text, and other data is listed by its
 * formats. Refresh runs on each show, on each toggle of Cb_show and on each clipboard change.
 */
#include "workspace/ui/tfrmclipbo.h"

#include "app/languagetable.h"
#include "common/ui/plaintextmemo.h"
#include "crypto/securebytes.h"
#include "foundation/fixedtexts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// holdsOwnValue_ alone decides masking; an empty function means the text is always shown.
TFrmClipbo::TFrmClipbo(const LanguageTable& language, std::function<bool()> holdsOwnValue, QWidget* parent)
    : QDialog(parent), language_(language), holdsOwnValue_(std::move(holdsOwnValue))
{
    setObjectName(QStringLiteral("FrmClipbo"));
    setWindowFlag(Qt::Tool);
    resize(519, 289);
    auto* layout = new QVBoxLayout(this);
    Lab_titolo = new QLabel(this);
    QFont bold = Lab_titolo->font();
    bold.setBold(true);
    Lab_titolo->setFont(bold);
    Lab_sottotitolo = new QLabel(this);
    JvxClipboardViewer1 = new PlainTextMemo(this);
    JvxClipboardViewer1->setReadOnly(true);
    Cb_show = new QCheckBox(this);
    layout->addWidget(Lab_titolo);
    layout->addWidget(Lab_sottotitolo);
    layout->addWidget(JvxClipboardViewer1, 1);
    auto* buttons = new QHBoxLayout;
    SbHelp = new QPushButton(this);
    SbClose = new QPushButton(this);
    // With auto-default off, Enter does not press Help or Close.
    SbHelp->setAutoDefault(false);
    SbClose->setAutoDefault(false);
    buttons->addWidget(Cb_show);
    buttons->addStretch();
    buttons->addWidget(SbHelp);
    buttons->addWidget(SbClose);
    layout->addLayout(buttons);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(SbHelp, &QPushButton::clicked, this, [this] {
        if (showHelp)
            showHelp(48);
    });
    connect(Cb_show, &QCheckBox::toggled, this, [this] { Refresh(); });
    // The connection lasts as long as the dialog, so Refresh also runs while it is hidden.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { Refresh(); });
}

void TFrmClipbo::ApplyClipboardViewerCaptions()
{
    Lab_titolo->setText(language_.Row(385));
    Lab_sottotitolo->setText(language_.Row(386));
    SbClose->setText(QStringLiteral("&") + language_.Row(275));
    SbHelp->setText(QStringLiteral("&") + language_.Row(276));
    SbClose->setToolTip(language_.Row(275));
    SbHelp->setToolTip(language_.Row(276));
    Cb_show->setText(language_.Row(262));
}

void TFrmClipbo::Refresh()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    QString shown;
    if (mime && mime->hasText()) {
        const bool own = holdsOwnValue_ && holdsOwnValue_();
        // The reveal box is offered only for the program's own value.
        Cb_show->setVisible(own);
        // A 12-character text shows 12 bullets: the length stays visible, the characters do not.
        shown = own && !Cb_show->isChecked() ? QString(mime->text().size(), QChar(0x25CF)) : mime->text();
    } else {
        Cb_show->setVisible(false);
        if (mime && mime->hasImage())
            shown = FixedTexts::Text(FixedTexts::Id::ClipboardImage);
        else if (mime && !mime->formats().isEmpty())
            shown = mime->formats().join(QLatin1Char('\n'));
    }
    JvxClipboardViewer1->setPlainText(shown);
    // The local string is wiped once the memo has been given its text.
    SecureWipe(shown);
}

void TFrmClipbo::showEvent(QShowEvent* event)
{
    ApplyClipboardViewerCaptions();
    setWindowTitle(QString());
    // Every opening starts with the own value masked.
    Cb_show->setChecked(false);
    Refresh();
    QDialog::showEvent(event);
}
