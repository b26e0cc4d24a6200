#ifndef MESSAGEDIALOG_H
#define MESSAGEDIALOG_H

#include <QDialog>

class QGraphicsScene;

namespace Ui {
class MessageDialogClass;
}

// One-button message, shown inside the graphics scene by the dialogs that live there.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageDialog(QWidget* parent = nullptr);
    ~MessageDialog() override;

    // Sets the text and runs modally; returns the exec result.
    int showText(const QString& text);

    // Shows text in the middle of scene, modal to it, while caller is disabled; a message shown
    // while another is open goes above it. Without a scene, a plain information box is used.
    static void showInScene(QGraphicsScene* scene, QWidget* caller, const QString& text);

private:
    Ui::MessageDialogClass* ui_;
};

#endif
