#ifndef SELECTFILEDIALOG_H
#define SELECTFILEDIALOG_H

#include <QDialog>
#include <QDir>
#include <QStringList>

class QListWidgetItem;

namespace Ui {
class SelectFileDialog;
}

// A finger-sized file chooser shown inside the scene: the sub-directories of the current one
// beside its files that match the name filters; up, home and root buttons. Taps select files.
class SelectFileDialog : public QDialog {
    Q_OBJECT
public:
    SelectFileDialog(const QString& startPath, const QStringList& nameFilters,
                     QWidget* parent = nullptr);
    ~SelectFileDialog() override;

    QDir directory() const { return dir_; }
    // The full paths of the files selected when the dialog was accepted.
    QStringList selectedFiles() const { return chosen_; }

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

    Ui::SelectFileDialog* ui_;
    QDir dir_;
    QStringList nameFilters_;
    QStringList chosen_;
};

#endif
