/*
 * Shows the bookmark tree with two sets of five buttons, one for portrait and one for landscape,
 * and only the set for the current orientation is visible. Clicking or selecting a row relabels
 * and enables the buttons, whose slots open, edit, rename, delete or add items through the
 * TreeModel built on the store. Several model changes reset the tree, so the names of expanded
 * folders are read before such a change and expanded again after it; they are also kept in
 * expandedFolders_ between closing and the next exec(). Bookmark edits go through a separate
 * AddBookmarkDialog whose changeBookmark signal feeds bookmarkChanged().
 */
#include "bookmarks/bookmarksdialog.h"

#include "bookmarks/addbookmarkdialog.h"
#include "bookmarks/bookmarkitem.h"
#include "bookmarks/bookmarkstore.h"
#include "bookmarks/treemodel.h"
#include "widgets/inputdialog.h"
#include "widgets/scenedialog.h"

#include "ui_bookmarksdialog.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

Q_DECLARE_LOGGING_CATEGORY(lcBookmarks)

namespace {
// Appended to the prompts for new and renamed folders.
const QString blanks(40, QLatin1Char(' '));
const char* const folderOpenIcon = ":/buttons/data/png/folder.png";
const char* const folderClosedIcon = ":/buttons/data/png/folder_close.png";
} // namespace

// When no store is given, each dialog gets its own new BookmarkStore.
BookmarksDialog::BookmarksDialog(QWidget* parent, Qt::WindowFlags flags)
    : BookmarksDialog(QSharedPointer<BookmarkStore>::create(), parent, flags)
{
}

BookmarksDialog::BookmarksDialog(QSharedPointer<BookmarkStore> store, QWidget* parent,
                                 Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(new Ui::BookmarksDialog)
{
    ui_->setupUi(this);
    // Each row pairs the portrait and landscape buttons for one action. The tip is marked for
    // translation here and translated in the loop below in the "Bookmarks" context.
    const struct {
        QPushButton* portrait;
        QPushButton* landscape;
        const char* tip;
    } roles[] = {
        { ui_->portOpenButton, ui_->landOpenButton, QT_TRANSLATE_NOOP("Bookmarks", "Go") },
        { ui_->portEditButton, ui_->landEditButton,
          QT_TRANSLATE_NOOP("Bookmarks", "Edit bookmark") },
        { ui_->portRemoveButton, ui_->landRemoveButton, QT_TRANSLATE_NOOP("Bookmarks", "Delete") },
        { ui_->portAddButton, ui_->landAddButton, QT_TRANSLATE_NOOP("Bookmarks", "Create folder") },
        { ui_->portCloseButton, ui_->landCloseButton, QT_TRANSLATE_NOOP("Bookmarks", "Back") },
    };
    for (const auto& role : roles) {
        const QString tip = QCoreApplication::translate("Bookmarks", role.tip);
        for (QPushButton* button : { role.portrait, role.landscape }) {
            button->setToolTip(tip);
            button->setStatusTip(tip);
        }
    }

    // The model is parented to the dialog, so it is deleted with it.
    model_ = new TreeModel(std::move(store), this);
    ui_->treeView->setModel(model_);

    for (QPushButton* button : { ui_->portOpenButton, ui_->landOpenButton })
        connect(button, &QPushButton::clicked, this, &BookmarksDialog::openBookmark);
    for (QPushButton* button : { ui_->portEditButton, ui_->landEditButton })
        connect(button, &QPushButton::clicked, this, &BookmarksDialog::edit);
    for (QPushButton* button : { ui_->portRemoveButton, ui_->landRemoveButton })
        connect(button, &QPushButton::clicked, this, &BookmarksDialog::deleteItem);
    for (QPushButton* button : { ui_->portAddButton, ui_->landAddButton })
        connect(button, &QPushButton::clicked, this, &BookmarksDialog::addFolder);
    for (QPushButton* button : { ui_->portCloseButton, ui_->landCloseButton }) {
        connect(button, &QPushButton::clicked, this, &BookmarksDialog::setNormalModeOn);
        // Unique: connecting again on every rotation must not close twice per click.
        connect(button, &QPushButton::clicked, this, &BookmarksDialog::saveExpandedNodes,
                Qt::UniqueConnection);
    }

    QTreeView* tree = ui_->treeView;
    connect(tree, &QTreeView::activated, this, &BookmarksDialog::changeButtons);
    connect(tree, &QTreeView::clicked, this, &BookmarksDialog::changeButtons);
    connect(tree, &QTreeView::doubleClicked, this, &BookmarksDialog::doubleClicked);
    connect(tree, &QTreeView::collapsed, this, &BookmarksDialog::changeFolderIcon);
    connect(tree, &QTreeView::expanded, this, &BookmarksDialog::changeFolderIcon);
    // qOverload picks between the two changeEditIcon slots: an index from a click, a selection
    // from the selection model.
    connect(tree, &QTreeView::clicked, this,
            qOverload<const QModelIndex&>(&BookmarksDialog::changeEditIcon));
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            qOverload<const QItemSelection&>(&BookmarksDialog::changeEditIcon));
    // Shows only the button set for the current portrait_ value.
    setNormalModeOn();
}

