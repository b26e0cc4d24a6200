/*
 * Tests UpperBar in a shown 800 x 480 scene. The cases cover the stop button's progress images,
 * which of go, reload and stop shows in each state, an empty address reading as help, stopSelected
 * from the stop button and from typing, when the thumbnail panel may show, and showing and hiding
 * the bar with its focus and signals. Every test builds a fresh UpperFixture.
 */
#include "addressbar/addressbar.h"
#include "addressbar/upperbar.h"
#include "app/uibutton.h"
#include "browser/thumbnail.h"
#include "browser/thumbnailpanel.h"
#include "lumoratest.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>

// An upper bar in an 800 x 480 scene, shown in a view.
struct UpperFixture {
    // Members are built in this order and destroyed in reverse, so the view goes before its scene.
    // The scene deletes its items when destroyed, and that frees the bar.
    QGraphicsScene scene { 0, 0, 800, 480 };
    QGraphicsView view { &scene };
    UpperBar* bar = new UpperBar({}, nullptr, &scene);

    UpperFixture()
    {
        scene.addItem(bar);
        view.resize(800, 480);
        view.show();
        view.activateWindow();
        // Focus checks need an active window, so the fixture waits for one.
        QVERIFY(QTest::qWaitForWindowActive(&view));
    }
};

class TestUpperBar : public QObject {
    Q_OBJECT
private slots:
    void progressImages_data();
    void progressImages();
    void buttonStates();
    void emptyLineMeansHelp();
    void stopButtonStopsAndHides();
    void typingStops();
    void thumbnailPanelNeedsTwoTabs();
    void showAndHide();
};

// The rows show these bands: below 20 alternate_stop, 20 to 39 progress_1, 40 to 59 progress_2, 60
// to 79 progress_3, and 80 or more progress_4. Only a change of image is recorded, so repeated
// reports in one band add nothing. A second load without -1 sets no image at all, and a jump from
// 10 to 90 goes straight to progress_4.
void TestUpperBar::progressImages_data()
{
    // Reports of a load (-1 ends a load) and the images set on the stop button, in order.
    QTest::addColumn<QList<int>>("reports");
    QTest::addColumn<QStringList>("images");

    QTest::newRow("one load") << QList<int> { 5, 10, 30, 30, 50, 70, 90, 100 }
                              << QStringList { "alternate_stop", "progress_1", "progress_2",
                                               "progress_3", "progress_4" };
    QTest::newRow("second load without an end")
        << QList<int> { 5, 30, 50, 70, 90, 5, 30, 50, 70, 90 }
        << QStringList { "alternate_stop", "progress_1", "progress_2", "progress_3", "progress_4" };
    QTest::newRow("second load after an end")
        << QList<int> { 10, 90, -1, 10, 90 }
        << QStringList { "alternate_stop", "progress_4", "alternate_stop", "progress_4" };
    QTest::newRow("band edges") << QList<int> { 19, 20, 39, 40, 59, 60, 79, 80 }
                                << QStringList { "alternate_stop", "progress_1", "progress_2",
                                                 "progress_3", "progress_4" };
    QTest::newRow("exactly 20") << QList<int> { 20 } << QStringList { "progress_1" };
    QTest::newRow("exactly 40") << QList<int> { 40 } << QStringList { "progress_2" };
    QTest::newRow("exactly 80") << QList<int> { 80 } << QStringList { "progress_4" };
}

void TestUpperBar::progressImages()
{
    QFETCH(QList<int>, reports);
    QFETCH(QStringList, images);

    UpperFixture f;
    // Each row starts with no load running.
    f.bar->loadProgress(-1);
    QStringList set;
    // Records the image's base name: a/b/progress_1.png gives progress_1 (last path part, then
    // what precedes the first dot).
    connect(f.bar->stopButton(), &UIButton::pixmapChanged, this,
            [&] { set << f.bar->stopImage().section('/', -1).section('.', 0, 0); });
    for (int progress : reports)
        f.bar->loadProgress(progress);
    QCOMPARE(set, images);
    // Ends the load before the fixture is torn down.
    f.bar->loadProgress(-1);
}

void TestUpperBar::buttonStates()
{
    UpperFixture f;
    auto shown = [&] {
        QStringList names;
        if (f.bar->goButton()->isVisible())
            names << "go";
        if (f.bar->reloadButton()->isVisible())
            names << "reload";
        if (f.bar->stopButton()->isVisible())
            names << "stop";
        return names;
    };
    f.bar->showAddressBar();
    QCOMPARE(shown(), QStringList { "go" });
    // States 2 and 3 show stop, 1 shows reload and 0 shows go; exactly one of the three is visible
    // each time.
    f.bar->setButtonState(2);
    QCOMPARE(shown(), QStringList { "stop" });
    f.bar->setButtonState(3);
    QCOMPARE(shown(), QStringList { "stop" });
    f.bar->setButtonState(1);
    QCOMPARE(shown(), QStringList { "reload" });
    f.bar->setButtonState(0);
    QCOMPARE(shown(), QStringList { "go" });
    QVERIFY(f.bar->newTabButton()->isVisible());

    // Already showing go: the new-tab button is left as it is.
    f.bar->hideThumbnailPanel();
    f.bar->showGoButton();
    QVERIFY(!f.bar->newTabButton()->isVisible());
    f.bar->showStopButton();
    QVERIFY(f.bar->newTabButton()->isVisible());
}

