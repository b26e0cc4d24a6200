/*
 * Tests the button bar by placing it in a real scene and view and driving it with taps sent
 * through the view, so presses and releases take the normal mouse path to the buttons. BarFixture
 * builds the scene at the given size, sizes the bar to that scene, adds six buttons (only the
 * first has a dimmed image) and shows the view. Each animation test first calls setAnimated, which
 * writes the AnimateButtons key to settings.ini, and only then builds the fixture, so show and
 * hide run with that setting in place.
 */
#include "app/buttonbar.h"
#include "app/uibutton.h"
#include "lumoratest.h"
#include "scenetap.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QSettings>
#include <QSignalSpy>
#include <QTimeLine>

// A bar with the six navigation buttons in a scene of the given size, shown in a view.
struct BarFixture {
    QGraphicsScene scene;
    QGraphicsView view { &scene };
    // Owned by the scene once it is added below, and deleted with the scene.
    ButtonBar* bar = new ButtonBar;
    UIButton* back = nullptr;

    BarFixture(int width, int height)
    {
        scene.setSceneRect(0, 0, width, height);
        view.setGeometry(0, 0, width, height);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        // In both data rows the bar is the bottom fifth of the scene: 480 / 5 = 96 high at y 384
        // in landscape, and 800 / 5 = 160 high at y 640 in portrait.
        bar->setGeometryToScene(&scene);
        const QString png = QStringLiteral(":/buttons/data/png/%1.png");
        // Only this button gets a dimmed image, which the disabled-button test compares against.
        back = new UIButton(png.arg("back"), png.arg("back_dimmed"), QString());
        bar->addButton(back);
        for (const char* name : { "forward", "home", "rss", "addbookmark", "bookmarks" })
            bar->addButton(new UIButton(png.arg(name), QString(), QString()));
        scene.addItem(bar);
        view.show();
    }
};

// Uses a relative path, so the file is written in the working directory of the test.
static void setAnimated(bool animated)
{
    QSettings settings(QStringLiteral("settings.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("AnimateButtons"), animated);
}

class TestButtonBar : public QObject {
    Q_OBJECT
private slots:
    void buttonSlots_data();
    void buttonSlots();
    void disabledButtonShowsDimmedAndStillClicks();
    void pressGrowsAndReleaseRestores();
    void buttonRefusingInputSwallowsTheTap();
    void showAndHide_data();
    void showAndHide();
    void tapOnButtonHidesBar_data();
    void tapOnButtonHidesBar();
    void showTurnsRoundAHideUnderWay();
};

void TestButtonBar::buttonSlots_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRectF>("geometry");
    QTest::newRow("landscape") << 800 << 480 << QRectF(0, 384, 800, 96);
    QTest::newRow("portrait") << 480 << 800 << QRectF(0, 640, 480, 160);
}

void TestButtonBar::buttonSlots()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRectF, geometry);

    BarFixture f(width, height);
    QCOMPARE(f.bar->geometry(), geometry);
    const QList<UIButton*> buttons = f.bar->buttons();
    QCOMPARE(buttons.size(), 6);
    // Each button owns one sixth of the width. At 800 px a slot is about 133.33 px, so button 0
    // should be centred near 66.67 and button 1 near 200.
    const qreal slot = width / 6.0;
    for (int i = 0; i < buttons.size(); ++i) {
        const QRectF r = buttons.at(i)->geometry();
        QVERIFY(!r.isEmpty());
        // Centred in its slot, give or take the truncation of x.
        QVERIFY2(qAbs(r.center().x() - (slot / 2 + i * slot)) < 1.0,
                 qPrintable(QString::number(i)));
        // The x of a button is a whole number, which is why its centre may sit up to one pixel
        // from the slot centre.
        QCOMPARE(r.x(), qreal(int(r.x())));
        // Vertically, buttons are centred in the bar: at y 48 for the 96 px landscape bar.
        QCOMPARE(r.center().y(), geometry.height() / 2);
    }
}

