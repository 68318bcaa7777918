#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <functional>

class SafetyStatistics;

// The rows of the card safety statistics as the window's list shows them: the entry's picture,
// the shown text (substitute word or revealed password), the strength value and the length.
// The texts are made when a row is painted, so a card of any size fills at once.
class SafetyRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Dna = 0, PasswordColumn = 1, Val = 2, Chr = 3, ColumnCount = 4 };

    explicit SafetyRowsModel(QObject* parent = nullptr);

    // The statistics shown (null: none); the model does not own them.
    void SetStatistics(SafetyStatistics* statistics);
    SafetyStatistics* Statistics() const { return statistics_; }
    // The picture of an entry icon index.
    std::function<QIcon(int)> iconOf;
    // Header of the password column (language row 169).
    QString passwordHeader = QStringLiteral("PASSWORD");

    // The statistics changed under the model: every row anew (sort) or every text (reveal).
    void Reset();
    void TextsChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    SafetyStatistics* statistics_ = nullptr;
};