BookmarksDialog::~BookmarksDialog()
{
    delete ui_;
}

// Does not take ownership. Every connection from the previous editor to this dialog is dropped, so
// an old editor can no longer change bookmarks.
void BookmarksDialog::setEditor(AddBookmarkDialog* editor)
{
    if (editor_)
        disconnect(editor_, nullptr, this, nullptr);
    editor_ = editor;
    if (editor_)
        connect(editor_, &AddBookmarkDialog::changeBookmark, this,
                &BookmarksDialog::bookmarkChanged);
}

QList<QPushButton*> BookmarksDialog::portraitButtons() const
{
    return { ui_->portOpenButton, ui_->portEditButton, ui_->portRemoveButton, ui_->portAddButton,
             ui_->portCloseButton };
}

QList<QPushButton*> BookmarksDialog::landscapeButtons() const
{
    return { ui_->landOpenButton, ui_->landEditButton, ui_->landRemoveButton, ui_->landAddButton,
             ui_->landCloseButton };
}

int BookmarksDialog::exec(bool portraitMode)
{
    QTreeView* tree = ui_->treeView;
    // setModel() gives the view a new selection model, which is why the selectionChanged
    // connection is made again.
    if (tree->model() != model_) {
        tree->setModel(model_);
        connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                qOverload<const QItemSelection&>(&BookmarksDialog::changeEditIcon));
    }
    tree->update();
    portrait_ = portraitMode;
    // The dialog fills the primary screen, turned for portrait: an 800 by 480 screen gives 480 by
    // 800.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->geometry().size();
        resize(portrait_ ? size.transposed() : size);
    }
    setNormalModeOn();
    // Nothing is selected on opening, so Go, Edit and Delete start disabled until a row is chosen.
    enableButtons(false);
    tree->update();
    loadExpandedNodes();
    // A dialog already; setting the flags again would take it out of the scene.
    if (windowType() != Qt::Dialog)
        setWindowFlags(Qt::Dialog);
    return QDialog::exec();
}

// 0 means portrait and 1 landscape; any other value keeps the current orientation but still
// reapplies which buttons are shown.
void BookmarksDialog::rotate(int orientation)
{
    if (orientation == 0)
        portrait_ = true;
    else if (orientation == 1)
        portrait_ = false;
    setNormalModeOn();
}

void BookmarksDialog::setNormalModeOn()
{
    QPushButton* back = portrait_ ? ui_->portCloseButton : ui_->landCloseButton;
    connect(back, &QPushButton::clicked, this, &BookmarksDialog::saveExpandedNodes,
            Qt::UniqueConnection);
    for (QPushButton* button : portraitButtons())
        button->setVisible(portrait_);
    for (QPushButton* button : landscapeButtons())
        button->setVisible(!portrait_);
}

// The add-folder and back buttons are left out, so they stay usable with no selection.
void BookmarksDialog::enableButtons(bool value)
{
    for (QPushButton* button :
         { ui_->portOpenButton, ui_->landOpenButton, ui_->portEditButton, ui_->landEditButton,
           ui_->portRemoveButton, ui_->landRemoveButton })
        button->setEnabled(value);
}

// For a folder the button toggles it and relabels for the new state; for a bookmark it opens it,
// which accepts the dialog.
void BookmarksDialog::openBookmark()
{
    const QModelIndex index = ui_->treeView->currentIndex();
    if (!index.isValid())
        return;
    if (index.data(TreeModel::FolderRole).toBool()) {
        expandBranch(index);
        changeButtons(index);
        return;
    }
    openItem(index);
    changeButtons(ui_->treeView->currentIndex());
}

void BookmarksDialog::doubleClicked(const QModelIndex& index)
{
    // Folders are ignored here; their expansion is left to the view.
    if (!index.isValid() || index.data(TreeModel::FolderRole).toBool())
        return;
    openItem(index);
}

