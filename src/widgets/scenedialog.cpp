#include "widgets/scenedialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace {

const char* const placementProperty = "lumoraPlacement";
const char* const preferredSizeProperty = "lumoraPreferredSize";
// Room left around a centred dialog so it never touches the screen's edges.
const int margin = 10;
// The point size of every dialog's text, as the bookmark dialogs have it.
const qreal readablePointSize = 14;
// Dialogs run for a moment sit above everything, each one above the one it was opened from.
const qreal transientZ = 100;
// The dialogs now running, innermost last. Only the innermost is modal: two scene-modal panels
// shown at once block each other, and the one on top would take no taps.
QList<QPointer<QGraphicsProxyWidget>> running;

void makeReadable(QDialog* dialog)
{
    // Each widget on its own: under a dialog's style sheet, children no longer take its font.
    QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
    widgets.prepend(dialog);
    for (QWidget* widget : widgets) {
        const qreal size = widget->font().pointSizeF();
        if (size > 0 && size < readablePointSize) {
            QFont font = widget->font();
            font.setPointSizeF(readablePointSize);
            widget->setFont(font);
        }
    }
}

void makeFingerSized(QDialog* dialog)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->minimumHeight() < SceneDialog::fingerSize)
            button->setMinimumHeight(SceneDialog::fingerSize);
        // A caption cut short ("Bac") says nothing; icon-only buttons keep their square.
        const int whole = button->sizeHint().width();
        if (!button->text().isEmpty() && button->minimumWidth() < whole)
            button->setMinimumWidth(whole);
    }
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        // The line of an editable combo box is sized by its box.
        if (!qobject_cast<QComboBox*>(edit->parentWidget())
            && edit->minimumHeight() < SceneDialog::fingerSize)
            edit->setMinimumHeight(SceneDialog::fingerSize);
    }
}

// Sizes and places the dialog in the scene's current rectangle.
void fit(QGraphicsProxyWidget* proxy)
{
    QWidget* dialog = proxy->widget();
    if (!dialog || !proxy->scene())
        return;
    const QRectF area = proxy->scene()->sceneRect();
    if (proxy->property(placementProperty).toInt() == SceneDialog::FillScene) {
        proxy->setGeometry(area);
        return;
    }
    const QSize least = dialog->minimumSizeHint();
    const QSize preferred = proxy->property(preferredSizeProperty).toSize().expandedTo(least);
    const int width = qMin(preferred.width(), int(area.width()) - 2 * margin);
    int height = preferred.height();
    // Narrower than it likes (portrait), wrapped text needs more lines.
    if (QLayout* layout = dialog->layout()) {
        if (layout->hasHeightForWidth())
            height = qMax(height, layout->totalHeightForWidth(width));
    }
    height = qMin(height, int(area.height()) - 2 * margin);
    proxy->resize(width, height);
    const QSizeF size = proxy->size();
    proxy->setPos(area.x() + (area.width() - size.width()) / 2,
                  area.y() + (area.height() - size.height()) / 2);
}

QWidget* firstInputField(QDialog* dialog)
{
    QWidget* widget = dialog;
    while ((widget = widget->nextInFocusChain()) != dialog) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (!edit->isReadOnly())
                return edit;
        } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
            if (!text->isReadOnly())
                return text;
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            if (!plain->isReadOnly())
                return plain;
        } else if (qobject_cast<QAbstractSpinBox*>(widget)) {
            return widget;
        }
    }
    return nullptr;
}

// The shown dialog's panel becomes the active one, so keys reach it; its first input field has
// them, with its text selected so that typing replaces it.
void takeKeys(QGraphicsProxyWidget* proxy)
{
    proxy->scene()->setActivePanel(proxy);
    auto* dialog = static_cast<QDialog*>(proxy->widget());
    if (QWidget* field = firstInputField(dialog)) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

bool stillThere(QGraphicsScene* scene, QGraphicsItem* item)
{
    return item && scene->items().contains(item) && item->isVisible();
}

} // namespace

QGraphicsProxyWidget* SceneDialog::embed(QGraphicsScene* scene, QDialog* dialog,
                                         Placement placement, qreal z)
{
    // The scene places it; showing it must not centre it on the screen.
    dialog->setAttribute(Qt::WA_Moved);
    // Hidden explicitly until it runs: a dialog embedded before it was ever shown or hidden
    // does not show on its first exec.
    dialog->hide();
    makeReadable(dialog);
    makeFingerSized(dialog);
    const QSize preferred = dialog->size();
    QGraphicsProxyWidget* proxy = scene->addWidget(dialog);
    proxy->setZValue(z);
    // Modal in the scene: a tap behind it could otherwise close what waits for the answer.
    proxy->setFlag(QGraphicsItem::ItemIsPanel);
    proxy->setPanelModality(QGraphicsItem::SceneModal);
    proxy->setProperty(placementProperty, placement);
    proxy->setProperty(preferredSizeProperty, preferred);
    fit(proxy);
    QObject::connect(scene, &QGraphicsScene::sceneRectChanged, proxy, [proxy] { fit(proxy); });
    return proxy;
}

int SceneDialog::exec(QGraphicsScene* scene, QDialog* dialog, const std::function<int()>& run)
{
    const auto runDialog = [&] { return run ? run() : dialog->exec(); };
    if (!scene)
        return runDialog();

    QPointer<QGraphicsProxyWidget> proxy = dialog->graphicsProxyWidget();
    const bool transient = !proxy;
    if (transient)
        proxy = embed(scene, dialog, Centred, transientZ + running.size());
    else
        fit(proxy);

    QGraphicsItem* previousPanel = scene->activePanel();
    QGraphicsItem* previousFocus = scene->focusItem();
    // Opened from a tap, the tapped item holds the mouse until its release is handled, which is
    // after this dialog closes; the dialog's own taps must reach it.
    if (QGraphicsItem* grabber = scene->mouseGrabberItem())
        grabber->ungrabMouse();
    const QMetaObject::Connection shown
        = QObject::connect(proxy, &QGraphicsObject::visibleChanged, proxy, [proxy] {
              if (proxy->isVisible())
                  takeKeys(proxy);
          });
    QPointer<QGraphicsProxyWidget> opener = running.isEmpty() ? nullptr : running.last();
    if (opener)
        opener->setPanelModality(QGraphicsItem::NonModal);
    running.append(proxy);
    QPointer<QGraphicsScene> guard = scene;
    const int result = runDialog();
    running.removeLast();
    QObject::disconnect(shown);
    if (opener)
        opener->setPanelModality(QGraphicsItem::SceneModal);
    if (!guard)
        return result;

    if (transient && proxy) {
        proxy->setWidget(nullptr);
        scene->removeItem(proxy);
        delete proxy;
    }
    // Back to what had the keys before: the dialog this one was opened from, or the page. Once
    // more after the caller's code has run if that fails now: a caller disabled around this
    // dialog takes no focus until it enables itself again. Not when another dialog has opened
    // in between.
    const int depth = running.size();
    const auto restore = [guard, depth, previousPanel, previousFocus] {
        if (!guard || running.size() != depth)
            return;
        if (stillThere(guard, previousPanel))
            guard->setActivePanel(previousPanel);
        QGraphicsItem* keys = previousFocus ? previousFocus : previousPanel;
        if (stillThere(guard, keys) && !keys->hasFocus())
            keys->setFocus(Qt::OtherFocusReason);
    };
    restore();
    if (!scene->focusItem())
        QTimer::singleShot(0, scene, restore);
    return result;
}
