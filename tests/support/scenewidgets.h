#ifndef SCENEWIDGETS_H
#define SCENEWIDGETS_H

#include "scenetap.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Dialogs embedded in the scene, found and answered as a user would: by tapping their widgets
// through the view.
namespace SceneWidgets {

// The shown dialog of class T, or null.
template<typename T> T* shown()
{
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (auto* found = qobject_cast<T*>(widget)) {
            if (found->isVisible())
                return found;
        }
    }
    return nullptr;
}

// The child of dialog named name, of class T.
template<typename T> T* part(QWidget* dialog, const char* name)
{
    T* widget = dialog ? dialog->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!widget)
        qWarning() << "no" << name;
    return widget;
}

// Where widget's centre is in the scene its dialog is embedded in.
inline QPointF scenePos(QWidget* widget)
{
    QWidget* dialog = widget->window();
    QGraphicsProxyWidget* proxy = dialog->graphicsProxyWidget();
    if (!proxy)
        return QPointF(-1, -1);
    return proxy->mapToScene(QPointF(widget->mapTo(dialog, widget->rect().center())));
}

// A finger tap on a widget of a dialog embedded in the scene.
inline void tap(QGraphicsView* view, QWidget* widget)
{
    QVERIFY(widget->window()->graphicsProxyWidget());
    SceneTap::tap(view, scenePos(widget));
}

// Runs act at the next turn of whatever event loop runs then (inside a modal dialog's loop).
inline void soon(std::function<void()> act)
{
    QTimer::singleShot(0, qApp, std::move(act));
}

// Connects signal to act for its next emission only.
template<typename Sender, typename Signal, typename Act>
void once(Sender* sender, Signal signal, QObject* context, Act act)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(sender, signal, context, [connection, act] {
        QObject::disconnect(*connection);
        act();
    });
}

} // namespace SceneWidgets

#endif
