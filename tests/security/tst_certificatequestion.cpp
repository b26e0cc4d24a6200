#include "browserwindow.h"
#include "localhttpserver.h"
#include "lumoratest.h"
#include "testfiles.h"
#include "watchdog.h"

#include "security/cacertificatestore.h"
#include "security/certificatesdialog.h"
#include "security/sslerrordialog.h"
#include "security/trustedhostsdialog.h"
#include "security/trustedhostsmanager.h"
#include "settings/selectdirdialog.h"
#include "settings/settingsdialog.h"

#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTableView>
#include <QTreeView>
#include <QWebElement>
#include <QWebFrame>

#include <memory>

// The certificate question on the real window over real TLS: a local HTTPS server whose
// certificate signs itself, answered by taps and keys as a user would, and the authorities of the
// certificate directory.
class CertificateQuestionTest : public QObject {
    Q_OBJECT

public:
    enum Answer { TapYes, TapNo, AltY, AltN, Return, Escape };
    Q_ENUM(Answer)

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void trusted_data();
    void trusted();
    void refused_data();
    void refused();
    void twentyImages_data();
    void twentyImages();
    void otherRepliesWaitForTheAnswer();
    void refusedHostAskedWhenOpenedAgain();
    void privateBrowsing();
    void certificateDirectory();
    void openedFromTheSettingsDialog();

private:
    std::unique_ptr<LocalHttpServer> secure_;
    std::unique_ptr<LocalHttpServer> plain_;
    std::unique_ptr<Lumora> window_;
    // A question nobody answers would hold the test for good.
    std::unique_ptr<Watchdog> watchdog_;
    QSslConfiguration systemDefault_;
    // The questions asked since the test began, and the answers still to give, in order.
    QStringList asked_;
    QList<Answer> answers_;

    static QString certificates(const char* name)
    {
        return QStringLiteral(LUMORA_TEST_DATA_DIR "/data/certificates/") + QLatin1String(name);
    }
    static QString file() { return TrustedHostsManager::defaultFileName(); }

    // Opens the window; its questions get the answers planned in answers_ unless told not to.
    void openWindow(bool answering = true)
    {
        window_ = BrowserWindow::open();
        if (!answering)
            return;
        // Made afresh with each window, so it is followed afresh.
        connect(TrustedHostsManager::instance(), &TrustedHostsManager::asking, this,
                [this](const QString& host) {
                    asked_ << host;
                    const Answer answer = answers_.isEmpty() ? TapNo : answers_.takeFirst();
                    QTimer::singleShot(0, this, [this, answer] { give(answer); });
                });
    }

    static SSLErrorDialog* question()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<SSLErrorDialog*>(widget)) {
                if (dialog->isVisible())
                    return dialog;
            }
        }
        return nullptr;
    }

    // A tap on a button of a dialog embedded in the scene.
    void tap(QWidget* widget)
    {
        QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
        QVERIFY(proxy);
        SceneTap::tap(
            window_->view(),
            proxy->mapToScene(QPointF(widget->mapTo(widget->window(), widget->rect().center()))));
    }

    void give(Answer answer)
    {
        SSLErrorDialog* dialog = question();
        QVERIFY(dialog);
        QVERIFY(dialog->graphicsProxyWidget());
        QCOMPARE(dialog->graphicsProxyWidget()->scene(), window_->scene());
        switch (answer) {
        case TapYes:
            return tap(dialog->yesButton());
        case TapNo:
            return tap(dialog->noButton());
        case AltY:
            return BrowserWindow::press(*window_, Qt::Key_Y, Qt::AltModifier);
        case AltN:
            return BrowserWindow::press(*window_, Qt::Key_N, Qt::AltModifier);
        case Return:
            return BrowserWindow::press(*window_, Qt::Key_Return);
        case Escape:
            return BrowserWindow::press(*window_, Qt::Key_Escape);
        }
    }

    QString html() const { return window_->activeView()->page()->mainFrame()->toHtml(); }
    QString securePage() const { return secure_->url(QStringLiteral("/")).toString(); }
};

void CertificateQuestionTest::initTestCase()
{
    systemDefault_ = QSslConfiguration::defaultConfiguration();
}

