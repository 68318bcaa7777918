#pragma once

#include <QWidget>

class ImageList;
class QLabel;

// The safety indicator panel of a password window: three icons (anti-keylogger, anti-brute-
// force, protected typing) and a small chart with one bar per protection. It shows what it was
// last told by Refresh and nothing before the first one.
class SafetyPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconOn = 48;
    static constexpr int kIconOff = 60;

    struct Flags {
        bool antiKeylogger = false;   // the main window's Graf1
        bool antiBruteForce = false;  // Graf2
        int antiBruteForceIcon = kIconOff; // the main window's ImgAbfa picture
        bool umbrixPermitted = false; // Graf3
        bool umbrixTicked = false;    // the window's own protection box
    };

    explicit SafetyPanel(const ImageList* icons, QWidget* parent = nullptr);

    // SafetyPanelRefresh.
    void Refresh(const Flags& flags);

    // What the panel shows: the icon index of each indicator and the three bars (0 or 1).
    int IconAkl() const { return iconAkl_; }
    int IconAbfa() const { return iconAbfa_; }
    int IconUmbrix() const { return iconUmbrix_; }
    QList<int> Bars() const { return bars_; }
    QWidget* Chart() const { return chart_; }

private:
    void Show(QLabel* label, int icon);

    const ImageList* icons_;
    QLabel* imgAkl_ = nullptr;
    QLabel* imgAbfa_ = nullptr;
    QLabel* imUmbrix_ = nullptr;
    QWidget* chart_ = nullptr;
    int iconAkl_ = -1;
    int iconAbfa_ = -1;
    int iconUmbrix_ = -1;
    QList<int> bars_;
};
