#ifndef CERTIFICATESDIALOG_H
#define CERTIFICATESDIALOG_H

#include <QDialog>
#include <QModelIndex>

class CertificationModel;
class QGraphicsScene;
class QPushButton;

namespace Ui {
class CertificatesDialog;
}

// The certificate directory's authorities for review: import more from the documents folder,
// delete some. Changes reach new connections when the settings dialog closes; the dialog tells
// the user that a restart makes them complete.
class CertificatesDialog : public QDialog {
    Q_OBJECT
public:
    explicit CertificatesDialog(const QString& directory, QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~CertificatesDialog() override;

    using QDialog::exec;
    CertificationModel* model() const { return model_; }
    bool isModified() const { return modified_; }

    // Where the import chooser starts: "/home/user/MyDocs" where that exists, else the user's
    // documents folder, else the home folder.
    static QString importStartDirectory();

public slots:
    int exec(bool portraitMode);
    void rotate(int orientation);
    void deleteItem();
    void openImportDialog();
    void setNormalModeOn();
    void enableButtons(bool value);
    void rowSelected(const QModelIndex& index);
    void clearCertificates();

private:
    void closeDialog();
    void tell(const QString& text);
    QGraphicsScene* scene() const;

    Ui::CertificatesDialog* ui_;
    QString directory_;
    bool portrait_ = false;
    bool modified_ = false;
    CertificationModel* model_ = nullptr;
};

#endif
