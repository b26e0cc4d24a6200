#include "widgets/scenedialog.h"

#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLayout>
#include <QPointer>

namespace {

const char* const placementProperty = "lumoraPlacement";
const char* const preferredSizeProperty = "lumoraPreferredSize";
// Room left around a centred dialog so it never touches the screen's edges.
const int margin = 10;
// Dialogs run for a moment sit above everything, each one above the one it was opened from.
const qreal transientZ = 100;
// The dialogs now running, innermost last. Only the innermost is modal: two scene-modal panels
// shown at once block each other, and the one on top would take no taps.
QList<QPointer<QGraphicsProxyWidget>> running;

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
    QPointer<QGraphicsProxyWidget> opener = running.isEmpty() ? nullptr : running.last();
    if (opener)
        opener->setPanelModality(QGraphicsItem::NonModal);
    running.append(proxy);
    QPointer<QGraphicsScene> guard = scene;
    const int result = runDialog();
    running.removeLast();
    if (opener)
        opener->setPanelModality(QGraphicsItem::SceneModal);
    if (!guard)
        return result;

    if (transient && proxy) {
        proxy->setWidget(nullptr);
        scene->removeItem(proxy);
        delete proxy;
    }
    // Back to what had the keys before: the dialog this one was opened from, or the page.
    if (stillThere(scene, previousPanel))
        scene->setActivePanel(previousPanel);
    if (stillThere(scene, previousFocus) && !previousFocus->hasFocus())
        previousFocus->setFocus(Qt::OtherFocusReason);
    return result;
}
