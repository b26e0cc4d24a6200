/*
 * Builds the top bar out of graphics items: a new-tab button, the address line and its completion
 * list embedded through proxies, a shared cell showing one of go, reload and stop, and a thumbnail
 * panel below. Signals from the line and the buttons are passed on as the bar's own signals.
 * editing_ records that the user is typing, so page addresses leave the line alone until go or
 * hide. Load progress swaps the stop button's image by band, and an event filter keeps the
 * completion list placed under the line in scene coordinates.
 */
#include "addressbar/upperbar.h"

#include "addressbar/addressbar.h"
#include "app/helppage.h"
#include "app/uibutton.h"
#include "browser/thumbnail.h"
#include "browser/thumbnailpanel.h"
#include "browser/webview.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpper, "lumora.addressbar.upperbar")

namespace {
const char* const stopPng = ":/buttons/data/png/alternate_stop.png";

// One latch per progress band: true while the band's image has not been shown in this load.
// Shared by the whole program, like the one stop button they drive.
bool progressLatches[5] = { true, true, true, true, true };
} // namespace

UpperBar::UpperBar(const QStringList& words, QGraphicsItem* parent, QGraphicsScene* scene,
                   bool portrait)
    : QGraphicsWidget(parent)
{
    newTabButton_ = new UIButton(this);
    stopButton_ = new UIButton(this);
    layout_ = new QGraphicsLinearLayout(Qt::Vertical, this);
    scene_ = scene;

    // Created without a parent: it enters the scene through scene_->addWidget below, and the proxy
    // deleted in the destructor takes it along.
    addressBar_ = new AddressBar(words, nullptr);

    // Needs scene_, set just above; the bar spans the scene's width and a fifth of its height, so
    // an 800 x 480 scene gives 800 x 96.
    setGeometryToScene();
    layout_->setOrientation(Qt::Vertical);
    setZValue(10.0);
    // Stays hidden until showAddressBar.
    hide();

    newTabButton_->setPixmaps(QStringLiteral(":/buttons/data/png/icon_multiwindow.png"), QString(),
                              QString());
    connect(newTabButton_, &UIButton::clicked, this, &UpperBar::emitNewTab);

    auto* grid = new QGraphicsGridLayout();
    addressBar_->setGeometry(QRect(QPoint(55, 2), QPoint(705, 52)));
    addressBar_->setMouseTracking(false);
    addressBar_->setAttribute(Qt::WA_Hover, false);
    addressBar_->setAlignment(Qt::AlignLeft);
    QFont font = addressBar_->font();
    font.setPointSize(23);
    addressBar_->setFont(font);
    // The completion list gets the same 23-point font, so its rows match the line's text.
    addressBar_->setCompleterFont(font);
    addressBar_->setFocus(Qt::MouseFocusReason);

    // Goes through setStopImage so that stopImage() reports this first image too.
    setStopImage(QString::fromLatin1(stopPng));
    stopButton_->setFocusPolicy(Qt::NoFocus);
    reloadButton_ = new UIButton(this);
    reloadButton_->setPixmaps(QStringLiteral(":/buttons/data/png/reload.png"), QString(),
                              QString());
    reloadButton_->setFocusPolicy(Qt::NoFocus);
    goButton_ = new UIButton(this);
    goButton_->setPixmaps(QStringLiteral(":/buttons/data/png/icon_go_73.png"), QString(),
                          QString());
    goButton_->setFocusPolicy(Qt::NoFocus);
    // The go button stands until the page tells which one to show.
    reloadButton_->hide();
    stopButton_->hide();

    // The proxy brings the address line into the scene; grid columns 1 to 3 then hold the new-tab
    // button, the line and the action cell.
    addressProxy_ = scene_->addWidget(addressBar_);
    grid->addItem(newTabButton_, 1, 1, 1, 1, Qt::AlignLeft);
    grid->addItem(addressProxy_, 1, 2, 1, 1, Qt::AlignCenter);
    // A grid cell takes one item, so the three action buttons share a cell widget that centres
    // them on top of each other.
    auto* actionCell = new QGraphicsWidget(this);
    // Example: buttons of 73 x 73, 60 x 60 and 73 x 60 give a 73 x 73 cell, and each button is
    // offset by half the difference in each direction.
    QSizeF cell;
    for (UIButton* b : { reloadButton_, goButton_, stopButton_ })
        cell = cell.expandedTo(b->size());
    actionCell->setMinimumSize(cell);
    actionCell->setMaximumSize(cell);
    for (UIButton* b : { reloadButton_, goButton_, stopButton_ }) {
        b->setParentItem(actionCell);
        b->setPos((cell.width() - b->size().width()) / 2, (cell.height() - b->size().height()) / 2);
    }
    grid->addItem(actionCell, 1, 3, 1, 1, Qt::AlignCenter);
    layout_->addItem(grid);

    // Sits under the grid and stays hidden until a second tab is added.
    thumbNailPanel_ = new ThumbNailPanel(this, portrait);
    layout_->addItem(thumbNailPanel_);
    layout_->setAlignment(thumbNailPanel_, Qt::AlignTop | Qt::AlignLeft);
    thumbNailPanel_->hide();

    // Any cursor, selection or text change in the line is reported as resetNeeded.
    connect(addressBar_, &QLineEdit::cursorPositionChanged, this, &UpperBar::resetSlot);
    connect(addressBar_, &QLineEdit::selectionChanged, this, &UpperBar::resetSlot);
    connect(addressBar_, &QLineEdit::textChanged, this, &UpperBar::resetSlot);
    connect(addressBar_, &QLineEdit::textChanged, this, &UpperBar::ChangesInText);
    connect(goButton_, &UIButton::clicked, this, &UpperBar::emitGo);
    connect(addressBar_, &QLineEdit::returnPressed, this, &UpperBar::emitGo);
    connect(reloadButton_, &UIButton::clicked, this, &UpperBar::emitReload);
    // The stop button both hides the bar and emits stopSelected, in this connection order.
    connect(stopButton_, &UIButton::clicked, this, &UpperBar::hideAddressBar);
    connect(stopButton_, &UIButton::clicked, this, &UpperBar::emitStop);
    // Typing stops a running load.
    connect(addressBar_, &QLineEdit::textEdited, this, &UpperBar::userEdited);

    popupProxy_ = scene_->addWidget(addressBar_->popup());
    // As a child of the bar it is never deleted by the scene ahead of the address line, whose
    // completer still refers to the popup.
    popupProxy_->setParentItem(this);
    popupProxy_->setZValue(11);
    // The completer places its list in screen coordinates, which are the scene's only on an
    // 800 x 480 screen in landscape; every place it picks is corrected.
    addressBar_->popup()->installEventFilter(this);
    connect(addressBar_, &AddressBar::completerPopup, this, &UpperBar::completerFocus);
    connect(popupProxy_, &QGraphicsObject::visibleChanged, this, &UpperBar::popupVisibleChanged);
}

