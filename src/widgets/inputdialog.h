#ifndef INPUTDIALOG_H
#define INPUTDIALOG_H

#include <QDialog>
#include <QLineEdit>

class QGraphicsScene;

namespace Ui {
class InputDialogClass;
}

// Finger-sized text question with yes and back buttons.
class InputDialog : public QDialog {
    Q_OBJECT
public:
    InputDialog(QWidget* parent, const QString& title, const QString& label);
    ~InputDialog() override;

    // Runs modally and returns the typed text, also when the user went back (then *ok is false).
    // x and y, unless -1, move the dialog's left and top edges while its right and bottom stay.
    static QString getText(QWidget* parent, bool* ok, const QString& title, const QString& label,
                           QLineEdit::EchoMode mode = QLineEdit::Normal,
                           const QString& text = QString(), int x = -1, int y = -1);

    // The same question embedded in scene, centred and above everything, so it turns with the
    // rest of the interface; without a scene it falls back to getText.
    static QString getTextInScene(QGraphicsScene* scene, bool* ok, const QString& title,
                                  const QString& label,
                                  QLineEdit::EchoMode mode = QLineEdit::Normal,
                                  const QString& text = QString());

private slots:
    void yesButtonClicked();
    void noButtonClicked();

private:
    Ui::InputDialogClass* ui_;
    bool accepted_ = false;
};

#endif