// The expanded names are kept in expandedFolders_ so the next exec() reopens them, and the URL is
// emitted before the dialog closes.
void BookmarksDialog::openItem(const QModelIndex& index)
{
    const QString location = index.data(TreeModel::LocationRole).toString();
    // Counting the use resets the model, which collapses every folder: read them first.
    const QStringList expanded = expandedFolderNames();
    model_->increasePriority(index);
    emit bookmarkUrl(QUrl(location));
    expandedFolders_ = expanded;
    accept();
}

void BookmarksDialog::expandBranch(const QModelIndex& index)
{
    const QModelIndex target = index.isValid() ? index : ui_->treeView->currentIndex();
    if (!target.isValid())
        return;
    // Toggles: an expanded folder collapses and a collapsed one expands.
    ui_->treeView->setExpanded(target, !ui_->treeView->isExpanded(target));
}

void BookmarksDialog::expandBranch()
{
    expandBranch(ui_->treeView->currentIndex());
}

void BookmarksDialog::changeButtons(const QModelIndex& index)
{
    // The words go on the buttons the user can see.
    QPushButton* open = portrait_ ? ui_->portOpenButton : ui_->landOpenButton;
    QPushButton* edit = portrait_ ? ui_->portEditButton : ui_->landEditButton;
    if (index.data(TreeModel::FolderRole).toBool()) {
        // An expanded folder shows "Close Folder", a collapsed one "Open".
        open->setText(ui_->treeView->isExpanded(index) ? tr("Close Folder") : tr("Open"));
        edit->setText(tr("Rename"));
    } else {
        open->setText(tr("Go!"));
        edit->setText(tr("Edit"));
    }
    enableButtons(true);
    // The home page stays protected whichever way it was selected.
    changeEditIcon(index);
}

void BookmarksDialog::changeFolderIcon(const QModelIndex& index)
{
    if (!index.isValid() || !index.data(TreeModel::FolderRole).toBool())
        return;
    // Runs on the view's expanded and collapsed signals, so the icon follows the state just
    // reached.
    model_->setIcon(index,
                    QPixmap(QString::fromLatin1(
                        ui_->treeView->isExpanded(index) ? folderOpenIcon : folderClosedIcon)));
}

void BookmarksDialog::changeEditIcon(const QModelIndex& index)
{
    const bool folder = index.isValid() && index.data(TreeModel::FolderRole).toBool();
    const QIcon icon(QString::fromLatin1(folder ? ":/buttons/data/png/icon_rename_folder.png"
                                                : ":/buttons/data/png/icon_edit.png"));
    const QString tip
        = QCoreApplication::translate("Bookmarks", folder ? "Rename folder" : "Edit bookmark");
    for (QPushButton* button : { ui_->portEditButton, ui_->landEditButton }) {
        button->setIcon(icon);
        button->setToolTip(tip);
        button->setStatusTip(tip);
    }
    // An item with priority -1 gets Edit and Delete disabled on both layouts. Buttons are only
    // ever disabled here, so callers enable them first.
    if (index.isValid() && index.data(TreeModel::PriorityRole).toInt() == -1) {
        for (QPushButton* button : { ui_->portEditButton, ui_->landEditButton,
                                     ui_->portRemoveButton, ui_->landRemoveButton })
            button->setEnabled(false);
    }
}

void BookmarksDialog::changeEditIcon(const QItemSelection& selected)
{
    enableButtons(true);
    const QModelIndexList indexes = selected.indexes();
    // One selected index is handled per item, none disables the buttons, and several leave all of
    // them enabled.
    if (indexes.size() == 1)
        changeEditIcon(indexes.first());
    else if (indexes.isEmpty())
        enableButtons(false);
}

bool BookmarksDialog::nameInUse(const QString& name) const
{
    // Any row the model matches counts, bookmark or folder, so a folder cannot take a bookmark's
    // name either.
    return !model_->match(QModelIndex(), Qt::DisplayRole, name).isEmpty();
}

QGraphicsScene* BookmarksDialog::questionScene() const
{
    // Null when the dialog is not shown inside a scene through a proxy widget.
    return graphicsProxyWidget() ? graphicsProxyWidget()->scene() : nullptr;
}

void BookmarksDialog::addFolder()
{
    // The dialog is disabled while the question is open and enabled again whatever the answer.
    setEnabled(false);
    bool ok = false;
    // Not a child: a child of a disabled dialog would be disabled as well.
    QString name = InputDialog::getTextInScene(questionScene(), &ok, QStringLiteral("Lumora"),
                                               tr("Add new folder :") + blanks);
    setEnabled(true);
    // Surrounding spaces are dropped, so "  News " becomes "News"; an empty or cancelled answer
    // adds nothing.
    name = name.trimmed();
    if (!ok || name.isEmpty())
        return;
    if (nameInUse(name)) {
        qCDebug(lcBookmarks) << "folder with same name already exists";
        return;
    }
    // The new folder goes to the top level with the closed icon and becomes current.
    const QModelIndex added = model_->addItem({ 0, name, QString(), 0, true },
                                              QPixmap(QString::fromLatin1(folderClosedIcon)));
    if (added.isValid())
        ui_->treeView->setCurrentIndex(added);
}