void TestUpperBar::emptyLineMeansHelp()
{
    UpperFixture f;
    // about:blank empties the address line while the bar's text reads help. A real address is
    // shown as the text and selected in full.
    f.bar->ChangesInURL(QUrl(QStringLiteral("about:blank")));
    QCOMPARE(f.bar->addressBar()->text(), QString());
    QCOMPARE(f.bar->text(), QStringLiteral("help"));
    f.bar->ChangesInURL(QUrl(QStringLiteral("http://example.com/a")));
    QCOMPARE(f.bar->text(), QStringLiteral("http://example.com/a"));
    QCOMPARE(f.bar->addressBar()->selectedText(), QStringLiteral("http://example.com/a"));
}

void TestUpperBar::stopButtonStopsAndHides()
{
    UpperFixture f;
    f.bar->showAddressBar();
    f.bar->showStopButton();
    QSignalSpy stop(f.bar, &UpperBar::stopSelected);
    QSignalSpy hidden(f.bar, &UpperBar::hideDone);
    // One click emits each signal once and leaves the bar hidden.
    f.bar->stopButton()->click();
    QCOMPARE(stop.count(), 1);
    QCOMPARE(hidden.count(), 1);
    QVERIFY(!f.bar->isVisible());
    QVERIFY(f.bar->addressBarHidden());
}

void TestUpperBar::typingStops()
{
    UpperFixture f;
    f.bar->showAddressBar();
    QSignalSpy stop(f.bar, &UpperBar::stopSelected);
    QSignalSpy text(f.bar, &UpperBar::textChanged);
    // A page setting the address is no reason to stop; a key is.
    f.bar->ChangesInURL(QUrl(QStringLiteral("http://example.com/")));
    QCOMPARE(stop.count(), 0);
    QCOMPARE(text.count(), 1);
    // A key typed into the address line emits both signals.
    QTest::keyClick(f.bar->addressBar(), Qt::Key_X);
    QCOMPARE(stop.count(), 1);
    QCOMPARE(text.count(), 2);
}

void TestUpperBar::thumbnailPanelNeedsTwoTabs()
{
    UpperFixture f;
    ThumbNail one, two;
    f.bar->thumbNailPanel()->addThumbNail(&one);
    f.bar->showAddressBar();
    QVERIFY(!f.bar->thumbNailPanel()->isVisible());
    // With a single thumbnail the panel stays hidden and the new-tab button stays visible. A
    // second thumbnail lets it show.
    f.bar->showThumbNailPanel();
    QVERIFY(!f.bar->thumbNailPanel()->isVisible());
    QVERIFY(f.bar->newTabButton()->isVisible());

    f.bar->thumbNailPanel()->addThumbNail(&two);
    f.bar->showThumbNailPanel();
    QVERIFY(f.bar->thumbNailPanel()->isVisible());
    // Hiding the panel hides the new-tab button with it.
    f.bar->hideThumbnailPanel();
    QVERIFY(!f.bar->thumbNailPanel()->isVisible());
    QVERIFY(!f.bar->newTabButton()->isVisible());
    // Without the new-tab button showing the bar leaves the panel alone.
    f.bar->showAddressBar();
    QVERIFY(!f.bar->thumbNailPanel()->isVisible());
    f.bar->showThumbNailPanel();
    f.bar->showAddressBar();
    QVERIFY(f.bar->thumbNailPanel()->isVisible());
}

void TestUpperBar::showAndHide()
{
    UpperFixture f;
    QVERIFY(!f.bar->isVisible());
    QVERIFY(f.bar->addressBarHidden());
    // Before being shown, the bar sits at the scene's top-left and spans its full 800-pixel width.
    QCOMPARE(f.bar->geometry().topLeft(), QPointF(0, 0));
    QCOMPARE(f.bar->geometry().width(), 800.0);
    f.bar->showAddressBar();
    QVERIFY(f.bar->isVisible());
    QVERIFY(!f.bar->addressBarHidden());
    // Showing gives focus to the address proxy in the scene and to the line edit inside it.
    QCOMPARE(f.scene.focusItem(), f.bar->addressProxy());
    QVERIFY(f.bar->addressBar()->hasFocus());
    QVERIFY(f.bar->addressProxy()->isVisible());
    QSignalSpy hidden(f.bar, &UpperBar::hideDone);
    // Hiding emits hideDone once and also disables the bar.
    f.bar->hideAddressBar();
    QCOMPARE(hidden.count(), 1);
    QVERIFY(f.bar->addressBarHidden());
    QVERIFY(!f.bar->isEnabled());
}

LUMORA_TEST_MAIN(TestUpperBar)
#include "tst_upperbar.moc"
