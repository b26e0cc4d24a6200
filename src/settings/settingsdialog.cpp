/*
 * Shows the stored preferences in tabbed, finger-sized controls, lets the user edit them, and
 * writes them back on Save. readSettings fills the controls from a Settings handle on the given
 * QSettings; accept writes them back, syncs, and only then applies JavaScript, plugins and images
 * to the global web settings and closes. Zoom lives in zoom_, moved in 0.25 steps by the buttons
 * and snapped by setZoom from the slider. Clearing data, the history tree and the sub-dialogs
 * reached through doors act at once, with inDoor_ keeping one door from opening another.
 */
#include "settings/settingsdialog.h"

#include "history/history.h"
#include "history/historytreemodel.h"
#include "settings/settings.h"
#include "ui_settingsdialog.h"
#include "widgets/messagebox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QSettings>
#include <QTimer>
#include <QWebSettings>

Q_LOGGING_CATEGORY(lcSettingsDialog, "lumora.settings.dialog")

namespace {
// How long a status line under the clear button stays before the timer erases it, in milliseconds.
constexpr int messageMs = 5000;
// Bounds and step of the zoom factor; setZoom's table covers the same 0.5 to 2.5 range in quarter
// steps.
constexpr float minimumZoom = 0.5f;
constexpr float maximumZoom = 2.5f;
constexpr float zoomStep = 0.25f;
// Yes of the confirmation box.
constexpr int yesAnswer = 16384;

// Finger-sized controls: a thumb hits 48 pixels, not the desktop's 24.
const char* const fingerStyle = R"(
QDialog { background: #f4f6f8; }
QWidget { font-size: 20px; }
QTabBar::tab { min-height: 44px; min-width: 90px; padding: 4px 10px; }
QPushButton { min-height: 48px; min-width: 96px; padding: 0 14px; border-radius: 10px;
              border: 1px solid #1c5d99;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5aa0e0, stop:1 #2f78c4);
              color: white; }
QPushButton:pressed { background: #1c5d99; }
QPushButton:disabled { background: #b8c4cf; border-color: #9aa7b3; color: #eef2f5; }
QCheckBox { min-height: 48px; spacing: 12px; }
QCheckBox::indicator { width: 32px; height: 32px; }
QLineEdit { min-height: 44px; }
QSlider { min-height: 48px; }
QSlider::groove:horizontal { height: 10px; border-radius: 5px; background: #c8d3dd; }
QSlider::handle:horizontal { width: 40px; margin: -16px 0; border-radius: 20px;
                             background: #2f78c4; }
QTreeView::item { min-height: 40px; }
)";
} // namespace

SettingsDialog::SettingsDialog(History* history, QGraphicsItem* sceneItem, QSettings* settings,
                               bool portraitMode, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), ui_(new Ui::SettingsDialogClass), history_(history),
      sceneItem_(sceneItem), settings_(settings), portraitMode_(portraitMode)
{
    // 1. Widgets, the first tab, an empty info label, the history tree.
    ui_->setupUi(this);
    setStyleSheet(QLatin1String(fingerStyle));
    ui_->tabWidget->setCurrentIndex(0);
    ui_->clearInfoLabel->clear();
    // Without a history the tree view keeps no model, which the expand call below allows for.
    if (history_) {
        historyModel_ = new HistoryTreeModel(history_, this);
        ui_->treeView->setModel(historyModel_);
    }

    // 2. The stored settings into the controls.
    readSettings();

    // 3-4. Zoom, the first day of the history, the message timer, the download directory.
    ui_->treeView->expand(ui_->treeView->model() ? ui_->treeView->model()->index(0, 0)
                                                 : QModelIndex());
    // Single-shot, so each showMessage restarts the countdown and the newest text is cleared 5
    // seconds after it appeared.
    messageTimer_ = new QTimer(this);
    messageTimer_->setSingleShot(true);
    messageTimer_->setInterval(messageMs);

    // 5. Connections.
    connect(ui_->clearButton, &QPushButton::clicked, this, &SettingsDialog::confirmClear);
    connect(ui_->backButton, &QPushButton::clicked, this, &SettingsDialog::reject);
    connect(ui_->saveButton, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(messageTimer_, &QTimer::timeout, this, &SettingsDialog::hideMessage);
    // qOverload picks the slot taking a QModelIndex, since a signal of the same name takes a QUrl.
    connect(ui_->treeView, &QTreeView::doubleClicked, this,
            qOverload<const QModelIndex&>(&SettingsDialog::historyUrlDoubleClicked));
    connect(ui_->treeView, &QTreeView::clicked, this, &SettingsDialog::historyUrlClicked);
    connect(ui_->zoomInButton, &QPushButton::clicked, this, &SettingsDialog::zoomIn);
    connect(ui_->zoomOutButton, &QPushButton::clicked, this, &SettingsDialog::zoomOut);
    connect(ui_->changeButton, &QPushButton::clicked, this, &SettingsDialog::openDownloadDialog);
    connect(ui_->zoomSlider, &QSlider::valueChanged, this, &SettingsDialog::setZoom);
    connect(ui_->saveNewPasswordsBox, &QCheckBox::toggled, ui_->showPasswordsButton,
            &QWidget::setEnabled);
    connect(ui_->saveNewPasswordsBox, &QCheckBox::toggled, ui_->showExceptionsButton,
            &QWidget::setEnabled);
    connect(ui_->changeMasterPasswdButton, &QPushButton::clicked, this,
            &SettingsDialog::openMasterPasswordDialog);
    connect(ui_->showPasswordsButton, &QPushButton::clicked, this,
            &SettingsDialog::openPasswordsDialog);
    connect(ui_->showExceptionsButton, &QPushButton::clicked, this,
            &SettingsDialog::openPwExceptionsDialog);
    connect(ui_->useMasterPasswdBox, &QCheckBox::toggled, ui_->changeMasterPasswdButton,
            &QWidget::setEnabled);
    // Only the user's own clicks open the master password flow, not a reload of the settings.
    connect(ui_->useMasterPasswdBox, &QCheckBox::clicked, this,
            &SettingsDialog::newMasterPasswordDialog);
    connect(ui_->trustedHostsButton, &QPushButton::clicked, this,
            &SettingsDialog::openTrustedHostsDialog);
    connect(ui_->certificatesButton, &QPushButton::clicked, this,
            &SettingsDialog::openCertificatesDialog);
    connect(ui_->tabWidget, &QTabWidget::currentChanged, this,
            &SettingsDialog::updateSaveButtonText);

    // 6. The screen's size; in portrait the tabs stand on the west side.
    resize(800, 480);
    // portraitMode_ maps to 0, which gives west tabs, and landscape to 1, north tabs.
    setTabOrientation(portraitMode_ ? 0 : 1);
    // No doors are set yet, so this leaves every door button and the change button disabled until
    // the owner calls setDoor or setDirectoryDoor.
    updateDoorButtons();
}

SettingsDialog::~SettingsDialog()
{
    delete ui_;
}

bool SettingsDialog::cookiesEnabled() const
{
    return ui_->cookiesBox->isChecked();
}

int SettingsDialog::rotationSensitivity() const
{
    return ui_->rotationSlider->value();
}

QGraphicsScene* SettingsDialog::graphicsScene() const
{
    return sceneItem_ ? sceneItem_->scene() : nullptr;
}

void SettingsDialog::setDoor(DoorKind kind, Door door)
{
    // A kind outside the enum, including DoorCount itself, is ignored, but the buttons are still
    // refreshed.
    if (kind >= 0 && kind < DoorCount)
        doors_[kind] = std::move(door);
    updateDoorButtons();
}

void SettingsDialog::setDirectoryDoor(DirectoryDoor door)
{
    directoryDoor_ = std::move(door);
    updateDoorButtons();
}

void SettingsDialog::updateDoorButtons()
{
    const bool saving = ui_->saveNewPasswordsBox->isChecked();
    // A password button needs both its door and the saving box checked; the master password box
    // itself needs both its On and Off doors, since either click must have a flow to run.
    ui_->showPasswordsButton->setEnabled(saving && doors_[PasswordsDoor]);
    ui_->showExceptionsButton->setEnabled(saving && doors_[ExceptionsDoor]);
    ui_->changeMasterPasswdButton->setEnabled(ui_->useMasterPasswdBox->isChecked()
                                              && doors_[MasterPasswordDoor]);
    ui_->useMasterPasswdBox->setEnabled(doors_[MasterPasswordOnDoor]
                                        && doors_[MasterPasswordOffDoor]);
    ui_->trustedHostsButton->setEnabled(bool(doors_[TrustedHostsDoor]));
    ui_->certificatesButton->setEnabled(bool(doors_[CertificatesDoor]));
    ui_->changeButton->setEnabled(bool(directoryDoor_));
}

void SettingsDialog::readSettings()
{
    // With settings_ gone the handle opens the file by name, so the controls still show what is on
    // disk.
    const Settings settings(settings_);
    ui_->javaScriptBox->setChecked(settings.javaScript());
    ui_->webPluginBox->setChecked(settings.webPlugin());
    ui_->cookiesBox->setChecked(settings.cookies());
    ui_->imageLoadBox->setChecked(settings.autoLoadImages());
    ui_->useMasterPasswdBox->setChecked(settings.useMasterPassword());
    ui_->animateButtonsBox->setChecked(settings.animateButtons());
    ui_->saveNewPasswordsBox->setChecked(settings.saveNewPasswords());
    ui_->automaticOrientationBox->setChecked(settings.automaticOrientation());
    ui_->rotationSlider->setValue(settings.rotationSensitivity());
    ui_->downloadDir->setText(settings.downloadDirectory());
    // The stored factor is clamped to 0.5..2.5 but not snapped: a stored 1.1 stays 1.1 and shows
    // as 110%.
    zoom_ = qBound(minimumZoom, settings.defaultZoomingLevel(), maximumZoom);
    {
        // The slider shows the stored factor; its own mapping must not round it again.
        const QSignalBlocker block(ui_->zoomSlider);
        ui_->zoomSlider->setValue(qRound(zoom_ * 100));
    }
    showZoom();
    // Called after the boxes are set, so the enabled buttons match the freshly read checks.
    updateDoorButtons();
}

void SettingsDialog::showZoom()
{
    // 'g' with 6 digits prints 125 rather than 125.000 for a factor of 1.25.
    ui_->zoomLevel->setText(QString::number(double(zoom_) * 100, 'g', 6) + QLatin1Char('%'));
}

void SettingsDialog::accept()
{
    Settings settings(settings_);
    settings.setDefaultZoomingLevel(zoom_);
    settings.setJavaScript(ui_->javaScriptBox->isChecked());
    settings.setWebPlugin(ui_->webPluginBox->isChecked());
    settings.setCookies(ui_->cookiesBox->isChecked());
    settings.setAutoLoadImages(ui_->imageLoadBox->isChecked());
    settings.setDownloadDirectory(ui_->downloadDir->text());
    settings.setAnimateButtons(ui_->animateButtonsBox->isChecked());
    settings.setAutomaticOrientation(ui_->automaticOrientationBox->isChecked());
    settings.setSaveNewPasswords(ui_->saveNewPasswordsBox->isChecked());
    settings.setUseMasterPassword(ui_->useMasterPasswdBox->isChecked());
    settings.setRotationSensitivity(ui_->rotationSlider->value());
    // Only the main window's object can be synced and checked; without it each setter above has
    // already written through its own temporary file object.
    if (settings_) {
        settings_->sync();
        if (settings_->status() != QSettings::NoError) {
            // The edits stay in the dialog, so the user can try again or cancel knowingly.
            ui_->tabWidget->setCurrentWidget(ui_->privacyTab);
            showMessage(tr("The settings could not be saved to %1.").arg(settings_->fileName()));
            return;
        }
    }

    // The web attributes change only once the save did not fail, taken from the same boxes just
    // written.
    QWebSettings* web = QWebSettings::globalSettings();
    web->setAttribute(QWebSettings::JavascriptEnabled, ui_->javaScriptBox->isChecked());
    web->setAttribute(QWebSettings::PluginsEnabled, ui_->webPluginBox->isChecked());
    web->setAttribute(QWebSettings::AutoLoadImages, ui_->imageLoadBox->isChecked());
    QDialog::accept();
}

void SettingsDialog::reject()
{
    // Restoring the controls from the file drops the unsaved edits, so the next showing starts
    // from what is stored.
    readSettings();
    QDialog::reject();
}

void SettingsDialog::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab walks the tabs from the keyboard; Return saves, Escape cancels (QDialog).
    if (event->modifiers() & Qt::ControlModifier
        && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        const int count = ui_->tabWidget->count();
        // Going back adds count - 1 instead of subtracting 1 so the modulo stays non-negative:
        // with 4 tabs, back from tab 0 gives (0 + 3) % 4 = 3.
        const int step = event->key() == Qt::Key_Backtab || event->modifiers() & Qt::ShiftModifier
            ? count - 1
            : 1;
        ui_->tabWidget->setCurrentIndex((ui_->tabWidget->currentIndex() + step) % count);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // The history model is a snapshot: each showing lists the visits up to now.
    if (history_) {
        HistoryTreeModel* old = historyModel_;
        // The new model is installed before the old one is deleted, so the view is not left
        // pointing at a deleted model.
        historyModel_ = new HistoryTreeModel(history_, this);
        ui_->treeView->setModel(historyModel_);
        delete old;
        ui_->treeView->expand(historyModel_->index(0, 0));
    }
    QDialog::showEvent(event);
}

void SettingsDialog::confirmClear()
{
    qCDebug(lcSettingsDialog) << "user pressed clear";
    ui_->clearInfoLabel->clear();
    // The whole dialog is disabled while the question runs in the scene, so the user can only
    // answer it.
    setEnabled(false);
    const int answer = MessageBox::askInScene(
        graphicsScene(), tr("Confirm removal"),
        tr("This will remove all data from selected item(s). This operation cannot be "
           "undone.\nDo you want to continue?"),
        QString(), MessageBox::Question);
    setEnabled(true);
    // Each checked box emits its own signal and is unchecked; the history model is emptied too, so
    // the tree matches without waiting for the next showing.
    if (answer == yesAnswer) {
        bool any = false;
        if (ui_->bookmarksBox->isChecked()) {
            emit clearBookmarks();
            ui_->bookmarksBox->setChecked(false);
            any = true;
        }
        if (ui_->clearCookiesBox->isChecked()) {
            emit clearCookies();
            ui_->clearCookiesBox->setChecked(false);
            any = true;
        }
        if (ui_->historyBox->isChecked()) {
            emit clearHistory();
            ui_->historyBox->setChecked(false);
            any = true;
            if (historyModel_)
                historyModel_->clear();
        }
        // A yes with no box checked clears nothing and asks for a selection instead.
        showMessage(any ? tr("Item(s) cleared") : tr("Select at least one checkbox."));
    } else {
        showMessage(tr("Operation canceled"));
    }
}

void SettingsDialog::showMessage(const QString& text)
{
    ui_->clearInfoLabel->setText(text);
    messageTimer_->start();
}

void SettingsDialog::hideMessage()
{
    ui_->clearInfoLabel->clear();
}

void SettingsDialog::historyUrlClicked(const QModelIndex& index)
{
    // Only top-level rows toggle on a single tap; taps on child rows or empty space do nothing.
    if (!index.isValid() || index.parent().isValid())
        return;
    ui_->treeView->setExpanded(index, !ui_->treeView->isExpanded(index));
}

void SettingsDialog::historyUrlDoubleClicked(const QModelIndex& index)
{
    qCDebug(lcSettingsDialog) << "history double click" << index.column() << index.row();
    // Only child rows carry a URL: their display text becomes the signal's QUrl, while top-level
    // rows are ignored.
    if (!index.isValid() || !index.parent().isValid())
        return;
    emit historyUrlDoubleClicked(QUrl(index.data(Qt::DisplayRole).toString()));
}

void SettingsDialog::setZoom(int level)
{
    // Maps the slider to the quarter step at or above it: 110 and 125 both give 1.25, 126 gives
    // 1.5, anything below 51 gives 0.5 and 226 or more gives 2.5.
    if (level < 51)
        zoom_ = 0.5f;
    else if (level < 76)
        zoom_ = 0.75f;
    else if (level < 101)
        zoom_ = 1.0f;
    else if (level < 126)
        zoom_ = 1.25f;
    else if (level < 151)
        zoom_ = 1.5f;
    else if (level < 176)
        zoom_ = 1.75f;
    else if (level < 201)
        zoom_ = 2.0f;
    else if (level < 226)
        zoom_ = 2.25f;
    else
        zoom_ = 2.5f;
    showZoom();
}

void SettingsDialog::zoomOut()
{
    // The check keeps the factor at 0.5 or above; the slider change then runs setZoom, which maps
    // 0.75 back to 0.75 via the value 75.
    if (zoom_ > minimumZoom) {
        zoom_ -= zoomStep;
        ui_->zoomSlider->setValue(qRound(zoom_ * 100));
        showZoom();
    }
}

void SettingsDialog::zoomIn()
{
    // At 2.5 no step is taken; from 2.25 the slider is set to 250, which setZoom keeps at 2.5.
    if (zoom_ < maximumZoom) {
        zoom_ += zoomStep;
        ui_->zoomSlider->setValue(qRound(zoom_ * 100));
        showZoom();
    }
}

bool SettingsDialog::runDoor(DoorKind kind)
{
    // Returns false without running when the door is missing or another is running, which callers
    // treat as an abandoned flow.
    if (!doors_[kind] || inDoor_)
        return false;
    inDoor_ = true;
    // The dialog is disabled for the synchronous call and enabled again afterwards; inDoor_ also
    // blocks the handlers that toggles inside the door would reach.
    setEnabled(false);
    const bool done = doors_[kind]();
    setEnabled(true);
    inDoor_ = false;
    return done;
}

void SettingsDialog::openDownloadDialog()
{
    if (!directoryDoor_ || inDoor_)
        return;
    inDoor_ = true;
    setEnabled(false);
    const QString chosen = directoryDoor_(ui_->downloadDir->text());
    setEnabled(true);
    inDoor_ = false;
    // The field is changed only by a non-empty answer; nothing is saved until accept.
    if (!chosen.isEmpty())
        ui_->downloadDir->setText(chosen);
}

void SettingsDialog::openMasterPasswordDialog()
{
    runDoor(MasterPasswordDoor);
}

void SettingsDialog::openPasswordsDialog()
{
    runDoor(PasswordsDoor);
}

void SettingsDialog::openPwExceptionsDialog()
{
    runDoor(ExceptionsDoor);
}

void SettingsDialog::newMasterPasswordDialog(bool on)
{
    // Clicks during a running door are ignored, so a flow that toggles the box itself starts no
    // second flow.
    if (inDoor_)
        return;
    // A flow the user abandons leaves the box as it was.
    if (!runDoor(on ? MasterPasswordOnDoor : MasterPasswordOffDoor)) {
        // Blocking signals keeps the revert from re-enabling the change button through toggled;
        // updateDoorButtons then sets it from the restored box.
        const QSignalBlocker block(ui_->useMasterPasswdBox);
        ui_->useMasterPasswdBox->setChecked(!on);
    }
    updateDoorButtons();
}

void SettingsDialog::openTrustedHostsDialog()
{
    if (runDoor(TrustedHostsDoor))
        qCDebug(lcSettingsDialog) << "'Trusted Hosts' -Dialog returned with QDialog::Accepted";
}

void SettingsDialog::openCertificatesDialog()
{
    if (runDoor(CertificatesDoor))
        qCDebug(lcSettingsDialog) << "Certificates' -Dialog returned with QDialog::Accepted";
}

void SettingsDialog::rotate(int orient)
{
    // The tabs are moved before orientationChanged is emitted, so receivers find the dialog
    // already showing its tabs in the new position.
    setTabOrientation(orient);
    emit orientationChanged(orient);
}

void SettingsDialog::setTabOrientation(int orient)
{
    // Only 1 gives north tabs; any other value gives west tabs and marks the dialog as portrait.
    ui_->tabWidget->setTabPosition(orient == 1 ? QTabWidget::North : QTabWidget::West);
    ui_->tabWidget->setMaximumWidth(width());
    portraitMode_ = orient != 1;
}

void SettingsDialog::removeTrustedHostFromList() { }

void SettingsDialog::clearTrustedHostsList() { }

void SettingsDialog::updateSaveButtonText(int) { }
