#ifndef SSLERRORDIALOG_H
#define SSLERRORDIALOG_H

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

// The question asked when a host not yet trusted presents a certificate with errors: "&Yes"
// trusts the host from now on, "&No" (the default, so Return and Escape both refuse) does not.
class SSLErrorDialog : public QDialog {
    Q_OBJECT
public:
    explicit SSLErrorDialog(QWidget* parent = nullptr);

    // Names the host and what is wrong with its certificate under the question.
    void setProblem(const QString& host, const QStringList& problems);

    QPushButton* yesButton() const { return yes_; }
    QPushButton* noButton() const { return no_; }

private:
    QLabel* details_;
    QPushButton* yes_;
    QPushButton* no_;
};

#endif
