#pragma once

#include "workspace/passwordactions.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class IconCache;
class LanguageTable;
struct CardModel;

// The record grid's rows: each row holds the index of its record in the card (never a lookup
// by stamp). Seven columns: group tag with the entry icon, identifier, site, user name, the
// substitute word (or the clear password after a decode) with the expiry indicator, the entry
// stamp and the expiry stamp.
class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTag, ColIdentifier, ColSite, ColUserName, ColPassword, ColStamp, ColExpiry, ColumnCount };
    static constexpr const char* kRecordsMime = "application/x-norvella-records";
    static constexpr int kHeaderRows[ColumnCount] = {-1, 166, 167, 168, 169, 170, 171};

    RecordGridModel(const CardModel& card, const LanguageTable& language, IconCache& icons, QObject* parent = nullptr);

    // Shows these records (indexes into the card) in this order. An expiry view gives the icon
    // its rows carry in the password column, in place of each row's own indicator (-1: none).
    void SetRows(QList<int> recordIndexes, GridView view, int viewIcon = -1);
    void Clear() { SetRows({}, view_); }
    const QList<int>& Rows() const { return rows_; }
    GridView View() const { return view_; }
    // The record of a row, -1 when there is none.
    int RecordAt(int row) const { return row >= 0 && row < rows_.size() ? rows_.at(row) : -1; }
    int RowOfRecord(int record) const { return static_cast<int>(rows_.indexOf(record)); }

    // Clear passwords shown in the password column, until the next fill or Hide.
    void ShowPassword(int row, const QString& clear);
    void HidePasswords();
    bool HasDecoded() const { return !decoded_.isEmpty(); }

    // Settings: the expiry indicator column, the even-row colour (Windows 0x00BBGGRR), today.
    void SetIndicators(bool on);
    void SetEvenRowColour(int windowsColour);
    void SetToday(QDate today);
    // The headers follow the language table.
    void LanguageChanged() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }
    // The expiry icon of a row: the view's icon in an expiry view, otherwise the row's indicator
    // (-1: none).
    int IndicatorOf(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    // The record indexes carried by a row drag.
    static QList<int> RecordsFromMime(const QMimeData* data);

private:
    const CardModel& card_;
    const LanguageTable& language_;
    IconCache& icons_;
    QList<int> rows_;
    GridView view_ = GridView::Group;
    int viewIcon_ = -1;
    QHash<int, QString> decoded_;
    mutable QList<qint16> indicators_; // per row; -2 until computed
    bool indicatorsOn_ = true;
    int evenColour_ = 0xFFFFFF;
    QDate today_;
};
