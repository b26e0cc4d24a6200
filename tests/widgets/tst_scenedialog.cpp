/*
 * Tests SceneDialog using plain QDialogs with a Close button, run in an 800 by 480 scene that
 * init() recreates for each test. Each test acts on its dialog from inside the modal loop through
 * a one-shot event filter that fires on the Show event. placedInTheScene records the proxy's scene
 * rectangle while the scene turns to portrait and back. dialogOpenedFromADialogTakesTheTaps opens
 * one dialog from another and checks that taps and keys reach the newest one and then return to
 * the first.
 */
#include "lumoratest.h"
#include "scenetap.h"

#include "widgets/scenedialog.h"

#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// Dialogs run inside a scene: where they sit as the scene turns, and who takes the taps and
// keys when one dialog opens another.
class SceneDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placedInTheScene_data();
    void placedInTheScene();
    void dialogOpenedFromADialogTakesTheTaps();

private:
    // A dialog of the given size with one "Close" button that accepts it.
    static std::unique_ptr<QDialog> makeDialog(const QSize& size)
    {
        auto dialog = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog.get());
        layout->addWidget(new QLabel(QStringLiteral("Some words to read"), dialog.get()));
        auto* close = new QPushButton(QStringLiteral("Close"), dialog.get());
        close->setObjectName(QStringLiteral("close"));
        layout->addWidget(close);
        // Accepting through the button lets exec() report Accepted; the whenShown fallback rejects
        // instead.
        connect(close, &QPushButton::clicked, dialog.get(), &QDialog::accept);
        dialog->resize(size);
        return dialog;
    }

    // Runs act on the next dialog shown, from inside its modal loop.
    static void whenShown(QDialog* dialog, std::function<void()> act)
    {
        struct OnShow : QObject {
            std::function<void()> act;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Show) {
                    auto* shown = static_cast<QDialog*>(watched);
                    // Deferred so that act runs inside the modal loop that starts after showing,
                    // not during show(). With the dialog as context, the call is dropped if the
                    // dialog is destroyed first.
                    QTimer::singleShot(0, shown, [shown, act = act] {
                        act();
                        // A dialog left open by act is rejected, so exec() still returns when act
                        // fails early.
                        if (shown->isVisible())
                            shown->reject();
                    });
                    // Removed on the first show, so each further exec of the same dialog needs a
                    // new whenShown. The filter deletes itself later because it is still running
                    // here.
                    watched->removeEventFilter(this);
                    deleteLater();
                }
                // Never consumes the event, so the dialog shows as usual.
                return false;
            }
        };
        auto* filter = new OnShow;
        filter->act = std::move(act);
        dialog->installEventFilter(filter);
    }

    void tap(QWidget* widget) const
    {
        // The widget's centre is mapped to its top-level dialog, then through the proxy into the
        // scene; SceneTap then maps it to the viewport.
        QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
        QVERIFY(proxy);
        SceneTap::tap(
            view_.get(),
            proxy->mapToScene(QPointF(widget->mapTo(widget->window(), widget->rect().center()))));
    }

    std::unique_ptr<QGraphicsScene> scene_;
    std::unique_ptr<QGraphicsView> view_;
};

void SceneDialogTest::init()
{
    scene_ = std::make_unique<QGraphicsScene>(0, 0, 800, 480);
    view_ = std::make_unique<QGraphicsView>(scene_.get());
    view_->setGeometry(0, 0, 800, 480);
    view_->show();
    view_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view_.get()));
}

void SceneDialogTest::cleanup()
{
    // The view is destroyed first, while the scene it shows still exists.
    view_.reset();
    scene_.reset();
}

void SceneDialogTest::placedInTheScene_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QSize>("size");

    QTest::newRow("centred, small") << false << QSize(400, 200);
    // In portrait, 600 exceeds 480 minus 20, so the own-width check below applies to this row only
    // in landscape.
    QTest::newRow("centred, wider than portrait") << false << QSize(600, 200);
    QTest::newRow("filling the scene") << true << QSize(300, 300);
}

