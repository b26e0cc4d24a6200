/*
 * These tests drive the scrolling of three item views with synthetic mouse drags and check when a
 * release starts a fling, where the fling lands and how it bounces at either end. Each case builds
 * a Fixture: a 100-row model shown in the chosen view, with the view's scroller reading its time
 * from the fixture's own counter. drag() advances that counter, so each press-to-release span is
 * exact. runFling() then steps the animation by calling the scroller's timeoutCallback directly,
 * so no real timer is involved. Each data function repeats every case for the three view kinds
 * through addViewKinds.
 */
#include "lumoratest.h"

#include "widgets/bookmarkssweeptree.h"
#include "widgets/rssfeedsweeptree.h"
#include "widgets/scroller.h"
#include "widgets/tableview.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>

#include <memory>

// The three sweeping views share one scroller; every case runs on each of them.
class SweepTest : public QObject {
    Q_OBJECT

private slots:
    // Cases on both sides of the duration limit (799 vs 800 ms) and the distance limit (14 vs 15
    // px), in both directions.
    void flingThreshold_data();
    void flingThreshold();
    // Cases give the viewport height, the drag ends and the scroll value the fling is expected to
    // aim for.
    void flingTarget_data();
    void flingTarget();
    // One bottom case at viewport height 200 and one top case at 210, each for all three view
    // kinds.
    void bounce_data();
    void bounce();
    // Runs only on the bookmarks tree.
    void pressStopsFling();

private:
    // Owns the view and the model for one test row; the scroller pointer comes from the view, and
    // makeFixture installs a clock that reads now.
    struct Fixture {
        std::unique_ptr<QAbstractItemView> view;
        Scroller* scroller = nullptr;
        QStandardItemModel model;
        // Fake milliseconds returned by the scroller's clock; only drag() advances it, so every
        // move inside a drag is reported at the press time.
        qint64 now = 0;

        QScrollBar* bar() const { return view->verticalScrollBar(); }
        QWidget* viewport() const { return view->viewport(); }
        // The gap the user sees: positive above the content, negative below it.
        int gap() const { return viewport()->y(); }
        // Press and move carry LeftButton in the buttons state and release carries NoButton, as a
        // real mouse would; the event is delivered synchronously to the viewport.
        void send(QEvent::Type type, int y)
        {
            QMouseEvent event(type, QPointF(20, y), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport(), &event);
        }
        // A finger drag from fromY to toY lasting the given milliseconds.
        void drag(int fromY, int toY, int duration)
        {
            send(QEvent::MouseButtonPress, fromY);
            // Five evenly spaced moves with integer steps, e.g. 300 to 200 gives 280, 260, 240,
            // 220, 200; the last move lands exactly on toY, so the release adds no distance.
            const int steps = 5;
            for (int i = 1; i <= steps; ++i)
                send(QEvent::MouseMove, fromY + (toY - fromY) * i / steps);
            // Time advances only just before the release, so the scroller sees the whole distance
            // covered in exactly duration milliseconds.
            now += duration;
            send(QEvent::MouseButtonRelease, toY);
        }
        // Runs the fling frame by frame, recording the gap shown at the bottom and the top.
        void runFling(QList<int>* bottomGaps = nullptr, QList<int>* topGaps = nullptr)
        {
            // The 1000-frame cap makes a fling that never settles fail the check below instead of
            // hanging the test; gaps are sampled after each frame.
            for (int frame = 0; frame < 1000 && scroller->isAnimating(); ++frame) {
                QMetaObject::invokeMethod(scroller, "timeoutCallback");
                if (bottomGaps && gap() < 0)
                    bottomGaps->append(-gap());
                if (topGaps && gap() > 0)
                    topGaps->append(gap());
            }
            // A failing QVERIFY returns only from this helper; the test framework still records
            // the failure for the calling test.
            QVERIFY(!scroller->isAnimating());
        }
    };

    // Row names look like "table: slow drag"; makeFixture picks the view from the prefix of this
    // name, so the kind column carries the whole row name.
    static void addViewKinds(const char* name, const std::function<void(const QByteArray&)>& row)
    {
        for (const char* kind : { "bookmarks tree", "feed tree", "table" })
            row(QByteArray(kind) + ": " + name);
    }

