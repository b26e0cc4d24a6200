#include "app/lumora.h"

#include "app/paths.h"
#include "device/orientation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSettings>
#include <QWebSettings>

Q_LOGGING_CATEGORY(lcMain, "lumora.app")

static Lumora* mainWindow = nullptr;

// Image placeholders of the help page and the images that replace them.
static const struct {
    const char* placeholder;
    const char* image;
} helpImages[] = {
    { "MENU_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/showbutton.png" },
    { "RELOAD_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/reload.png" },
    { "STOP_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/alternate_stop.png" },
    { "SETTINGS_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/settings.png" },
    { "BACK_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/back.png" },
    { "FORWARD_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/forward.png" },
    { "RSS_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/rss.png" },
    { "BOOKMARKS_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/bookmarks.png" },
    { "ROTATE_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/portrait.png" },
    { "APPICON_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/appicon.png" },
    { "VELKO_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/velko_logo.png" },
    { "ADDBOOKMARK_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/addbookmark.png" },
    { "CLOSE_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/close.png" },
    { "HELP_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/help.png" },
    { "MULTIWINDOW_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/icon_multiwindow.png" },
};

Lumora::Lumora(QGraphicsItem* parent) : QGraphicsWidget(parent)
{
    // 1. Tab workspace: added with the browsing surface. Orientation source: samples from now on.
    orientation_ = new Orientation();

    // 2. Scene.
    graphicsScene_ = new QGraphicsScene(this);
    graphicsScene_->setObjectName(QStringLiteral("graphicsScene_"));
    graphicsScene_->setSceneRect(0, 0, 800, 480);

    // 3. Full-screen view.
    graphicsView_ = new QGraphicsView();
    graphicsView_->setObjectName(QStringLiteral("graphicsView_"));
    graphicsView_->setAttribute(Qt::WA_DeleteOnClose);
    graphicsView_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhPreferLowercase
                                       | Qt::ImhNoPredictiveText);
    graphicsView_->setScene(graphicsScene_);
    graphicsView_->setRenderHint(QPainter::Antialiasing, true);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    graphicsView_->setRenderHint(QPainter::HighQualityAntialiasing, true);
    QT_WARNING_POP
    graphicsView_->setGeometry(0, 0, 800, 480);
    graphicsView_->setResizeAnchor(QGraphicsView::NoAnchor);
    graphicsView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView_->setFrameShape(QFrame::NoFrame);
    mainWindow = this;
    graphicsView_->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    graphicsView_->setOptimizationFlag(QGraphicsView::DontSavePainterState);
    graphicsView_->showFullScreen();

    // 4. Help page.
    buildHelpHtml();

    // 5.-9. Button bar, show buttons, history, upper bar, first tab and zoom slider: added with
    // the chrome, history and browsing surface.

    // 10. Settings.
    openSettings();

    // 11. RSS reader: added with its subsystem. The device turns the interface.
    connect(orientation_, &Orientation::orientationChanged, this, &Lumora::rotate);

    // 12. Certificate store: added with its subsystem.

    // 13. Per-user data directory; an existing directory is fine.
    QDir().mkdir(QDir(Paths::dataDirectory()).absolutePath());
}

Lumora::~Lumora()
{
    // Stops the sampling thread before anything it could turn is gone.
    delete orientation_;
    orientation_ = nullptr;
    delete settings_;
    settings_ = nullptr;
    // The network access manager and the trusted hosts manager are shut down here once they exist.

    // When the loop ended by a signal rather than by closing the window, the view is still there.
    delete graphicsView_.data();
    if (mainWindow == this)
        mainWindow = nullptr;
}

Lumora* Lumora::instance()
{
    return mainWindow;
}

QString Lumora::settingsFileName()
{
    if (mainWindow && mainWindow->settings_)
        return mainWindow->settings_->fileName();
    return QString::fromLatin1(Paths::settingsFileName);
}

void Lumora::buildHelpHtml()
{
    QFile source(QStringLiteral(":/data/htmls/ReadMe.html"));
    if (!source.open(QIODevice::ReadOnly)) {
        qCDebug(lcMain) << "Lumora::buildHelpHtml: cannot open the help page source";
        return;
    }
    helpHtml_ = QString::fromLatin1(source.readAll());

    for (const auto& entry : helpImages) {
        const QPixmap pixmap(QString::fromLatin1(entry.image));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // An image that fails to encode leaves its placeholder in place.
        if (!pixmap.isNull() && pixmap.save(&buffer, "PNG"))
            helpHtml_.replace(QString::fromLatin1(entry.placeholder),
                              QString::fromLatin1(bytes.toBase64()));
    }
}

void Lumora::openSettings()
{
    settings_
        = new QSettings(QString::fromLatin1(Paths::settingsFileName), QSettings::IniFormat, this);
    settings_->setObjectName(QStringLiteral("settings_"));
    if (!settings_->contains(QStringLiteral("DefaultZoomingLevel")))
        settings_->setValue(QStringLiteral("DefaultZoomingLevel"), 1);

    QWebSettings* web = QWebSettings::globalSettings();
    web->setAttribute(QWebSettings::JavascriptEnabled,
                      settings_->value(QStringLiteral("JavaScript"), 1).toBool());
    web->setAttribute(QWebSettings::PluginsEnabled,
                      settings_->value(QStringLiteral("WebPlugin"), 1).toBool());
    web->setAttribute(QWebSettings::AutoLoadImages,
                      settings_->value(QStringLiteral("AutoLoadImages"), 1).toBool());

    if (!settings_->contains(QStringLiteral("savePasswords")))
        settings_->setValue(QStringLiteral("savePasswords"), false);
    if (!settings_->contains(QStringLiteral("useMasterPassword")))
        settings_->setValue(QStringLiteral("useMasterPassword"), false);
    settings_->sync();
}

void Lumora::rotate(int orient)
{
    if (!settings_->value(QStringLiteral("automaticOrientation"), 1).toBool()) {
        qCDebug(lcMain) << "automaticOrientation disabled";
        return;
    }
    if (orient == 0) {
        if (!portrait_) {
            portrait_ = true;
            graphicsScene_->setSceneRect(0, 0, 480, 800);
            graphicsView_->rotate(-90);
        }
    } else if (portrait_) {
        portrait_ = false;
        graphicsScene_->setSceneRect(0, 0, 800, 480);
        graphicsView_->rotate(90);
    }
    relayout();
    emit orientationChanged(orient);
}

void Lumora::relayout()
{
    const QRectF rect = graphicsScene_->sceneRect();
    // Workspace, bars, show buttons and zoom slider are placed here as they arrive.
    for (QGraphicsProxyWidget* proxy : { settingsDialogProxy_, bookmarksDialogProxy_,
                                         addBookmarkDialogProxy_, rssDialogProxy_ }) {
        if (proxy)
            proxy->setGeometry(rect);
    }
}

void Lumora::setFullScreen(bool fullScreen)
{
    if (fullScreen) {
        graphicsView_->showFullScreen();
        graphicsScene_->setSceneRect(0, 0, 800, 480);
        graphicsView_->setGeometry(0, 0, 800, 480);
    } else {
        graphicsView_->showNormal();
        graphicsScene_->setSceneRect(0, 0, 800, 424);
        graphicsView_->setGeometry(0, 0, 800, 424);
    }
    // Active view, show button, button bar and zoom slider follow here as they arrive.
}