void SceneDialogTest::placedInTheScene()
{
    QFETCH(bool, filled);
    QFETCH(QSize, size);

    std::unique_ptr<QDialog> dialog = makeDialog(size);
    // Embedding beforehand with FillScene keeps the proxy after exec returns, which the final
    // check distinguishes.
    if (filled)
        SceneDialog::embed(scene_.get(), dialog.get(), SceneDialog::FillScene, 20);
    QList<QRectF> shown;
    whenShown(dialog.get(), [&] {
        QGraphicsProxyWidget* proxy = dialog->graphicsProxyWidget();
        QVERIFY(proxy);
        // Landscape, then turned to portrait and back while it is open.
        for (const QRectF& rect :
             { QRectF(0, 0, 800, 480), QRectF(0, 0, 480, 800), QRectF(0, 0, 800, 480) }) {
            scene_->setSceneRect(rect);
            shown << proxy->sceneBoundingRect();
        }
        tap(dialog->findChild<QPushButton*>(QStringLiteral("close")));
    });
    // exec blocks here; the act above runs inside it and taps Close.
    QCOMPARE(SceneDialog::exec(scene_.get(), dialog.get()), int(QDialog::Accepted));

    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0), shown.at(2));
    for (int i = 0; i < shown.size(); ++i) {
        const QRectF scene = i == 1 ? QRectF(0, 0, 480, 800) : QRectF(0, 0, 800, 480);
        const QRectF& rect = shown.at(i);
        if (filled) {
            QCOMPARE(rect, scene);
            continue;
        }
        // A dialog that does not fill the scene must keep 10 clear on every side and be centred
        // within a pixel. For example, 400x200 in 800x480 lands near 200,140.
        QVERIFY2(scene.adjusted(10, 10, -10, -10).contains(rect),
                 qPrintable(QStringLiteral("%1 %2 %3x%4")
                                .arg(rect.x())
                                .arg(rect.y())
                                .arg(rect.width())
                                .arg(rect.height())));
        QVERIFY(qAbs(rect.center().x() - scene.center().x()) <= 1);
        QVERIFY(qAbs(rect.center().y() - scene.center().y()) <= 1);
        // Its own size wherever that fits.
        if (size.width() <= scene.width() - 20)
            QCOMPARE(rect.width(), qreal(size.width()));
    }
    // Run for a moment, it leaves the scene with its answer; embedded for good, it stays.
    QCOMPARE(bool(dialog->graphicsProxyWidget()), filled);
}

void SceneDialogTest::dialogOpenedFromADialogTakesTheTaps()
{
    std::unique_ptr<QDialog> outer = makeDialog(QSize(800, 480));
    std::unique_ptr<QDialog> inner = makeDialog(QSize(300, 150));
    // Embedded permanently, so the same outer dialog can be run twice below.
    SceneDialog::embed(scene_.get(), outer.get(), SceneDialog::FillScene, 20);
    auto* open = new QPushButton(QStringLiteral("Open"), outer.get());
    outer->layout()->addWidget(open);
    int innerResult = -1;
    // As the bookmarks dialog asks for a folder name: disabled while the question runs.
    connect(open, &QPushButton::clicked, outer.get(), [&] {
        // The outer dialog stays disabled for as long as the inner exec runs and is enabled again
        // when it returns.
        outer->setEnabled(false);
        innerResult = SceneDialog::exec(scene_.get(), inner.get());
        outer->setEnabled(true);
    });

    bool innerTapped = false;
    whenShown(outer.get(), [&] {
        // Registered before the tap, so the filter is in place when the inner dialog shows.
        whenShown(inner.get(), [&] {
            tap(inner->findChild<QPushButton*>(QStringLiteral("close")));
            innerTapped = !inner->isVisible();
        });
        // The click runs the inner exec to its end within this call, so the lines after it see the
        // inner dialog already closed.
        tap(open);
        // Back in the first dialog: it has the keys again, and its buttons work.
        QTRY_VERIFY(outer->graphicsProxyWidget()->hasFocus());
        // Escape sent to the viewport reaches the outer dialog only through its focused proxy, and
        // it rejects the dialog.
        QTest::keyClick(view_->viewport(), Qt::Key_Escape);
    });
    QCOMPARE(SceneDialog::exec(scene_.get(), outer.get()), int(QDialog::Rejected));
    QVERIFY(innerTapped);
    QCOMPARE(innerResult, int(QDialog::Accepted));

    // Runs the same embedded dialog a second time to check that its buttons still take taps.
    whenShown(outer.get(), [&] { tap(outer->findChild<QPushButton*>(QStringLiteral("close"))); });
    QCOMPARE(SceneDialog::exec(scene_.get(), outer.get()), int(QDialog::Accepted));
}

LUMORA_TEST_MAIN(SceneDialogTest)
#include "tst_scenedialog.moc"
