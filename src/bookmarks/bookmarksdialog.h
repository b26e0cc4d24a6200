#ifndef BOOKMARKSDIALOG_H
#define BOOKMARKSDIALOG_H

#include <QDialog>
#include <QItemSelection>
#include <QModelIndex>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QUrl>

class AddBookmarkDialog;
class BookmarkStore;
class QPushButton;
class QGraphicsScene;
class TreeModel;

namespace Ui {
class BookmarksDialog;
}

// Full-screen bookmark manager: a finger-swept tree with open, edit, delete, create-folder and
// back buttons, one set for landscape and one for portrait.
class BookmarksDialog : public QDialog {
    Q_OBJECT
public:
    explicit BookmarksDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Shows the bookmarks of store, which others may share.
    explicit BookmarksDialog(QSharedPointer<BookmarkStore> store, QWidget* parent = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags());
    ~BookmarksDialog() override;

    // The shared add-bookmark dialog that edits a bookmark in place.
    void setEditor(AddBookmarkDialog* editor);

    using QDialog::exec;

signals:
    void bookmarkUrl(const QUrl& url);

public slots:
    void doubleClicked(const QModelIndex& index);
    void openBookmark();
    void clearBookmarks();
    int exec(bool portraitMode);
    void addFolder();
    void deleteItem();
    QString homePageAsString();
    TreeModel* treeModel();
    void rotate(int orientation);

private slots:
    void changeButtons(const QModelIndex& index);
    void edit();
    void expandBranch(const QModelIndex& index);
    void expandBranch();
    void saveExpandedNodes();
    void loadExpandedNodes();
    void setNormalModeOn();
    void bookmarkChanged(const QString& name, const QString& url, const QString& saveTo);
    void enableButtons(bool value);
    void changeFolderIcon(const QModelIndex& index);
    void changeEditIcon(const QModelIndex& index);
    void changeEditIcon(const QItemSelection& selected);

private:
    QList<QPushButton*> portraitButtons() const;
    QList<QPushButton*> landscapeButtons() const;
    QStringList expandedFolderNames() const;
    void expandFolders(const QStringList& names);
    // Counts a use of the bookmark at index, sends its address and closes the dialog.
    void openItem(const QModelIndex& index);
    bool nameInUse(const QString& name) const;
    // Where folder-name questions are shown: the scene this dialog is embedded in, if any.
    QGraphicsScene* questionScene() const;

    Ui::BookmarksDialog* ui_;
    bool portrait_ = false;
    QStringList expandedFolders_;
    TreeModel* model_;
    QPointer<AddBookmarkDialog> editor_;
};

#endif