void CertificateQuestionTest::init()
{
    TestEnvironment::current()->reset();
    watchdog_ = std::make_unique<Watchdog>(QTest::currentTestFunction(), 120);
    asked_.clear();
    answers_.clear();
    secure_ = std::make_unique<LocalHttpServer>();
    QVERIFY(secure_->startTls(certificates("selfsigned.crt"), certificates("selfsigned.key")));
    secure_->setRoute("/", "<html><head><title>Secure</title></head><body>secure</body></html>");
    // A one-pixel GIF.
    const QByteArray pixel
        = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    for (int i = 0; i < 20; ++i)
        secure_->setRoute("/" + QByteArray::number(i) + ".gif", pixel, "image/gif");
    plain_ = std::make_unique<LocalHttpServer>();
    QVERIFY(plain_->start());
    QString images;
    for (int i = 0; i < 20; ++i)
        images += QStringLiteral("<img src=\"%1\">")
                      .arg(secure_->url(QStringLiteral("/%1.gif").arg(i)).toString());
    plain_->setRoute(
        "/images",
        ("<html><head><title>Images</title></head><body>" + images + "</body></html>").toUtf8());
    plain_->setRoute("/plain", "<html><head><title>Plain</title></head><body>plain</body></html>");
}

void CertificateQuestionTest::cleanup()
{
    window_.reset();
    secure_.reset();
    plain_.reset();
    TrustedHostsManager::privateBrowsing(false);
    watchdog_.reset();
}

void CertificateQuestionTest::trusted_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("tap yes") << TapYes;
    QTest::newRow("alt+y") << AltY;
}

// Yes loads the page and writes the host; after a restart the page loads without a question.
void CertificateQuestionTest::trusted()
{
    QFETCH(Answer, answer);
    openWindow();
    answers_ << answer;
    QVERIFY(BrowserWindow::load(*window_, secure_->url(QStringLiteral("/"))));
    QCOMPARE(asked_, QStringList { QStringLiteral("127.0.0.1") });
    QCOMPARE(window_->activeView()->title(), QStringLiteral("Secure"));
    QCOMPARE(TestFiles::read(file()),
             TestFiles::fixture(QStringLiteral("trustedhosts/one-host.dga")));
    QVERIFY(!question());

    window_.reset();
    openWindow();
    QVERIFY(BrowserWindow::load(*window_, secure_->url(QStringLiteral("/"))));
    QCOMPARE(window_->activeView()->title(), QStringLiteral("Secure"));
    QCOMPARE(asked_.size(), 1);
}

void CertificateQuestionTest::refused_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("tap no") << TapNo;
    QTest::newRow("alt+n") << AltN;
    QTest::newRow("return") << Return;
    QTest::newRow("escape") << Escape;
}

// No leaves the tab on an error page that names the address and the problem, asks nothing more,
// tries no more and writes nothing.
void CertificateQuestionTest::refused()
{
    QFETCH(Answer, answer);
    openWindow();
    answers_ << answer;
    WebView* view = window_->activeView();
    QSignalSpy finished(view, &QGraphicsWebView::loadFinished);
    window_->goToUrl(secure_->url(QStringLiteral("/")));
    QTRY_VERIFY(html().contains(QStringLiteral("self-signed")));
    QTRY_VERIFY(!view->isLoadStarted());
    QCOMPARE(asked_, QStringList { QStringLiteral("127.0.0.1") });
    QVERIFY(html().contains(securePage()));
    QVERIFY(html().contains(QStringLiteral("The certificate of 127.0.0.1 is not trusted")));
    QVERIFY(html().contains(QStringLiteral("Issued by: Lumora Tests / localhost")));
    QCOMPARE(view->url(), secure_->url(QStringLiteral("/")));
    QVERIFY(view->loadFailed());
    const int connections = secure_->connectionCount();
    QCOMPARE(connections, 1);

    // Whatever a reload would have done, it has done by the time another page has loaded.
    QVERIFY(BrowserWindow::load(*window_, plain_->url(QStringLiteral("/plain"))));
    QCOMPARE(window_->activeView()->title(), QStringLiteral("Plain"));
    QCOMPARE(secure_->connectionCount(), connections);
    QCOMPARE(asked_.size(), 1);
    QVERIFY(secure_->requests().isEmpty());
    QVERIFY(!QFile::exists(file()));
}

void CertificateQuestionTest::twentyImages_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("yes") << TapYes;
    QTest::newRow("no") << TapNo;
}

// Twenty images of an untrusted host make one question; its answer holds for all of them, and
// the page they are on is not loaded again.
void CertificateQuestionTest::twentyImages()
{
    QFETCH(Answer, answer);
    openWindow();
    answers_ << answer;
    QVERIFY(BrowserWindow::load(*window_, plain_->url(QStringLiteral("/images"))));
    QCOMPARE(window_->activeView()->title(), QStringLiteral("Images"));
    QCOMPARE(asked_, QStringList { QStringLiteral("127.0.0.1") });
    const int loaded = window_->activeView()
                           ->page()
                           ->mainFrame()
                           ->evaluateJavaScript(QStringLiteral(
                               "Array.prototype.filter.call(document.images, function(i) {"
                               " return i.naturalWidth == 1; }).length"))
                           .toInt();
    if (answer == TapYes) {
        QCOMPARE(loaded, 20);
        QCOMPARE(secure_->requests().size(), 20);
    } else {
        QCOMPARE(loaded, 0);
        QVERIFY(secure_->requests().isEmpty());
    }
    // Another page loaded after: nothing was reloaded meanwhile.
    QVERIFY(BrowserWindow::load(*window_, plain_->url(QStringLiteral("/plain"))));
    QCOMPARE(plain_->requestsFor("/images").size(), 1);
    QCOMPARE(asked_.size(), 1);
}

