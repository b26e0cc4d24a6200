/*
 * Shows the RSS reader full-screen: a header of a title and four touch buttons above a tree view
 * of the reader's folder model. The constructor builds and wires the widgets. exec() sizes the
 * dialog to its scene or screen and sets the header's orientation before running it. A tap opens
 * or closes a folder and enables Delete only for a folder that has a feed. A double tap on an
 * article emits its link and closes the dialog. The reader is held by QPointer, and each use
 * checks it, so the dialog outlives a deleted reader without touching it.
 */
#include "rss/rssnewdialog.h"

#include "rss/rssfolderlistmodel.h"
#include "rss/rssreader.h"
#include "widgets/inputdialog.h"
#include "widgets/rssfeedsweeptree.h"
#include "widgets/touchbutton.h"

#include <QBoxLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>

Q_DECLARE_LOGGING_CATEGORY(lcRss)

RssNewDialog::RssNewDialog(const QUrl& address, RssReader* reader, bool articles, QWidget* parent)
    : QDialog(parent), reader_(reader)
{
    setWindowTitle(tr("RSS reader"));
    // A 14-point font on the dialog is inherited by the title, buttons and tree.
    QFont big = font();
    big.setPointSize(14);
    setFont(big);

    title_ = new QLabel(tr("RSS reader - news only"), this);
    title_->setObjectName(QStringLiteral("titleLabel"));
    title_->setStyleSheet(
        QStringLiteral("QLabel { color: #ffffff; background-color: #ef7d1a; border-radius: 10px; "
                       "padding: 8px 14px; font-weight: bold; }"));
    // The title never grows past its own width; the stretch in the button row takes the spare
    // room.
    title_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Beside the buttons it may be cut rather than widen the dialog past a portrait screen: the
    // scene turns before the dialog moves the title above them.
    title_->setMinimumWidth(60);

    refreshButton_ = makeButton(QStringLiteral("refreshButton"), ":/buttons/data/png/reload.png",
                                tr("Refresh"));
    addButton_ = makeButton(QStringLiteral("addButton"), ":/buttons/data/png/icon_settings_rss.png",
                            tr("Add"));
    deleteButton_ = makeButton(QStringLiteral("deleteButton"), ":/buttons/data/png/icon_delete.png",
                               tr("Delete"));
    backButton_
        = makeButton(QStringLiteral("backButton"), ":/buttons/data/png/icon_back.png", tr("Back"));
    // Delete stays off until a folder with a feed is chosen.
    deleteButton_->setEnabled(false);
    // Without a reader, Refresh is shown but does nothing.
    if (reader_)
        connect(refreshButton_, &QPushButton::clicked, reader_.data(), &RssReader::fetch);
    connect(backButton_, &QPushButton::clicked, this, &QDialog::close);
    connect(deleteButton_, &QPushButton::clicked, this, &RssNewDialog::deleteButtonPushed);
    connect(addButton_, &QPushButton::clicked, this, &RssNewDialog::addButtonPushed);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The stretch pushes the four buttons to the right edge.
    for (QPushButton* button : { refreshButton_, addButton_, deleteButton_, backButton_ })
        buttons->addWidget(button);
    // rotate() switches this layout's direction between beside and above.
    header_ = new QBoxLayout(QBoxLayout::LeftToRight);
    header_->addWidget(title_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    header_->addLayout(buttons, 1);

    tree_ = new RssFeedSweepTree(this);
    tree_->setObjectName(QStringLiteral("treeView"));
    tree_->setHeaderHidden(true);
    tree_->setFrameShape(QFrame::Box);
    tree_->setIconSize(QSize(32, 32));
    // One height for every row: finger-sized, and long lists lay out without measuring each row.
    tree_->setUniformRowHeights(true);
    // No editing starts from the view, so setData() is not reached through it.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A tap opens and closes a folder already; a double tap means "open the article".
    tree_->setExpandsOnDoubleClick(false);
    // The tree shares the reader's model; deleting or adding a feed shows up here at once.
    if (reader_)
        tree_->setModel(reader_->folderModel());
    if (!tree_->model())
        qCDebug(lcRss) << "RssNewDialog(): model was not saved to treeView";
    connect(tree_, &QTreeView::doubleClicked, this, &RssNewDialog::treeItemDoubleClicked);
    connect(tree_, &QTreeView::clicked, this, &RssNewDialog::treeItemSelected);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header_);
    layout->addWidget(tree_, 1);

    // For a feed address just found, subscribing also selects and opens its folder.
    if (!articles)
        subscribe(address);
}

