#ifndef LOGINTABLEMODEL_H
#define LOGINTABLEMODEL_H

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// A table over one of the login files: one row per site filed under "Authentication", keeping
// the site key it was read from so that deleting a row removes exactly that group. The
// saved-logins and exceptions tables derive from it and say what a row shows.
class LoginTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Appends one row per readable record of the file.
    virtual void load() = 0;
    // Drops every row; the file is untouched.
    void clear();
    // Removes the row's site from the file, then the row; a file that could not be changed
    // keeps both.
    void removeEntry(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Appends the pending row, wherever row says.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes the single row row, whatever count says.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // Three columns, of which those with a title carry values.
    LoginTableModel(const QString& fileName, const QStringList& titles, QObject* parent);

    QString fileName() const { return fileName_; }
    // Sets the row the next insertRows appends: the values shown and the group they came from.
    void setPendingRow(const QStringList& values, const QString& group);

private:
    struct Row {
        QStringList values;
        QString group; // the site key the record is filed under
    };

    QString fileName_;
    QStringList titles_;
    QVector<Row> rows_;
    Row pending_;
};

#endif
