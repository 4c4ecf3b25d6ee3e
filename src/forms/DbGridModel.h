#pragma once

#include <QIdentityProxyModel>
#include <functional>

class RecordsetModel;

// The grid's view of a RecordsetModel: the same rows, captions from the grid's columns, and,
// when adding is allowed, one empty line after the rows on which the user starts a new row.
class DbGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit DbGridModel(QObject *parent = nullptr);

    void setRecordsetModel(RecordsetModel *model);
    RecordsetModel *recordsetModel() const { return m_source; }
    void setNewRowLine(bool on);
    bool hasNewRowLine() const { return m_newLine; }
    bool isNewRowLine(int row) const { return m_newLine && row == sourceRows(); }
    int sourceRows() const;
    void setCaptionSource(std::function<QString(int)> caption) { m_caption = std::move(caption); }
    void captionsChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RecordsetModel *m_source = nullptr;
    bool m_newLine = false;
    std::function<QString(int)> m_caption;
};