    // 100 rows of 40 pixels in a view whose viewport is viewHeight pixels high.
    static std::unique_ptr<Fixture> makeFixture(const QString& kind, int viewHeight)
    {
        auto f = std::make_unique<Fixture>();
        // 100 rows of 40 px give 4000 px of content; bounce() checks the scroll maximum against
        // this.
        for (int i = 0; i < 100; ++i) {
            auto* item = new QStandardItem(QStringLiteral("row %1").arg(i));
            item->setSizeHint(QSize(150, 40));
            f->model.appendRow(item);
        }
        // The table sizes its rows through the vertical header, fixed at 40 px; both headers are
        // hidden so the viewport covers the whole view.
        if (kind.startsWith(QLatin1String("table"))) {
            auto* table = new TableView;
            table->verticalHeader()->setMinimumSectionSize(1);
            table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            table->verticalHeader()->setDefaultSectionSize(40);
            table->verticalHeader()->hide();
            table->horizontalHeader()->hide();
            f->scroller = table->scroller();
            f->view.reset(table);
        } else {
            QTreeView* tree;
            if (kind.startsWith(QLatin1String("bookmarks"))) {
                auto* t = new BookmarksSweepTree;
                f->scroller = t->scroller();
                tree = t;
            } else {
                auto* t = new RssFeedSweepTree;
                f->scroller = t->scroller();
                tree = t;
            }
            // With the header hidden and uniform row heights, each tree row takes the item's 40 px
            // size hint.
            tree->setHeaderHidden(true);
            tree->setUniformRowHeights(true);
            f->view.reset(tree);
        }
        // No frame, so the viewport is as tall as the view; flingTarget checks this.
        f->view->setFrameShape(QFrame::NoFrame);
        f->view->setModel(&f->model);
        f->view->resize(200, viewHeight);
        f->view->show();
        // Returns null when the window is never exposed; every caller checks the result with
        // QVERIFY.
        if (!QTest::qWaitForWindowExposed(f->view.get()))
            return nullptr;
        Fixture* raw = f.get();
        // The lambda holds a raw pointer to the fixture, which owns the view.
        f->scroller->setClock([raw] { return raw->now; });
        return f;
    }
};

void SweepTest::flingThreshold_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("animates");

    const struct {
        const char* name;
        int distance;
        int duration;
        bool animates;
    } cases[] = {
        { "quick swipe up", 100, 200, true },        { "quick swipe down", -100, 200, true },
        { "just quick enough", 100, 799, true },     { "800 ms is too slow", 100, 800, false },
        { "slow drag", 100, 1500, false },           { "14 px up is a drag", 14, 100, false },
        { "14 px down is a drag", -14, 100, false }, { "15 px up flings", 15, 100, true },
        { "15 px down flings", -15, 100, true },
    };
    // Each case becomes three rows, one per view kind.
    for (const auto& c : cases)
        addViewKinds(c.name, [&](const QByteArray& name) {
            QTest::newRow(name.constData())
                << QString::fromLatin1(name) << c.distance << c.duration << c.animates;
        });
}

// A positive distance moves the finger up and the content down.
void SweepTest::flingThreshold()
{
    QFETCH(QString, kind);
    QFETCH(int, distance);
    QFETCH(int, duration);
    QFETCH(bool, animates);

    auto f = makeFixture(kind, 200);
    QVERIFY(f);
    // Starting at 1000 leaves room to move both ways, e.g. distance 100: finger 300 to 200, value
    // 1100; distance -15: value 985.
    f->bar()->setValue(1000);
    f->drag(300, 300 - distance, duration);

    // The content follows the finger one to one either way.
    QCOMPARE(f->bar()->value(), 1000 + distance);
    QCOMPARE(f->scroller->isAnimating(), animates);
}

void SweepTest::flingTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<int>("fromY");
    QTest::addColumn<int>("toY");
    QTest::addColumn<int>("landing");

    const struct {
        const char* name;
        int viewHeight, fromY, toY, landing;
    } cases[] = {
        // 500 + 150 = 650, snapped to 640, +8, nudged until (200 + t) % 40 is 12.
        { "swipe up, nudged", 200, 150, 50, 652 },
        // 650 snapped to 640 and +8 already leaves the bottom edge 18 px into a row.
        { "swipe up, in place", 210, 150, 50, 648 },
        // 300 - 150 = 150, snapped to 120, -6, nudged up until (200 + t) % 40 is 28.
        { "swipe down", 200, 50, 150, 108 },
    };
    for (const auto& c : cases)
        addViewKinds(c.name, [&](const QByteArray& name) {
            QTest::newRow(name.constData())
                << QString::fromLatin1(name) << c.viewHeight << c.fromY << c.toY << c.landing;
        });
}