QPushButton* RssNewDialog::makeButton(const QString& objectName, const char* icon,
                                      const QString& text)
{
    // Each button is a TouchButton parented to the dialog, 73 by 73 with a 48-pixel icon, so it is
    // large enough for a finger.
    auto* button = new TouchButton(this);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(text);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(48, 48));
    button->setFixedSize(73, 73);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void RssNewDialog::subscribe(const QUrl& address)
{
    if (!reader_ || address.isEmpty() || !address.isValid())
        return;
    // Both the subscription list and the folder model are checked, so a known feed is neither
    // added nor fetched again.
    if (!reader_->isSubscribed(address) && reader_->folderModel()->folderOf(address) < 0)
        reader_->addFeed(address);
    // The feed just opened is what the user wants to see.
    const QModelIndex folder
        = reader_->folderModel()->index(reader_->folderModel()->folderOf(address), 0);
    if (folder.isValid()) {
        tree_->setCurrentIndex(folder);
        tree_->expand(folder);
        tree_->scrollTo(folder, QAbstractItemView::PositionAtTop);
        deleteButton_->setEnabled(true);
    }
}

int RssNewDialog::exec(bool portraitMode)
{
    // The whole screen: in the scene, the scene's rectangle, whatever the desktop's size.
    const QGraphicsProxyWidget* proxy = graphicsProxyWidget();
    if (proxy && proxy->scene()) {
        // The scene's rectangle is used as it is, with no transposing.
        resize(proxy->scene()->sceneRect().size().toSize());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->geometry().size();
        // Outside a scene, portrait swaps the screen's sides: a 1920×1080 screen gives 1080×1920.
        resize(portraitMode ? size.transposed() : size);
    }
    move(0, 0);
    // 0 asks for portrait and 1 for landscape.
    rotate(portraitMode ? 0 : 1);
    // As a tap leaves it: an open folder of a feed is chosen for Delete.
    const QModelIndex current = tree_->currentIndex();
    // This mirrors treeItemSelected(): Delete is on only for an expanded folder that has a feed.
    deleteButton_->setEnabled(current.data(RssFolderListModel::FeedRole).isValid()
                              && tree_->isExpanded(current));
    return QDialog::exec();
}

void RssNewDialog::rotate(int orientation)
{
    // Values other than 0 and 1 keep the last orientation, but the direction is applied again.
    if (orientation == 0)
        portrait_ = true;
    else if (orientation == 1)
        portrait_ = false;
    // In portrait the title takes a line of its own above the buttons.
    header_->setDirection(portrait_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void RssNewDialog::treeItemSelected(const QModelIndex& index)
{
    // Delete is switched off first, so a collapse or an invalid index leaves it off.
    deleteButton_->setEnabled(false);
    qCDebug(lcRss) << "index:" << index;
    if (!index.isValid())
        return;
    // A second tap on an open folder closes it and leaves Delete off.
    if (tree_->isExpanded(index)) {
        tree_->collapse(index);
        return;
    }
    tree_->setCurrentIndex(index);
    // An article has no children, so expand() does nothing for it, and its FeedRole is empty, so
    // Delete stays off.
    tree_->expand(index);
    // Only a feed can be deleted, by its folder.
    deleteButton_->setEnabled(index.data(RssFolderListModel::FeedRole).isValid());
}

void RssNewDialog::treeItemDoubleClicked(const QModelIndex&)
{
    goPushed();
}

void RssNewDialog::goPushed()
{
    // A folder has no LinkRole, so with a folder current nothing happens.
    const QUrl url = tree_->currentIndex().data(RssFolderListModel::LinkRole).toUrl();
    if (url.isEmpty())
        return;
    qCDebug(lcRss).noquote() << "RSS Url:" << url.toString();
    emit rssUrl(url);
    // The article opens in the tab behind: show it.
    accept();
}

void RssNewDialog::deleteButtonPushed()
{
    if (reader_)
        reader_->removeFeed(tree_->currentIndex());
    // The folder that was current is gone, so nothing remains to delete.
    deleteButton_->setEnabled(false);
}

void RssNewDialog::addButtonPushed()
{
    // The dialog is disabled while the input dialog is up, so taps cannot reach its buttons.
    setEnabled(false);
    bool ok = false;
    QGraphicsProxyWidget* proxy = graphicsProxyWidget();
    const QString text = InputDialog::getTextInScene(
        proxy ? proxy->scene() : nullptr, &ok, QStringLiteral("Lumora"),
        tr("RSS url :") + QString(40, QLatin1Char(' ')));
    setEnabled(true);
    if (!ok)
        return;
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    const QString scheme = url.scheme().toLower();
    // Only http and https addresses with a host are subscribed. Anything else is logged, cut to
    // 200 characters, and dropped.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCDebug(lcRss).noquote() << "RssNewDialog: not a feed address:" << text.left(200);
        return;
    }
    subscribe(url);
}
