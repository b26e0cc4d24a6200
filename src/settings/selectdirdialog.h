#ifndef SELECTDIRDIALOG_H
#define SELECTDIRDIALOG_H

#include <QDialog>
#include <QDir>

class QListWidgetItem;

namespace Ui {
class SelectDirDialog;
}

// A finger-sized directory chooser shown inside the scene: the sub-directories of the current
// one, up, home and root buttons. One tap picks a directory, a double tap enters it.
class SelectDirDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectDirDialog(const QString& startPath, QWidget* parent = nullptr);
    ~SelectDirDialog() override;

    // The chosen directory once accepted; the one shown while open.
    QDir directory() const { return dir_; }
    QString path() const { return dir_.path(); }

public slots:
    void accept() override;
    void reject() override;
    void goHome();
    void goRootFS();
    void goPrevDir();
    void setDirectory(QListWidgetItem* item);
    void goToDirectory(QListWidgetItem* item);

private:
    void changeDirectory(const QString& path);
    void printDirectories();

    Ui::SelectDirDialog* ui_;
    QDir dir_;
};

#endif