// Checks both the target chosen at release and the value reached once the fling has run out.
void SweepTest::flingTarget()
{
    QFETCH(QString, kind);
    QFETCH(int, viewHeight);
    QFETCH(int, fromY);
    QFETCH(int, toY);
    QFETCH(int, landing);

    auto f = makeFixture(kind, viewHeight);
    QVERIFY(f);
    QCOMPARE(f->viewport()->height(), viewHeight);
    f->bar()->setValue(400);
    f->drag(fromY, toY, 150);

    // The content followed the finger, e.g. 400 + (150 - 50) = 500.
    const int released = 400 + (fromY - toY);
    QCOMPARE(f->bar()->value(), released);
    QVERIFY(f->scroller->isAnimating());
    const int target = f->scroller->target();
    QCOMPARE(target, landing);
    // How far the viewport's bottom edge cuts into a row, e.g. (200 + 652) % 40 = 12; it must lie
    // between 12 and 28 px.
    const int intoRow = (viewHeight + target) % 40;
    QVERIFY2(intoRow >= 12 && intoRow <= 28, qPrintable(QString::number(intoRow)));

    // After the fling the value must sit exactly on the target with no gap left showing.
    f->runFling();
    QCOMPARE(f->bar()->value(), landing);
    QCOMPARE(f->gap(), 0);
}

void SweepTest::bounce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<bool>("atBottom");

    addViewKinds("bottom", [](const QByteArray& name) {
        QTest::newRow(name.constData()) << QString::fromLatin1(name) << 200 << true;
    });
    addViewKinds("top", [](const QByteArray& name) {
        QTest::newRow(name.constData()) << QString::fromLatin1(name) << 210 << false;
    });
}

void SweepTest::bounce()
{
    QFETCH(QString, kind);
    QFETCH(int, viewHeight);
    QFETCH(bool, atBottom);

    auto f = makeFixture(kind, viewHeight);
    QVERIFY(f);
    const int maximum = f->bar()->maximum();
    // 100 rows of 40 px less the viewport, e.g. 4000 - 200 = 3800.
    QCOMPARE(maximum, 4000 - viewHeight);
    const int end = atBottom ? maximum : 0;
    f->bar()->setValue(end);
    // Swipe on past the end: up at the bottom, down at the top.
    if (atBottom)
        f->drag(150, 50, 150);
    else
        f->drag(50, 150, 150);
    // The value is clamped at the end it started from, yet the release still starts an animation.
    QCOMPARE(f->bar()->value(), end);
    QVERIFY(f->scroller->isAnimating());

    QList<int> bottomGaps, topGaps;
    f->runFling(&bottomGaps, &topGaps);
    const QList<int>& gaps = atBottom ? bottomGaps : topGaps;
    // Only the end that was swiped against may show a gap.
    QVERIFY((atBottom ? topGaps : bottomGaps).isEmpty());
    // The gap must rise for more than two frames, each frame larger than the one before, and peak
    // at 30 px at the bottom or 15 px at the top.
    QVERIFY(gaps.size() > 2);
    for (int i = 1; i < gaps.size(); ++i)
        QVERIFY2(gaps[i] > gaps[i - 1], "the gap only grows until it snaps back");
    QCOMPARE(gaps.last(), atBottom ? 30 : 15);

    // Snapped back: no gap, the content resting at the end it started from.
    QCOMPARE(f->gap(), 0);
    // The bounce leaves the scroll range unchanged.
    QCOMPARE(f->bar()->maximum(), maximum);
    QCOMPARE(f->bar()->value(), end);
}

void SweepTest::pressStopsFling()
{
    auto f = makeFixture(QStringLiteral("bookmarks tree"), 200);
    QVERIFY(f);
    f->bar()->setValue(400);
    f->drag(150, 50, 100);
    QVERIFY(f->scroller->isAnimating());
    // Steps one frame so the content is moving when the press arrives.
    QMetaObject::invokeMethod(f->scroller, "timeoutCallback");
    const int caught = f->bar()->value();
    // The press lands during the fling; the test expects it to stop the animation without moving
    // the content.
    f->send(QEvent::MouseButtonPress, 100);
    QVERIFY(!f->scroller->isAnimating());
    QCOMPARE(f->bar()->value(), caught);
    // A release at the pressed point with no time passed must not move the content either.
    f->send(QEvent::MouseButtonRelease, 100);
    QCOMPARE(f->bar()->value(), caught);
}

LUMORA_TEST_MAIN(SweepTest)
#include "tst_sweep.moc"
