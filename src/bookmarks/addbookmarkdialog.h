#ifndef ADDBOOKMARKDIALOG_H
#define ADDBOOKMARKDIALOG_H

#include <QDialog>
#include <QPixmap>

class BookmarkItem;
class TreeModel;

namespace Ui {
class AddBookmarkDialog;
}

// Names a page, checks its address and picks its folder, then saves it as a bookmark or makes it
// the home page. In edit mode it only reports the new values through changeBookmark().
class AddBookmarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddBookmarkDialog(TreeModel* model, QWidget* parent = nullptr);
    ~AddBookmarkDialog() override;

    using QDialog::exec;
    // portraitMode is accepted like the other dialogs' flag; this form has one layout.
    int exec(const QString& name, const QPixmap& icon, const QString& location, bool portraitMode,
             bool editMode, const QString& folderName);

signals:
    void changeBookmark(const QString& name, const QString& url, const QString& saveTo);

private slots:
    void addToHomepage();
    void addBookmark();

private:
    void getItemsFromModel();

    Ui::AddBookmarkDialog* ui_;
    bool editMode_ = false;
    QString saveTo_;
    QList<BookmarkItem*> items_;
    BookmarkItem* tempItem_ = nullptr;
    TreeModel* model_;
};

#endif
