#ifndef MESSAGEBOX_H
#define MESSAGEBOX_H

#include <QDialog>

class QGraphicsScene;

namespace Ui {
class MessageBoxClass;
}

// Yes/back question box used for every question the browser asks.
class MessageBox : public QDialog {
    Q_OBJECT
public:
    enum { Information = 1, Warning = 2, Critical = 3, Question = 4 };

    MessageBox(QWidget* parent, const QString& title, const QString& text, const QString& details);
    ~MessageBox() override;

    // Asks modally; returns 16384 for yes, 65536 for back, 0 when closed any other way.
    // icon 1 to 4: information, warning, critical, question; anything else shows none.
    static int ask(QWidget* parent, const QString& title, const QString& text,
                   const QString& details, int icon);
    // The same question embedded in scene, centred and above everything; without a scene it
    // falls back to ask.
    static int askInScene(QGraphicsScene* scene, const QString& title, const QString& text,
                          const QString& details, int icon);

private slots:
    void yesButtonClicked();
    void noButtonClicked();

private:
    void setIcon(int icon);

    Ui::MessageBoxClass* ui_;
    int result_ = 0;
};

#endif
