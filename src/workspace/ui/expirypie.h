#pragma once

#include "workspace/expirycount.h"

#include <QWidget>

// Chart2 of the card panel: the four expiry classes as slices of a pie (active lime, expiring
// yellow, expired red, neutral sky blue), hidden while every count is 0.
class ExpiryPie : public QWidget {
    Q_OBJECT
public:
    explicit ExpiryPie(QWidget* parent = nullptr);

    // UpdateExpiryPie.
    void UpdateExpiryPie(const ExpiryCounts& counts);
    const ExpiryCounts& Counts() const { return counts_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ExpiryCounts counts_;
};
