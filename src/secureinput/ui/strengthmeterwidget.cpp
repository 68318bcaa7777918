/*
 * Lays out the gradient bar across the top row and the three text panels below it, and shows each
 * rating it is handed. Clear shows an empty rating and empty dictionary text; the host decides
 * when to call each method.
 */
#include "secureinput/ui/strengthmeterwidget.h"

#include "secureinput/ui/strengthbar.h"

#include <QGridLayout>
#include <QLabel>

StrengthMeterWidget::StrengthMeterWidget(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_bar = new StrengthBar(this);
    m_bar->setObjectName(QStringLiteral("JvGradient2"));
    m_pan0 = new QLabel(this);
    m_pan0->setObjectName(QStringLiteral("Pan0"));
    m_pan1 = new QLabel(this);
    m_pan1->setObjectName(QStringLiteral("Pan1"));
    m_pnlDizio = new QLabel(this);
    m_pnlDizio->setObjectName(QStringLiteral("Pnl_dizio"));
    for (QLabel* panel : {m_pan0, m_pan1, m_pnlDizio}) {
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setAlignment(Qt::AlignCenter);
    }
    grid->addWidget(m_bar, 0, 0, 1, 3);
    grid->addWidget(m_pan0, 1, 0);
    grid->addWidget(m_pan1, 1, 1);
    grid->addWidget(m_pnlDizio, 1, 2);
    // The meter keeps the height it has with a rating, so the window does not move under the
    // user's pointer at the first character typed or clicked on a grid.
    StrengthRating sample;
    sample.Length = 1;
    sample.ClassWord = sample.BitsText = QStringLiteral("0");
    // A one-character sample gives the bar and both panels content, so sizeHint measures the full
    // height; Clear then empties them while the minimum height stays.
    SetRating(sample);
    setMinimumHeight(sizeHint().height());
    Clear();
}

void StrengthMeterWidget::SetRating(const StrengthRating& rating)
{
    m_rating = rating;
    const bool text = rating.Length > 0;
    m_bar->setVisible(text);
    // A rating with Class None keeps the bar's previous colour, e.g. the empty rating from Clear
    // does not recolour it.
    if (rating.Class != StrengthLevel::None)
        m_bar->SetStartColor(QColor(static_cast<QRgb>(rating.BarColor)));
    m_pan0->setText(rating.ClassWord);
    m_pan1->setText(rating.BitsText);
}

void StrengthMeterWidget::SetDictionaryText(const QString& text)
{
    m_pnlDizio->setText(text);
}

void StrengthMeterWidget::Clear()
{
    SetRating({});
    SetDictionaryText({});
}