// Errors of a host already asked about wait for that answer, also from another manager's
// connections (each has its own network thread, so they arrive while the question is open).
void CertificateQuestionTest::otherRepliesWaitForTheAnswer()
{
    openWindow(false);
    TrustedHostsManager* manager = TrustedHostsManager::instance();
    QNetworkAccessManager other;
    connect(&other, &QNetworkAccessManager::sslErrors, manager,
            [this, manager](QNetworkReply* reply, const QList<QSslError>& errors) {
                manager->sslErrors(reply, errors, window_->scene());
            });
    std::unique_ptr<QNetworkReply> image;
    connect(manager, &TrustedHostsManager::asking, this, [&](const QString& host) {
        asked_ << host;
        if (image) {
            // A second question: refused at once so the test goes on to report it.
            QTimer::singleShot(0, this, [this] { give(TapNo); });
            return;
        }
        image.reset(other.get(QNetworkRequest(secure_->url(QStringLiteral("/0.gif")))));
    });
    // The answer comes once the other reply waits for it.
    connect(manager, &TrustedHostsManager::waiting, this,
            [this] { QTimer::singleShot(0, this, [this] { give(TapYes); }); });

    QVERIFY(BrowserWindow::load(*window_, secure_->url(QStringLiteral("/"))));
    QCOMPARE(window_->activeView()->title(), QStringLiteral("Secure"));
    QVERIFY(image);
    QTRY_VERIFY(image->isFinished());
    QCOMPARE(image->error(), QNetworkReply::NoError);
    QCOMPARE(asked_, QStringList { QStringLiteral("127.0.0.1") });
}

// A refused host is not asked about again in this run until the user asks for one of its
// addresses himself: typing it, or Reload on its error page.
void CertificateQuestionTest::refusedHostAskedWhenOpenedAgain()
{
    openWindow();
    answers_ << TapNo << TapNo << TapYes;
    WebView* view = window_->activeView();
    window_->goToUrl(secure_->url(QStringLiteral("/")));
    QTRY_VERIFY(html().contains(QStringLiteral("self-signed")));
    QVERIFY(TrustedHostsManager::instance()->isRefused(QStringLiteral("127.0.0.1")));

    // A page of another host that uses this one does not bring the question back.
    QVERIFY(BrowserWindow::load(
        *window_, plain_->url(QStringLiteral("/images"), QStringLiteral("localhost"))));
    QCOMPARE(asked_.size(), 1);

    window_->goToUrl(secure_->url(QStringLiteral("/")));
    QTRY_COMPARE(asked_.size(), 2);
    QTRY_VERIFY(html().contains(QStringLiteral("self-signed")));
    QTRY_VERIFY(!view->isLoadStarted());

    QSignalSpy finished(view, &QGraphicsWebView::loadFinished);
    view->reload();
    QTRY_COMPARE(asked_.size(), 3);
    QTRY_COMPARE(view->title(), QStringLiteral("Secure"));
    QVERIFY(!TrustedHostsManager::instance()->isRefused(QStringLiteral("127.0.0.1")));
}

// Hosts trusted while browsing privately are never written and are forgotten on leaving.
void CertificateQuestionTest::privateBrowsing()
{
    openWindow();
    window_->privateBrowsing(true);
    answers_ << TapYes;
    QVERIFY(BrowserWindow::load(*window_, secure_->url(QStringLiteral("/"))));
    QCOMPARE(window_->activeView()->title(), QStringLiteral("Secure"));
    QCOMPARE(asked_.size(), 1);
    QVERIFY(TrustedHostsManager::instance()->isTrusted(TrustedHost(QStringLiteral("127.0.0.1"))));
    window_->privateBrowsing(false);
    QVERIFY(!TrustedHostsManager::instance()->isTrusted(TrustedHost(QStringLiteral("127.0.0.1"))));
    window_.reset();
    QVERIFY(!QFile::exists(file()));
}

