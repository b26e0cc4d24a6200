/*
 * Fills a form with one page's name and address and its folder list from the tree model. On
 * confirmation it does one of three things: adds the page as a bookmark under the chosen folder,
 * reports the edited values through changeBookmark(), or makes the page the home page. Each exec()
 * builds a temporary BookmarkItem with the page's values and icon, and refills the folder and item
 * lists that the slots read while the modal loop runs. All of them are freed when the loop ends.
 */
#include "bookmarks/addbookmarkdialog.h"

#include "bookmarks/bookmarkitem.h"
#include "bookmarks/treemodel.h"

#include "ui_addbookmarkdialog.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBookmarks)

AddBookmarkDialog::AddBookmarkDialog(TreeModel* model, QWidget* parent)
    : QDialog(parent), ui_(new Ui::AddBookmarkDialog), model_(model)
{
    ui_->setupUi(this);
    connect(ui_->addButton, &QPushButton::clicked, this, &AddBookmarkDialog::addBookmark);
    connect(ui_->homepageButton, &QPushButton::clicked, this, &AddBookmarkDialog::addToHomepage);
    connect(ui_->closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

AddBookmarkDialog::~AddBookmarkDialog()
{
    // tempItem_ is null outside exec(), and deleting null does nothing.
    delete tempItem_;
    delete ui_;
}

// The unnamed bool is the portrait flag, unused here. A null icon falls back to the default
// favicon. The combo box is set to folderName when it is listed; otherwise it stays on its first
// entry.
int AddBookmarkDialog::exec(const QString& name, const QPixmap& icon, const QString& location, bool,
                            bool editMode, const QString& folderName)
{
    delete tempItem_;
    tempItem_ = new BookmarkItem;
    tempItem_->name = QStringLiteral("tempItem_");
    tempItem_->setData({ 0, name, location, 0, false });
    tempItem_->pixmap
        = icon.isNull() ? QPixmap(QStringLiteral(":/buttons/data/png/default/favicon.png")) : icon;
    editMode_ = editMode;
    // The built-in help page is shown under "about:blank" but is opened by "help".
    if (location == QLatin1String("about:blank") && name == QLatin1String("Help page"))
        tempItem_->location = QStringLiteral("help");

    ui_->nameEdit->setText(tempItem_->name);
    ui_->locationEdit->setText(tempItem_->location);
    getItemsFromModel();
    const int folder = ui_->saveToBox->findText(folderName);
    if (folder >= 0)
        ui_->saveToBox->setCurrentIndex(folder);

    // This blocks in the modal loop, and addBookmark() or addToHomepage() use tempItem_ and items_
    // before it returns, so they are freed only afterwards.
    const int result = QDialog::exec();
    delete tempItem_;
    tempItem_ = nullptr;
    items_.clear();
    return result;
}

// Folder names come first and "root" is appended last, so unless exec() finds folderName a new
// bookmark defaults to the first folder when one exists.
void AddBookmarkDialog::getItemsFromModel()
{
    qCDebug(lcBookmarks) << "AddBookmarkDialog::getItemsFromModel";
    items_.clear();
    ui_->saveToBox->clear();
    QStringList folders
        = model_->namesForIndexes(model_->match(QModelIndex(), TreeModel::FolderRole, true));
    folders << QStringLiteral("root");
    ui_->saveToBox->addItems(folders);
    items_ = model_->itemsForIndexes(
        model_->match(QModelIndex(), Qt::DisplayRole, QStringLiteral("*")));
}

void AddBookmarkDialog::addBookmark()
{
    const QString name = ui_->nameEdit->text();
    const QString location = ui_->locationEdit->text();
    if (name.isEmpty() || location.isEmpty())
        return;

    // A duplicate bookmark name closes the dialog with reject() and saves nothing; folders with
    // that name do not count. Edit mode skips the check, so a bookmark can keep its own name.
    if (!editMode_) {
        for (const BookmarkItem* item : qAsConst(items_)) {
            if (!item->isFolder && item->name == name) {
                qCDebug(lcBookmarks) << "bookmark name already in use";
                reject();
                return;
            }
        }
    }

    tempItem_->name = name;
    tempItem_->location = location;
    saveTo_ = ui_->saveToBox->currentText();
    tempItem_->parentLevel = saveTo_ == QLatin1String("root") ? 0 : 1;

    if (editMode_) {
        emit changeBookmark(name, location, saveTo_);
    } else {
        // Only a folder can hold the bookmark, even when a bookmark carries the folder's name.
        QModelIndex parent;
        if (saveTo_ != QLatin1String("root")) {
            const QModelIndexList named = model_->indexesForNames({ saveTo_ });
            for (const QModelIndex& index : named) {
                if (index.data(TreeModel::FolderRole).toBool()) {
                    parent = index;
                    break;
                }
            }
        }
        // With saveTo "Work" and a folder named "Work", the bookmark is added at level 1 under
        // that folder. If only non-folders carry that name, it is added at level 0 at the top.
        const int level = parent.isValid() ? 1 : 0;
        if (!model_->addItem({ level, name, location, 0, false }, tempItem_->pixmap, parent)
                 .isValid())
            qCDebug(lcBookmarks) << "bookmark" << name << "was not saved";
    }
    // The dialog closes even when the model refused the bookmark; the failure is only logged.
    accept();
}

void AddBookmarkDialog::addToHomepage()
{
    const QString name = ui_->nameEdit->text();
    const QString location = ui_->locationEdit->text();
    if (name.isEmpty() || location.isEmpty())
        return;
    model_->setHomePage(name, location);
    accept();
}
