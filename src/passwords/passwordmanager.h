#ifndef PASSWORDMANAGER_H
#define PASSWORDMANAGER_H

#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

class QGraphicsScene;
class QGraphicsWidget;

// The one network access manager of every page. It is handed the HTML of the page behind each
// followed link or submitted form so login forms can be captured; until capture is built it only
// remembers the last page it was given.
class PasswordManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit PasswordManager(QGraphicsWidget* ownerWindow = nullptr, QObject* parent = nullptr);
    ~PasswordManager() override;

    void setHtmlForm(const QUrl& url, const QString& html);
    QUrl lastFormUrl() const { return lastFormUrl_; }
    QString lastFormHtml() const { return lastFormHtml_; }
    int formCount() const { return formCount_; }

    // Scene in which the password dialogs are shown.
    void setScene(QGraphicsScene* scene);
    QGraphicsScene* scene() const;
    QGraphicsWidget* ownerWindow() const;

public slots:
    void privateBrowsing(bool state);
    void rotateDialogs(int orientation);

private:
    QPointer<QGraphicsWidget> ownerWindow_;
    QPointer<QGraphicsScene> scene_;
    QUrl lastFormUrl_;
    QString lastFormHtml_;
    int formCount_ = 0;
};

#endif