void TestButtonBar::disabledButtonShowsDimmedAndStillClicks()
{
    // Without animation, animatedShow finishes at once and the buttons take input right away.
    setAnimated(false);
    BarFixture f(800, 480);
    f.bar->animatedShow();
    const QImage dimmed = QPixmap(":/buttons/data/png/back_dimmed.png").toImage();
    const QImage normal = QPixmap(":/buttons/data/png/back.png").toImage();

    f.back->setEnabled(false);
    QCOMPARE(f.back->pixmap().toImage(), dimmed);
    QSignalSpy down(f.back, &UIButton::mouseDown);
    QSignalSpy clicked(f.back, &UIButton::clicked);
    const QPointF centre = SceneTap::centreOf(f.back);
    SceneTap::press(&f.view, centre);
    // A disabled button does not grow on press and emits no mouseDown, yet its release still
    // counts as a click.
    QVERIFY(f.back->transform().isIdentity());
    QCOMPARE(down.count(), 0);
    SceneTap::release(&f.view, centre);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(f.back->pixmap().toImage(), dimmed);

    f.back->setEnabled(true);
    // Enabling the button again brings back its normal image.
    QCOMPARE(f.back->pixmap().toImage(), normal);
}

// A press on a page item under the buttons.
class PageStandIn : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    // Counts the presses that get past the buttons to the item underneath.
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

void TestButtonBar::buttonRefusingInputSwallowsTheTap()
{
    setAnimated(false);
    BarFixture f(800, 480);
    auto* page = new PageStandIn(0, 0, 800, 480);
    // Placed below the bar, so it only receives a press when no button accepts it.
    page->setZValue(-1);
    f.scene.addItem(page);
    f.bar->animatedShow();
    QSignalSpy clicked(f.back, &UIButton::clicked);
    const QPointF centre = SceneTap::centreOf(f.back);

    // Growing in: the tap reaches neither the button nor the page under it, even when the
    // button takes input again before the finger lifts.
    f.back->setAcceptInput(false);
    SceneTap::press(&f.view, centre);
    f.back->setAcceptInput(true);
    SceneTap::release(&f.view, centre);
    QCOMPARE(page->presses, 0);
    QCOMPARE(clicked.count(), 0);

    // Once the button takes input from the start of the press, the tap clicks it, and the page
    // still gets nothing.
    SceneTap::press(&f.view, centre);
    SceneTap::release(&f.view, centre);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(page->presses, 0);
}

void TestButtonBar::pressGrowsAndReleaseRestores()
{
    setAnimated(false);
    BarFixture f(800, 480);
    f.bar->animatedShow();
    const QRectF before = f.back->sceneBoundingRect();
    SceneTap::press(&f.view, before.center());
    const QRectF pressed = f.back->sceneBoundingRect();
    // A pressed button is scaled by 1.3 about its own centre, so the centre moves by at most one
    // pixel.
    QCOMPARE(pressed.width(), before.width() * 1.3);
    QVERIFY(qAbs(pressed.center().x() - before.center().x()) <= 1);
    QVERIFY(qAbs(pressed.center().y() - before.center().y()) <= 1);
    SceneTap::release(&f.view, before.center());
    // Back to its size; a single re-placed button keeps a fractional x.
    const QRectF after = f.back->sceneBoundingRect();
    QCOMPARE(after.size(), before.size());
    QVERIFY(qAbs(after.x() - before.x()) < 1);
    QCOMPARE(after.y(), before.y());
}

void TestButtonBar::showAndHide_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("immediate") << false;
    QTest::newRow("animated") << true;
}