UpperBar::~UpperBar()
{
    qCDebug(lcUpper) << "UpperBar::~UpperBar()";
    // The address line goes first: its completer deletes the popup, whose proxy follows.
    delete addressProxy_;
}

QString UpperBar::text() const
{
    const QString typed = addressBar_->text();
    return typed.isEmpty() ? HelpPage::address().toString() : typed;
}

// Takes ButtonState values as plain ints; any other number leaves the buttons as they are.
void UpperBar::setButtonState(int state)
{
    switch (state) {
    case GoButton:
        showGoButton();
        break;
    case ReloadButton:
        showReloadButton();
        break;
    case StopButton:
        showStopButton();
        break;
    default:
        break;
    }
}

void UpperBar::addTab(WebView* view)
{
    qCDebug(lcUpper) << "UpperBar::addTab" << view;
    if (!view)
        return;
    thumbNailPanel_->addThumbNail(view->thumbnail());
    // A single tab shows no panel; the second tab added brings it up.
    if (thumbNailPanel_->count() > 1)
        thumbNailPanel_->show();
}

void UpperBar::removeTab(WebView* view)
{
    qCDebug(lcUpper) << "UpperBar::removeTab";
    if (!view)
        return;
    thumbNailPanel_->removeThumbnail(view->thumbnail());
    // Below two tabs the panel goes, and the layout is told its space changed.
    if (thumbNailPanel_->count() < 2)
        thumbNailPanel_->hide();
    layout_->updateGeometry();
}

