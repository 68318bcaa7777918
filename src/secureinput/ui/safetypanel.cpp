/*
 * Builds the safety panel as a row of three 16-pixel icons and a bar chart that reads the panel's
 * bars_ list. Refresh derives the icon indices and bars from the given flags, draws the icons and
 * repaints the chart, which stays hidden until the first Refresh.
 */
#include "secureinput/ui/safetypanel.h"

#include "app/imagelist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// The miniature bar chart: one bar per protection, each in its own colour, on light green.
class BarChart : public QWidget {
public:
    BarChart(const QList<int>& bars, QWidget* parent) : QWidget(parent), bars_(bars)
    {
        setObjectName(QStringLiteral("Chart1"));
        setFixedSize(48, 24);
        setToolTip(QStringLiteral("Valori totali di ogni singolo gruppo comprendente l'insieme"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 255, 128));
        const QColor colours[3] = {QColor(0, 0, 255), palette().color(QPalette::Button),
                                   palette().color(QPalette::ToolTipBase)};
        // At the fixed 48x24 size: slot 16, bar width 12, so bar i spans x 16i+2 to 16i+14; a
        // non-zero bar is 20 pixels high, from y 2 to 22, and a zero one draws nothing.
        const int slot = width() / 3;
        for (int i = 0; i < bars_.size() && i < 3; ++i) {
            const int h = bars_.at(i) ? height() - 4 : 0;
            const int w = slot * 8 / 10;
            p.fillRect(QRect(i * slot + (slot - w) / 2, height() - 2 - h, w, h), colours[i]);
        }
    }

private:
    // A reference to the panel's own list, so each repaint reads the bars of the latest Refresh.
    const QList<int>& bars_;
};

} // namespace

SafetyPanel::SafetyPanel(const ImageList* icons, QWidget* parent) : QWidget(parent), icons_(icons)
{
    setObjectName(QStringLiteral("LMDPanelFill2"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    imgAkl_ = new QLabel(this);
    imgAkl_->setObjectName(QStringLiteral("ImgAkl"));
    imgAbfa_ = new QLabel(this);
    imgAbfa_->setObjectName(QStringLiteral("Imgabfa"));
    imUmbrix_ = new QLabel(this);
    imUmbrix_->setObjectName(QStringLiteral("Imumbrix"));
    chart_ = new BarChart(bars_, this);
    chart_->hide();
    for (QWidget* w : {static_cast<QWidget*>(imgAkl_), static_cast<QWidget*>(imgAbfa_),
                       static_cast<QWidget*>(imUmbrix_), chart_})
        row->addWidget(w);
    row->addStretch(1);
}

void SafetyPanel::Show(QLabel* label, int icon)
{
    // Without an image list the labels keep their previous picture.
    if (icons_)
        label->setPixmap(QPixmap(icons_->IconFile(icon)).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void SafetyPanel::Refresh(const Flags& flags)
{
    // Protected typing counts as on only when it is both permitted and ticked here.
    const bool umbrix = flags.umbrixPermitted && flags.umbrixTicked;
    iconAkl_ = flags.antiKeylogger ? kIconOn : kIconOff;
    iconAbfa_ = flags.antiBruteForceIcon;
    iconUmbrix_ = umbrix ? kIconOn : kIconOff;
    Show(imgAkl_, iconAkl_);
    Show(imgAbfa_, iconAbfa_);
    Show(imUmbrix_, iconUmbrix_);
    // This is the list the chart holds by reference; update() then repaints it with these values.
    bars_ = {flags.antiKeylogger ? 1 : 0, flags.antiBruteForce ? 1 : 0, umbrix ? 1 : 0};
    chart_->show();
    chart_->update();
}
