#ifndef SETTINGSDIALOG_H
#define SETTINGSDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

class History;
class HistoryTreeModel;
class QGraphicsItem;
class QGraphicsScene;
class QModelIndex;
class QSettings;
class QTimer;

namespace Ui {
class SettingsDialogClass;
}

// The one place where the user changes the browser's preferences: page features, the download
// directory, clearing private data, trusted hosts and certificates, the visit history, the
// default text size, the buttons' animation and rotation, and the password manager. Edits go to
// the main window's settings object on Save; clearing happens at once, through signals.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(History* history, QGraphicsItem* sceneItem, QSettings* settings,
                   bool portraitMode, QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~SettingsDialog() override;

    // Read by the main window after an accepted run.
    bool cookiesEnabled() const;
    int rotationSensitivity() const;
    float defaultZoom() const { return zoom_; }

    // The dialogs of other subsystems that the dialog's buttons open, run in the scene by
    // whoever owns them; each answers whether its flow was completed. A door not given leaves
    // its button disabled.
    using Door = std::function<bool()>;
    enum DoorKind {
        PasswordsDoor,
        ExceptionsDoor,
        MasterPasswordDoor, // change the master password
        MasterPasswordOnDoor, // set one up: the box was checked
        MasterPasswordOffDoor, // remove it: the box was unchecked
        TrustedHostsDoor,
        CertificatesDoor,
        DoorCount
    };
    void setDoor(DoorKind kind, Door door);
    // Chooses a directory starting at the given one; empty when the user cancelled.
    using DirectoryDoor = std::function<QString(const QString& start)>;
    void setDirectoryDoor(DirectoryDoor door);

    QGraphicsScene* graphicsScene() const;

signals:
    void removeTrustedHost(int index);
    void clearTrustedHosts();
    void clearHistory();
    void clearBookmarks();
    void clearCookies();
    void historyUrlDoubleClicked(QUrl url);
    void orientationChanged(int orientation);

public slots:
    void confirmClear();
    void hideMessage();
    void historyUrlDoubleClicked(const QModelIndex& index);
    void historyUrlClicked(const QModelIndex& index);
    void setZoom(int level);
    void openDownloadDialog();
    void openMasterPasswordDialog();
    void openPasswordsDialog();
    void openPwExceptionsDialog();
    void newMasterPasswordDialog(bool on);
    void openTrustedHostsDialog();
    void openCertificatesDialog();
    void rotate(int orient);
    void setTabOrientation(int orient);

private slots:
    void accept() override;
    void reject() override;
    void removeTrustedHostFromList();
    void clearTrustedHostsList();
    void zoomIn();
    void zoomOut();
    void updateSaveButtonText(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readSettings();
    void showZoom();
    void showMessage(const QString& text);
    // Runs a sub-dialog's door with this dialog disabled behind it.
    bool runDoor(DoorKind kind);
    void updateDoorButtons();

    Ui::SettingsDialogClass* ui_;
    QPointer<History> history_;
    HistoryTreeModel* historyModel_ = nullptr;
    QGraphicsItem* sceneItem_;
    QPointer<QSettings> settings_;
    bool portraitMode_;
    float zoom_ = 1.0f;
    QTimer* messageTimer_ = nullptr;
    Door doors_[DoorCount];
    DirectoryDoor directoryDoor_;
    // While a door runs, its own toggles of the boxes open no further door.
    bool inDoor_ = false;
};

#endif
