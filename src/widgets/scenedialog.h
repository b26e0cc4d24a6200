#ifndef SCENEDIALOG_H
#define SCENEDIALOG_H

#include <QtGlobal>

#include <functional>

class QDialog;
class QGraphicsProxyWidget;
class QGraphicsScene;

// Runs a QDialog inside the graphics scene: embedded through a proxy, modal to the scene (the one
// run last on top), centred or filling it, refitted when the interface turns, with finger-sized
// buttons and fields and readable text; while it runs its first input field takes the keys,
// Return clicks its default button and Escape rejects it.
class SceneDialog {
public:
    enum Placement {
        Centred, // its own size, at most the scene less a margin, in the middle
        FillScene // the whole scene rectangle
    };

    // Height of a button or input field a finger can hit, in pixels.
    static const int fingerSize = 56;

    // Embeds dialog into scene for good (it stays hidden until run) and returns its proxy.
    static QGraphicsProxyWidget* embed(QGraphicsScene* scene, QDialog* dialog, Placement placement,
                                       qreal z);

    // Runs dialog modally in scene and returns run's result (by default QDialog::exec). A dialog
    // not embedded yet is embedded centred, above everything, for this run only. Without a scene
    // the dialog runs as a window of its own.
    static int exec(QGraphicsScene* scene, QDialog* dialog,
                    const std::function<int()>& run = std::function<int()>());
};

#endif