void BookmarksDialog::edit()
{
    const QModelIndex index = ui_->treeView->currentIndex();
    if (!index.isValid())
        return;
    BookmarkItem* item = model_->itemFromIndex(index);
    // Bookmarks are edited in the editor dialog, whose result comes back through changeBookmark()
    // to bookmarkChanged(); folders are renamed here.
    if (!item->isFolder) {
        if (!editor_) {
            qCDebug(lcBookmarks) << "BookmarksDialog::edit: no editor";
            return;
        }
        SceneDialog::exec(questionScene(), editor_, [&] {
            return editor_->exec(item->name, TreeModel::icon(item), item->location, portrait_, true,
                                 model_->parentName(index));
        });
        return;
    }

    setEnabled(false);
    bool ok = false;
    QString name = InputDialog::getTextInScene(questionScene(), &ok, QStringLiteral("Lumora"),
                                               tr("Rename folder :") + blanks, QLineEdit::Normal,
                                               item->name);
    setEnabled(true);
    name = name.trimmed();
    // Keeping the same name counts as in use, so it changes nothing.
    if (!ok || name.isEmpty() || nameInUse(name))
        return;
    // Renamed in place: the tree keeps its expanded folders.
    model_->updateItem(index, { name, QString() }, model_->parentName(index));
}

void BookmarksDialog::bookmarkChanged(const QString& name, const QString& url,
                                      const QString& saveTo)
{
    qCDebug(lcBookmarks) << "bookmarkChanged";
    // The edit is applied to the current row, with the expanded folders read before and restored
    // after.
    const QStringList expanded = expandedFolderNames();
    model_->updateItem(ui_->treeView->currentIndex(), { name, url }, saveTo);
    expandFolders(expanded);
}

QStringList BookmarksDialog::expandedFolderNames() const
{
    QStringList names;
    // Names rather than indexes are kept, since indexes do not survive a model reset.
    const QModelIndexList folders = model_->match(QModelIndex(), TreeModel::FolderRole, true);
    for (const QModelIndex& folder : folders) {
        if (ui_->treeView->isExpanded(folder))
            names << folder.data().toString();
    }
    if (names.isEmpty())
        qCDebug(lcBookmarks) << "no folders to expand";
    return names;
}

void BookmarksDialog::expandFolders(const QStringList& names)
{
    const QModelIndexList indexes = model_->indexesForNames(names);
    for (const QModelIndex& index : indexes) {
        if (index.isValid())
            ui_->treeView->expand(index);
        else
            qCDebug(lcBookmarks) << "not valid index";
    }
}

void BookmarksDialog::deleteItem()
{
    const QModelIndex index = ui_->treeView->currentIndex();
    if (!index.isValid())
        return;
    BookmarkItem* item = model_->itemFromIndex(index);
    // The home page, unless it is named "Help page", is removed without saving or restoring
    // expanded folders, and the buttons are left as they were.
    if (item == model_->homePage() && item->name != QLatin1String("Help page")) {
        model_->removeItem(index);
        ui_->treeView->update();
        return;
    }
    QStringList expanded = expandedFolderNames();
    // The deleted item's name is dropped from the list before the folders are expanded again.
    expanded.removeAll(item->name);
    // The model resets on removal, which collapses every folder.
    model_->removeItem(index);
    expandFolders(expanded);
    // The item buttons stay disabled until another row is chosen.
    enableButtons(false);
}

// Connected to both back buttons: records the open folders, then closes the dialog.
void BookmarksDialog::saveExpandedNodes()
{
    expandedFolders_ = expandedFolderNames();
    accept();
}

void BookmarksDialog::loadExpandedNodes()
{
    expandFolders(expandedFolders_);
}

void BookmarksDialog::clearBookmarks()
{
    // The remembered names go too, so the next exec() does not try to open folders that are gone.
    model_->clearAll();
    expandedFolders_.clear();
}

QString BookmarksDialog::homePageAsString()
{
    const BookmarkItem* home = model_->homePage();
    // Empty when the model has no home page.
    return home ? home->location : QString();
}

TreeModel* BookmarksDialog::treeModel()
{
    return model_;
}