void UpperBar::setGeometryToScene()
{
    qCDebug(lcUpper) << "void UpperBar::setGeometryToScene()";
    const QRectF rect = scene_->sceneRect();
    setGeometry(0, 0, rect.width(), rect.height() / 5);
}

bool UpperBar::addressBarHidden() const
{
    return addressBar_->isHidden();
}

void UpperBar::clearCompleter()
{
    addressBar_->clearCompleter();
}

void UpperBar::addWordToCompleter(const QString& text)
{
    qCDebug(lcUpper) << "UpperBar::addWordToCompleter, text = " << text;
    addressBar_->addWordToCompleter(text);
}

// Does no work when the button already shows, as on repeated progress steps; otherwise it also
// brings back the new-tab button and hides the other two action buttons.
void UpperBar::showOnly(UIButton* button, const char* log)
{
    qCDebug(lcUpper) << log;
    if (button->isVisible())
        return;
    newTabButton_->show();
    for (UIButton* b : { goButton_, reloadButton_, stopButton_ }) {
        if (b != button)
            b->hide();
    }
    button->show();
}

void UpperBar::showGoButton()
{
    showOnly(goButton_, "show go");
}

void UpperBar::showReloadButton()
{
    showOnly(reloadButton_, "show reload");
}

void UpperBar::showStopButton()
{
    showOnly(stopButton_, "show stop");
}

void UpperBar::setStopImage(const QString& path)
{
    stopImage_ = path;
    stopButton_->setPixmaps(path, QString(), QString());
}

// -1 re-arms every latch for the next load. Otherwise below 20 is band 0 with the plain stop
// image, 20 to 39 band 1, 40 to 59 band 2, 60 to 79 band 3 and above 79 band 4. A band sets its
// image only the first time it is reached in a load, so 45 then 50 set progress_2 once.
void UpperBar::loadProgress(int progress)
{
    if (progress == -1) {
        for (bool& latch : progressLatches)
            latch = true;
        return;
    }
    int band;
    QString image;
    if (progress > 79) {
        band = 4;
        image = QStringLiteral(":/buttons/data/png/progress_4.png");
    } else if (progress > 59) {
        band = 3;
        image = QStringLiteral(":/buttons/data/png/progress_3.png");
    } else if (progress > 39) {
        band = 2;
        image = QStringLiteral(":/buttons/data/png/progress_2.png");
    } else if (progress < 20) {
        band = 0;
        image = QString::fromLatin1(stopPng);
    } else {
        band = 1;
        image = QStringLiteral(":/buttons/data/png/progress_1.png");
    }
    if (progressLatches[band]) {
        setStopImage(image);
        progressLatches[band] = false;
    }
}

void UpperBar::selectAll()
{
    addressBar_->selectAll();
}

void UpperBar::setFocus()
{
    // Both the proxy and the widget take the focus, so that keys from the scene reach the line.
    addressProxy_->setFocus(Qt::OtherFocusReason);
    addressBar_->setFocus(Qt::OtherFocusReason);
}

void UpperBar::showAddressBar()
{
    qCDebug(lcUpper) << "UpperBar::showAddressBar()";
    // Undoes hideAddressBar: enabled, shown, made active when in a scene, then focused.
    setEnabled(true);
    show();
    if (scene())
        setActive(true);
    setFocus();
    // Losing the focus when the bar went away dropped the selection; typing replaces the address.
    addressBar_->selectAll();
    qCDebug(lcUpper) << "UpperBar::showAddressBar() count " << thumbNailPanel_->count();
    // The panel follows the tab count only while the new-tab button shows, that is, while
    // hideThumbnailPanel has not put the tabs away.
    if (newTabButton_->isVisible())
        thumbNailPanel_->setVisible(thumbNailPanel_->count() >= 2);
}

