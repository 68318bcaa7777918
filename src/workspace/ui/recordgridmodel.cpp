/*
 * Serves the record grid from row positions mapped through rows_ to record indexes in the card.
 * All cell content is read from the card when a view asks. Decoded passwords are kept per row in
 * decoded_, and expiry icons are worked out lazily into indicators_. SetRows replaces all of that
 * at once and wipes the decoded text. SetToday and SetIndicators change only how icons are chosen.
 * Drags carry record indexes rather than rows, so a drop target can use them against the card.
 */
#include "workspace/ui/recordgridmodel.h"

#include "app/languagetable.h"
#include "card/cardmodel.h"
#include "crypto/securebytes.h"
#include "workspace/expiryindicator.h"
#include "common/ui/iconcache.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {

// The value is Windows' 0x00BBGGRR with red in the low byte. For example, 0xFFECEC gives red 0xEC
// (236), green 0xEC (236) and blue 0xFF (255), the odd-row colour used in data. The default
// 0xFFFFFF gives white.
QColor FromWindows(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Field id shown in each column, in Column order. The tag column has -1 because data answers it
// from GroupTag before this table is used.
constexpr int kFieldOfColumn[RecordGridModel::ColumnCount] = {-1, Identifier, Site, UserName, SubstituteWord,
                                                             EntryStamp, ExpiryStamp};

} // namespace

RecordGridModel::RecordGridModel(const CardModel& card, const LanguageTable& language, IconCache& icons, QObject* parent)
    : QAbstractTableModel(parent), card_(card), language_(language), icons_(icons), today_(QDate::currentDate())
{
}

void RecordGridModel::SetRows(QList<int> recordIndexes, GridView view, int viewIcon)
{
    beginResetModel();
    rows_ = std::move(recordIndexes);
    view_ = view;
    viewIcon_ = viewIcon;
    // Decoded passwords are keyed by row, and rows change meaning with the new list, so they are
    // wiped and dropped. The indicator cache is reset to -2 (not computed) for every new row.
    for (QString& clear : decoded_)
        SecureWipe(clear);
    decoded_.clear();
    indicators_ = QList<qint16>(rows_.size(), -2);
    endResetModel();
}

void RecordGridModel::ShowPassword(int row, const QString& clear)
{
    if (row < 0 || row >= rows_.size())
        return;
    // A later decode of the same row replaces the earlier text. The old string is not wiped here.
    decoded_.insert(row, clear);
    const QModelIndex i = index(row, ColPassword);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void RecordGridModel::HidePasswords()
{
    if (decoded_.isEmpty())
        return;
    for (QString& clear : decoded_)
        SecureWipe(clear);
    decoded_.clear();
    // decoded_ is only filled through ShowPassword for rows in range and is emptied by SetRows, so
    // when it is non-empty there is at least one row and rowCount() - 1 is not negative.
    emit dataChanged(index(0, ColPassword), index(rowCount() - 1, ColPassword), {Qt::DisplayRole});
}

void RecordGridModel::SetIndicators(bool on)
{
    indicatorsOn_ = on;
    if (!rows_.isEmpty())
        emit dataChanged(index(0, ColPassword), index(rowCount() - 1, ColPassword), {Qt::DecorationRole});
}

void RecordGridModel::SetEvenRowColour(int windowsColour) { evenColour_ = windowsColour; }

void RecordGridModel::SetToday(QDate today)
{
    today_ = today;
    // Every cached indicator depends on today's date, so all become not computed. No dataChanged
    // is emitted, so views show the new icons as they repaint.
    indicators_.fill(-2);
}

int RecordGridModel::IndicatorOf(int row) const
{
    const int record = RecordAt(row);
    if (record < 0 || record >= card_.records.size())
        return -1;
    // Each expiry view marks its rows with its own icon: an entry with three days left is in
    // the active view and the expiring one, and each shows it with that view's icon.
    if (viewIcon_ >= 0)
        return viewIcon_;
    // The icon is computed once per row and cached in the mutable list, so a const paint path can
    // fill it. The list is sized to rows_ by SetRows, and RecordAt has already checked row.
    if (indicators_.at(row) == -2)
        indicators_[row] = static_cast<qint16>(ExpiryIndicator::RowIcon(card_.records.at(record), today_));
    return indicators_.at(row);
}

int RecordGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RecordGridModel::data(const QModelIndex& index, int role) const
{
    const int record = RecordAt(index.row());
    if (!index.isValid() || record < 0 || record >= card_.records.size())
        return {};
    const EntryRecord& r = card_.records.at(record);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == ColTag)
            return r.GroupTag;
        if (column == ColPassword) {
            // A decoded password replaces the substitute word for display only. Drags and other
            // roles still see the record as stored.
            const auto it = decoded_.constFind(index.row());
            if (it != decoded_.constEnd())
                return it.value();
        }
        return r.Field(kFieldOfColumn[column]);
    case Qt::DecorationRole:
        if (column == ColTag) {
            bool ok = false;
            // The entry icon field is text. Text that does not parse as a number shows no icon
            // rather than icon 0.
            const int icon = r.FieldView(EntryIcon).toInt(&ok);
            return ok ? icons_.Icon(icon) : QVariant();
        }
        // The indicator column's setting governs the rows' own indicators; an expiry view's
        // icon is part of the view.
        if (column == ColPassword && (indicatorsOn_ || viewIcon_ >= 0)) {
            const int icon = IndicatorOf(index.row());
            return icon >= 0 ? icons_.Icon(icon) : QVariant();
        }
        return {};
    case Qt::BackgroundRole:
        // Odd rows light blue (0xFFECEC as Windows stores it), even rows the configured colour.
        return index.row() % 2 ? QColor(236, 236, 255) : FromWindows(evenColour_);
    case Qt::UserRole:
        // UserRole exposes the record index, which stays valid after the rows are reordered by a
        // new SetRows, unlike the row number.
        return record;
    default:
        return {};
    }
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // kHeaderRows gives the language-table row for each column. The tag column has a fixed caption
    // and never looks up its -1 entry.
    return section == ColTag ? QStringLiteral("DNA") : language_.Row(kHeaderRows[section]);
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList RecordGridModel::mimeTypes() const { return {QString::fromLatin1(kRecordsMime)}; }

QMimeData* RecordGridModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> records;
    // The view passes one index per selected cell, seven per row. Duplicates are skipped so each
    // record appears once, in the order it was first met.
    for (const QModelIndex& i : indexes) {
        const int record = RecordAt(i.row());
        if (record >= 0 && !records.contains(record))
            records.append(record);
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << records;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRecordsMime), bytes);
    return data;
}

QList<int> RecordGridModel::RecordsFromMime(const QMimeData* data)
{
    QList<int> records;
    if (!data || !data->hasFormat(QString::fromLatin1(kRecordsMime)))
        return records;
    // The bytes are read with the same QDataStream format mimeData wrote. Data that does not parse
    // leaves a partial or empty list.
    QDataStream in(data->data(QString::fromLatin1(kRecordsMime)));
    in >> records;
    return records;
}
