#ifndef SAVEPASSWORDDIALOG_H
#define SAVEPASSWORDDIALOG_H

#include <QDialog>

class QMouseEvent;
class QTimer;

namespace Ui {
class savePasswordDialog;
}

// The question after a login was submitted: save it, never for this site, or not this time.
// It answers "not this time" by itself after a while, or when the pointer leaves it.
class SavePasswordDialog : public QDialog {
    Q_OBJECT
public:
    // How long the question waits for an answer.
    static constexpr int timeoutMs = 10000;

    explicit SavePasswordDialog(QWidget* parent = nullptr);
    ~SavePasswordDialog() override;

    // 0: never for this site, 1: not this time (also the time-out's answer), 2: save.
    int answer() const { return answer_; }
    QTimer* timer() const { return timer_; }

public slots:
    void exceptionButtonClicked();
    void noButtonClicked();
    void saveButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Ui::savePasswordDialog* ui_;
    QTimer* timer_;
    int answer_ = 1;
};

#endif