void UpperBar::hideAddressBar()
{
    // Ends editing so that the page's address can reach the line again; hideDone comes last, after
    // the bar is disabled.
    editing_ = false;
    hide();
    if (scene())
        setActive(false);
    setEnabled(false);
    emit hideDone();
}

void UpperBar::resetSlot()
{
    emit resetNeeded();
}

void UpperBar::ChangesInText(const QString& text)
{
    emit textChanged(text);
}

void UpperBar::ChangesInURL(const QUrl& url)
{
    // Stopping the load for the user's typing reports the page's address again.
    if (editing_)
        return;
    // AddressBar::setText turns about:blank into an empty line; the selection lets the next key
    // replace the address.
    addressBar_->setText(url.toString());
    addressBar_->selectAll();
}

void UpperBar::hideThumbnailPanel()
{
    thumbNailPanel_->hide();
    newTabButton_->hide();
}

void UpperBar::showThumbNailPanel()
{
    if (thumbNailPanel_->count() > 1)
        thumbNailPanel_->show();
    newTabButton_->show();
}

void UpperBar::emitGo()
{
    // Cleared before emitting, so the load started by go can update the line.
    editing_ = false;
    emit goSelected();
}

void UpperBar::emitReload()
{
    emit reloadSelected();
}

void UpperBar::emitStop()
{
    emit stopSelected();
}

void UpperBar::userEdited()
{
    // Marked before the stop, whose address and load end arrive while it runs.
    editing_ = true;
    emitStop();
}

void UpperBar::emitNewTab()
{
    emit newTabClicked();
}

bool UpperBar::eventFilter(QObject* watched, QEvent* event)
{
    // Show, move and resize of the popup are corrected by placePopup; the base result is returned,
    // so no event is held back from the popup.
    if (watched == addressBar_->popup()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            placePopup();
            break;
        default:
            break;
        }
    }
    return QGraphicsWidget::eventFilter(watched, event);
}

void UpperBar::placePopup()
{
    QAbstractItemView* list = addressBar_->popup();
    // placingPopup_ stops the move and resize that setGeometry below sends back through this
    // filter; a hidden list is placed on its next Show.
    if (placingPopup_ || !popupProxy_ || !list->isVisible())
        return;
    // In the bar's coordinates, the popup proxy's parent.
    const QRectF line = addressProxy_->mapRectToItem(this, addressProxy_->rect());
    const QRectF scene = mapRectFromScene(scene_->sceneRect());
    // As many rows as the completer would show, as far down as the scene goes.
    const int rows = qMin(addressBar_->completer()->maxVisibleItems(), list->model()->rowCount());
    const qreal height = qMin<qreal>(list->sizeHintForRow(0) * rows + 2 * list->frameWidth(),
                                     scene.bottom() - line.bottom());
    // With a line reaching below the scene's bottom the room is negative, and the height becomes
    // zero.
    const QRectF wanted(line.left(), line.bottom(), line.width(), qMax<qreal>(height, 0));
    // An unchanged geometry is not set again, so repeated events do no work.
    if (popupProxy_->geometry() == wanted)
        return;
    placingPopup_ = true;
    popupProxy_->setGeometry(wanted);
    placingPopup_ = false;
}

void UpperBar::completerFocus()
{
    // Down with completions sends the focus to the popup proxy, so the arrow keys move through the
    // list.
    popupProxy_->setFocus(Qt::OtherFocusReason);
}

void UpperBar::popupVisibleChanged()
{
    // Hiding the list brings the panel back only when there are at least two tabs.
    if (popupProxy_->isVisible()) {
        // The list opens over the panel's place.
        thumbNailPanel_->hide();
    } else if (thumbNailPanel_->count() >= 2) {
        thumbNailPanel_->show();
    }
}
