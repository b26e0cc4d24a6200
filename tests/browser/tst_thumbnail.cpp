/*
 * Tests the tab tiles: how ThumbNailPanel splits tiles into rows across rotation and removal, how
 * it ignores duplicate, null and unknown tiles, the delete mark and fixed frame of a ThumbNail,
 * and ThumbNail::pagePicture's snapshot of the top of a page. Each test builds its items in a
 * local QGraphicsScene or QWebPage and needs no browser window.
 */
#include "browser/thumbnail.h"
#include "browser/thumbnailpanel.h"
#include "lumoratest.h"

#include <QGraphicsLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QWebFrame>
#include <QWebPage>

class TestThumbNail : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void removingAStrangerChangesNothing();
    void deleteMarkOnlyOnActiveTile();
    void pagePictureShowsTheTopOfThePage();
    void pagePictureOfAVeryWidePage();
};

// Builds the panel in the starting mode, adds the tiles, then applies the steps: "r0"/"r1" rotate,
// "-N" removes tile N. Rows are compared as tile numbers.
void TestThumbNail::rows_data()
{
    QTest::addColumn<bool>("twoRows");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");

    // In one-row mode every tile is in the first row; in two-row mode the first row takes the
    // first two tiles and the second the rest, split again in order after a removal, so removing
    // tile 0 of four leaves {1, 2} and {3}.
    QTest::newRow("four in landscape")
        << false << 4 << QStringList() << QList<int> { 0, 1, 2, 3 } << QList<int> {};
    QTest::newRow("four, turned to portrait")
        << false << 4 << QStringList { "r0" } << QList<int> { 0, 1 } << QList<int> { 2, 3 };
    QTest::newRow("four in portrait")
        << true << 4 << QStringList() << QList<int> { 0, 1 } << QList<int> { 2, 3 };
    QTest::newRow("four in portrait, turned to landscape")
        << true << 4 << QStringList { "r1" } << QList<int> { 0, 1, 2, 3 } << QList<int> {};
    QTest::newRow("first of three removed in portrait")
        << true << 3 << QStringList { "-0" } << QList<int> { 1, 2 } << QList<int> {};
    QTest::newRow("last of three removed in portrait")
        << true << 3 << QStringList { "-2" } << QList<int> { 0, 1 } << QList<int> {};
    QTest::newRow("first of four removed in portrait")
        << true << 4 << QStringList { "-0" } << QList<int> { 1, 2 } << QList<int> { 3 };
    // A rotate value other than 0 or 1 leaves two-row mode as it was.
    QTest::newRow("unknown orientation keeps the mode")
        << true << 4 << QStringList { "r7" } << QList<int> { 0, 1 } << QList<int> { 2, 3 };
}

void TestThumbNail::rows()
{
    QFETCH(bool, twoRows);
    QFETCH(int, tiles);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);

    QGraphicsScene scene;
    // Created in two-row mode when twoRows is true; the scene owns the panel once it is added.
    auto* panel = new ThumbNailPanel(nullptr, twoRows);
    scene.addItem(panel);
    QList<ThumbNail*> made;
    for (int i = 0; i < tiles; ++i) {
        made << new ThumbNail;
        panel->addThumbNail(made.last());
    }
    int expectedCount = tiles;
    for (const QString& step : steps) {
        // "r1" rotates with 1 and "-2" removes the tile made third; mid(1) drops the leading
        // letter or sign.
        if (step.startsWith('r')) {
            panel->rotate(step.mid(1).toInt());
        } else {
            ThumbNail* removed = made.at(step.mid(1).toInt());
            panel->removeThumbnail(removed);
            QVERIFY(!removed->isVisible());
            --expectedCount;
        }
    }
    // Maps each tile back to its creation index so rows compare as numbers; a tile not made here
    // would show as -1.
    auto numbers = [&](const QList<ThumbNail*>& row) {
        QList<int> n;
        for (ThumbNail* t : row)
            n << made.indexOf(t);
        return n;
    };
    QCOMPARE(numbers(panel->firstRow()), first);
    QCOMPARE(numbers(panel->secondRow()), second);
    QCOMPARE(panel->count(), expectedCount);

    // Laid out on screen as the rows say: one line of tiles, or a second line below the first.
    panel->layout()->activate();
    const QList<ThumbNail*> row1 = panel->firstRow();
    for (int i = 1; i < row1.size(); ++i) {
        QCOMPARE(row1.at(i)->y(), row1.at(0)->y());
        // Tiles in a row sit side by side, at least a tile's 170 px width apart.
        QVERIFY(row1.at(i)->x() >= row1.at(i - 1)->x() + 170);
    }
    if (!panel->secondRow().isEmpty())
        QVERIFY(panel->secondRow().first()->y() >= row1.first()->y() + 95);
}