// The authorities of the certificate directory: a site they vouch for loads without a question;
// after the settings dialog the default configuration holds exactly the directory's, and an
// empty directory leaves the system's in place.
void CertificateQuestionTest::certificateDirectory()
{
    LocalHttpServer vouched;
    QVERIFY(vouched.startTls(certificates("casigned.crt"), certificates("casigned.key")));
    vouched.setRoute("/", "<html><head><title>Vouched</title></head><body>ok</body></html>");
    const QString directory
        = TestEnvironment::current()->installDirectory() + QStringLiteral("/certificates");
    QVERIFY(QDir().mkpath(directory));
    QVERIFY(QFile::copy(certificates("testca.crt"), directory + QStringLiteral("/testca.crt")));
    TestFiles::write(directory + QStringLiteral("/garbage.crt"), "not a certificate");

    openWindow();
    const QSslCertificate authority
        = CaCertificateStore::readCertificate(certificates("testca.crt"));
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(),
             QList<QSslCertificate> { authority });
    QVERIFY(BrowserWindow::load(*window_, vouched.url(QStringLiteral("/"))));
    QCOMPARE(window_->activeView()->title(), QStringLiteral("Vouched"));
    QVERIFY(asked_.isEmpty());

    const QSslCertificate other
        = CaCertificateStore::readCertificate(certificates("selfsigned.crt"));
    QVERIFY(QFile::copy(certificates("selfsigned.crt"), directory + QStringLiteral("/other.crt")));
    window_->reloadCertificates();
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(),
             (QList<QSslCertificate> { other, authority }));

    QVERIFY(QFile::remove(directory + QStringLiteral("/testca.crt")));
    QVERIFY(QFile::remove(directory + QStringLiteral("/other.crt")));
    window_->reloadCertificates();
    QVERIFY(window_->certificateStore()->usesSystemCertificates());
    QVERIFY(QSslConfiguration::defaultConfiguration() == systemDefault_);
}

// The settings dialog's Security tab opens both dialogs above it and its folder button the
// directory chooser; when it closes, the certificate directory is installed again.
void CertificateQuestionTest::openedFromTheSettingsDialog()
{
    openWindow();
    TrustedHostsManager::instance()->add(TrustedHost(QStringLiteral("a.example")));
    const QString directory
        = TestEnvironment::current()->installDirectory() + QStringLiteral("/certificates");
    QVERIFY(QDir().mkpath(directory));
    QVERIFY(QFile::copy(certificates("testca.crt"), directory + QStringLiteral("/testca.crt")));
    QVERIFY(window_->certificateStore()->usesSystemCertificates());

    auto button = [](QWidget* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(QLatin1String(name));
    };
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(window_->settingsDialog() && window_->settingsDialog()->isVisible());
        SettingsDialog* settings = window_->settingsDialog();

        QTimer::singleShot(0, this, [&] {
            TrustedHostsDialog* hosts = window_->trustedHostsDialog();
            QTRY_VERIFY(hosts->isVisible());
            QVERIFY(hosts->graphicsProxyWidget()->zValue()
                    > settings->graphicsProxyWidget()->zValue());
            auto* table = hosts->findChild<QTableView*>(QStringLiteral("tableView"));
            QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("a.example"));
            tap(button(hosts, "landCloseButton"));
        });
        button(settings, "trustedHostsButton")->click();
        QVERIFY(!window_->trustedHostsDialog()->isVisible());

        QTimer::singleShot(0, this, [&] {
            CertificatesDialog* certificates = window_->certificatesDialog();
            QTRY_VERIFY(certificates->isVisible());
            auto* tree = certificates->findChild<QTreeView*>(QStringLiteral("treeView"));
            QCOMPARE(tree->model()->index(0, 1).data().toString(),
                     QStringLiteral("Lumora Test CA"));
            tap(button(certificates, "landCloseButton"));
        });
        button(settings, "certificatesButton")->click();

        QTimer::singleShot(0, this, [&] {
            SelectDirDialog* chooser = nullptr;
            QTRY_VERIFY((chooser = [] {
                for (QWidget* widget : QApplication::allWidgets()) {
                    if (auto* dialog = qobject_cast<SelectDirDialog*>(widget)) {
                        if (dialog->isVisible())
                            return dialog;
                    }
                }
                return static_cast<SelectDirDialog*>(nullptr);
            }()));
            tap(button(chooser, "pushButtonFS"));
            tap(button(chooser, "pushButtonOK"));
        });
        button(settings, "changeButton")->click();
        QCOMPARE(settings->findChild<QLineEdit*>(QStringLiteral("downloadDir"))->text(),
                 QDir::rootPath());
        static_cast<QDialog*>(settings)->reject();
    });
    window_->settingsButtonPushed();
    QVERIFY(!window_->certificateStore()->usesSystemCertificates());
    QCOMPARE(
        QSslConfiguration::defaultConfiguration().caCertificates(),
        QList<QSslCertificate> { CaCertificateStore::readCertificate(certificates("testca.crt")) });
    window_->reloadCertificates();
}

LUMORA_TEST_MAIN(CertificateQuestionTest)
#include "tst_certificatequestion.moc"
