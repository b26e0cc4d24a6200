/*
 * Tests a zoom slider that reports the handle position through sliderMovingValue while it is
 * dragged, and emits zoomValueChanged once, only on release. It also checks that values set by the
 * program are clamped and that visibility changes are announced. The drag test finds the handle
 * through the widget's own style, so that the synthetic press lands on it. The release tests emit
 * the inherited QSlider signals directly and never show the widget.
 */
#include "browser/zoomslider.h"
#include "lumoratest.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>

class TestZoomSlider : public QObject {
    Q_OBJECT
private slots:
    void dragPreviewsThenReleaseSets();
    void releaseWithoutDrag_data();
    void releaseWithoutDrag();
    void setZoomValueClamps_data();
    void setZoomValueClamps();
    void visibilityToggleSignals();
};

// Fills the style option the way QSlider does for itself, so the handle rectangle matches the one
// the style draws. upsideDown is true for a non-inverted vertical slider, which puts the maximum
// at the top.
static QPoint handleCentre(ZoomSlider& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.upsideDown = slider.orientation() == Qt::Vertical;
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
        .center();
}

void TestZoomSlider::dragPreviewsThenReleaseSets()
{
    ZoomSlider slider;
    slider.setFixedSize(60, 300);
    slider.setZoomValue(100);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy moving(&slider, &ZoomSlider::sliderMovingValue);
    QSignalSpy changed(&slider, &ZoomSlider::zoomValueChanged);

    const QPoint start = handleCentre(slider);
    QTest::mousePress(&slider, Qt::LeftButton, {}, start);
    // Drag upwards until the value passes 180, like a finger would.
    QPoint at = start;
    // Each step moves 2 pixels up and is delivered at once with sendEvent. The check on y stops
    // the loop at the widget's edge, so a slider that never reaches 180 fails the check below
    // instead of looping forever.
    while (slider.sliderPosition() < 180 && at.y() > 0) {
        at.ry() -= 2;
        QMouseEvent move(QEvent::MouseMove, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
    }
    QVERIFY(!moving.isEmpty());
    // While the handle moves, only the preview signal may fire; the committed value must wait for
    // the release.
    QCOMPARE(changed.count(), 0);
    const int dragged = moving.last().at(0).toInt();
    QVERIFY(dragged >= 180);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
    // The release commits exactly once, with the last previewed value, and the slider keeps that
    // value.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), dragged);
    QCOMPARE(slider.value(), dragged);
}

void TestZoomSlider::releaseWithoutDrag_data()
{
    QTest::addColumn<int>("shown");
    QTest::newRow("never dragged") << 100;
    // After a tab switch, a tap on the handle must not bring back another page's zoom.
    QTest::newRow("moved by the program after a drag") << 70;
}

void TestZoomSlider::releaseWithoutDrag()
{
    QFETCH(int, shown);
    ZoomSlider slider;
    // Makes the slider believe a drag reached 180, then overrides that with a value set by the
    // program; the release must report the value now shown, not 180.
    emit slider.sliderMoved(180);
    slider.setZoomValue(shown);
    // Created after setZoomValue, so only an emission caused by the release is counted.
    QSignalSpy changed(&slider, &ZoomSlider::zoomValueChanged);
    emit slider.sliderReleased();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), shown);
    QCOMPARE(slider.value(), shown);
}

void TestZoomSlider::setZoomValueClamps_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    // The rows show the clamp bounds: 10 becomes 50, 400 becomes 250, and 130 passes through
    // unchanged.
    QTest::newRow("below") << 10 << 50;
    QTest::newRow("inside") << 130 << 130;
    QTest::newRow("above") << 400 << 250;
}

void TestZoomSlider::setZoomValueClamps()
{
    QFETCH(int, value);
    QFETCH(int, shown);
    ZoomSlider slider;
    slider.setZoomValue(value);
    QCOMPARE(slider.value(), shown);
}

void TestZoomSlider::visibilityToggleSignals()
{
    ZoomSlider slider;
    QSignalSpy spy(&slider, &ZoomSlider::visibilityChanged);
    slider.setSliderVisible(true);
    QVERIFY(slider.isVisible());
    slider.setSliderVisible(false);
    QVERIFY(!slider.isVisible());
    // One emission for each call, carrying true and then false, in call order.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

LUMORA_TEST_MAIN(TestZoomSlider)
#include "tst_zoomslider.moc"
