#ifndef RSSNEWDIALOG_H
#define RSSNEWDIALOG_H

#include <QDialog>
#include <QModelIndex>
#include <QPointer>
#include <QUrl>

class QBoxLayout;
class QLabel;
class QPushButton;
class RssFeedSweepTree;
class RssReader;

// The RSS reader's full-screen dialog: the articles of every subscribed feed in a finger-swept
// tree of folders, one per feed. A double tap opens an article; Refresh fetches every feed again,
// Delete unsubscribes the chosen feed, Add subscribes a typed address.
class RssNewDialog : public QDialog {
    Q_OBJECT
public:
    // With articles false, address is a feed page just found, and is subscribed.
    RssNewDialog(const QUrl& address, RssReader* reader, bool articles, QWidget* parent = nullptr);

    // Subscribes address unless a folder shows its feed already, and shows that folder open.
    void subscribe(const QUrl& address);

    RssFeedSweepTree* tree() const { return tree_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QPushButton* backButton() const { return backButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* addButton() const { return addButton_; }

    using QDialog::exec;

signals:
    void rssUrl(const QUrl& url);

public slots:
    int exec(bool portraitMode);
    void treeItemSelected(const QModelIndex& index);
    void treeItemDoubleClicked(const QModelIndex& index);
    void goPushed();
    void deleteButtonPushed();
    void addButtonPushed();
    void rotate(int orientation);

private:
    QPushButton* makeButton(const QString& objectName, const char* icon, const QString& text);

    QPointer<RssReader> reader_;
    RssFeedSweepTree* tree_;
    QLabel* title_;
    QBoxLayout* header_;
    QPushButton* refreshButton_;
    QPushButton* backButton_;
    QPushButton* deleteButton_;
    QPushButton* addButton_;
    bool portrait_ = false;
};

#endif