void TestButtonBar::showAndHide()
{
    QFETCH(bool, animated);
    setAnimated(animated);
    BarFixture f(800, 480);
    // The bar stays hidden until the first show.
    QVERIFY(!f.bar->isVisible());
    QSignalSpy done(f.bar, &ButtonBar::animationDone);
    QSignalSpy hideDone(f.bar, &ButtonBar::hideDone);

    // While growing in, the buttons are smaller than their images and take no taps.
    qreal smallestScale = 1;
    // Checked on every animation frame: the scale is below one and the button refuses input while
    // it grows.
    connect(f.bar->timeLine(), &QTimeLine::frameChanged, this, [&] {
        smallestScale = qMin(smallestScale, f.back->transform().m11());
        QVERIFY(!f.back->acceptsInput());
    });
    f.bar->animatedShow();
    // Also sampled after the call, because an unanimated show produces no frames and leaves the
    // scale at 1.
    smallestScale = qMin(smallestScale, f.back->transform().m11());
    if (animated)
        QVERIFY(done.wait(2000));
    QCOMPARE(done.count(), 1);
    // The scale drops below one only when the show is animated.
    QCOMPARE(smallestScale < 1, animated);
    QVERIFY(f.bar->isVisible());
    QVERIFY(f.bar->isShown());
    for (UIButton* b : f.bar->buttons()) {
        QVERIFY(b->acceptsInput());
        QVERIFY(b->transform().isIdentity());
    }

    f.bar->animatedHide();
    // A second hide while the first is still running, or already finished, must not produce a
    // second hideDone.
    f.bar->animatedHide();
    if (animated)
        QVERIFY(hideDone.wait(2000));
    // Lets queued events run, so that any late second emission would be counted.
    QTest::qWait(0);
    QCOMPARE(hideDone.count(), 1);
    // One animationDone comes from the show and one from the hide.
    QCOMPARE(done.count(), 2);
    QVERIFY(!f.bar->isVisible());
    QVERIFY(!f.bar->buttons().first()->acceptsInput());
    QCOMPARE(f.bar->timeLine()->state(), QTimeLine::NotRunning);
}

void TestButtonBar::tapOnButtonHidesBar_data()
{
    // Reuses the immediate and animated rows of showAndHide.
    showAndHide_data();
}

void TestButtonBar::tapOnButtonHidesBar()
{
    QFETCH(bool, animated);
    setAnimated(animated);
    BarFixture f(800, 480);
    // The show button comes back when the bar has gone.
    UIButton showButton(QStringLiteral(":/buttons/data/png/showbutton.png"), {}, {});
    showButton.hide();
    // The show button reappears only when hideDone is delivered.
    connect(f.bar, &ButtonBar::hideDone, &showButton, &UIButton::visibilityOn);
    QSignalSpy hideDone(f.bar, &ButtonBar::hideDone);
    f.bar->animatedShow();
    QTRY_VERIFY(f.bar->buttons().last()->acceptsInput());

    // A tap on the third button. With animation, the bar is still on screen right after the tap
    // and disappears only once hideDone is emitted.
    SceneTap::tap(&f.view, f.bar->buttons().at(2));
    if (animated) {
        QVERIFY(f.bar->isVisible());
        QVERIFY(hideDone.wait(2000));
    }
    QCOMPARE(hideDone.count(), 1);
    QVERIFY(!f.bar->isVisible());
    QVERIFY(showButton.isVisible());
}

void TestButtonBar::showTurnsRoundAHideUnderWay()
{
    setAnimated(true);
    BarFixture f(800, 480);
    QSignalSpy done(f.bar, &ButtonBar::animationDone);
    QSignalSpy hideDone(f.bar, &ButtonBar::hideDone);
    f.bar->animatedShow();
    QVERIFY(done.wait(2000));
    f.bar->animatedHide();
    // Halfway through the hide.
    f.bar->timeLine()->setCurrentTime(100);
    // Confirms that the buttons are shrinking at that moment.
    QVERIFY(f.back->transform().m11() < 1);
    // Showing during a hide turns the animation around: a second animationDone comes, no hideDone
    // is emitted, and the buttons end at full size, taking input.
    f.bar->animatedShow();
    QVERIFY(done.wait(2000));
    QCOMPARE(done.count(), 2);
    QCOMPARE(hideDone.count(), 0);
    QVERIFY(f.bar->isVisible());
    QVERIFY(f.back->acceptsInput());
    QVERIFY(f.back->transform().isIdentity());
}

LUMORA_TEST_MAIN(TestButtonBar)
#include "tst_buttonbar.moc"