void TestThumbNail::removingAStrangerChangesNothing()
{
    QGraphicsScene scene;
    auto* panel = new ThumbNailPanel(nullptr, true);
    scene.addItem(panel);
    ThumbNail a, b, stranger;
    panel->addThumbNail(&a);
    panel->addThumbNail(&b);
    // Adding a tile again is ignored, as are removals of an unknown tile and of nullptr.
    panel->addThumbNail(&a);
    panel->removeThumbnail(&stranger);
    panel->removeThumbnail(nullptr);
    QCOMPARE(panel->count(), 2);
    QCOMPARE(panel->firstRow(), (QList<ThumbNail*> { &a, &b }));
    panel->removeThumbnail(&a);
    // Removing a tile that is already gone leaves the count at one.
    panel->removeThumbnail(&a);
    QCOMPARE(panel->count(), 1);
    QCOMPARE(panel->firstRow(), QList<ThumbNail*> { &b });
}

void TestThumbNail::deleteMarkOnlyOnActiveTile()
{
    QGraphicsScene scene;
    auto* active = new ThumbNail;
    auto* other = new ThumbNail;
    scene.addItem(active);
    scene.addItem(other);
    other->setActive(false);
    // A tile added to the scene reports active unless setActive(false) is called, which is what
    // hides the other tile's mark.
    QVERIFY(active->isActive());
    QVERIFY(active->deleteMark()->isVisible());
    QVERIFY(!other->deleteMark()->isVisible());
    QCOMPARE(active->size(), QSizeF(170, 95));

    // A 150x75 picture plus a 10 px margin on each side gives the unchanged 170x95 frame.
    active->setPixmap(QPixmap(150, 75));
    QCOMPARE(active->size(), QSizeF(170, 95));
    // Exactly two children: the picture and the delete mark.
    QCOMPARE(active->childItems().size(), 2);
    // The picture sits inside the frame, the mark in the corner.
    for (QGraphicsItem* child : active->childItems()) {
        if (child == active->deleteMark())
            QCOMPARE(child->pos(), QPointF(0, 0));
        else
            QCOMPARE(child->pos(), QPointF(10, 10));
    }
}

void TestThumbNail::pagePictureShowsTheTopOfThePage()
{
    QWebPage page;
    // A viewport as tall as the page lays out all 2000 pixels at once, so the blue part is there
    // to leak into the picture.
    page.setViewportSize(QSize(800, 2000));
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.mainFrame()->setHtml(
        QStringLiteral("<body style='margin:0'><div style='height:400px;background:#ff0000'></div>"
                       "<div style='height:1600px;background:#0000ff'></div></body>"));
    // loadFinished may already have been emitted inside setHtml, so the count is checked before
    // waiting.
    QVERIFY(loaded.count() || loaded.wait(5000));

    const QPixmap picture = ThumbNail::pagePicture(page.mainFrame(), 800);
    QCOMPARE(picture.size(), QSize(150, 75));
    // The top 400 of 800 x 400 pixels are red: the blue below never reaches the picture.
    const QImage image = picture.toImage();
    // Pixel row 70 of 75 maps to about row 373 of the 400 source rows, still inside the red band
    // just above the blue.
    const QColor corner = image.pixelColor(75, 70);
    QVERIFY2(corner.red() > 200 && corner.blue() < 50, qPrintable(corner.name()));
}

void TestThumbNail::pagePictureOfAVeryWidePage()
{
    // The view is as wide as its document: a page can make it tens of thousands of pixels wide.
    const int width = 100000;
    QWebPage page;
    page.setViewportSize(QSize(width, 600));
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.mainFrame()->setHtml(QStringLiteral("<body style='margin:0;background:#ff0000'>"
                                             "<div style='width:%1px;height:10px'></div></body>")
                                  .arg(width));
    QVERIFY(loaded.count() || loaded.wait(5000));

    // Even at 100000 pixels wide the picture keeps its 150x75 size.
    const QPixmap picture = ThumbNail::pagePicture(page.mainFrame(), width);
    QCOMPARE(picture.size(), QSize(150, 75));
    // The top middle pixel is red, showing the page's content made it into the picture.
    const QColor top = picture.toImage().pixelColor(75, 0);
    QVERIFY2(top.red() > 200 && top.blue() < 50, qPrintable(top.name()));
}

LUMORA_TEST_MAIN(TestThumbNail)
#include "tst_thumbnail.moc"
