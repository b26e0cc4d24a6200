/*
 * Checks how Orientation turns accelerometer and slide-switch readings into portrait (0) or
 * landscape (1) signals. It feeds its sample slot directly, and also lets it poll fake sensor
 * files under the test environment's sensor root. The decision and sensitivity tables pin down the
 * threshold rule. The later tests check that both file layouts are found, that sampling runs on
 * OrientThread rather than the GUI thread, and that Lumora resizes its scene on a change unless
 * the automaticOrientation setting is off. init resets the environment before each test, so every
 * test starts with an empty sensor root.
 */
#include "lumoratest.h"

#include "app/lumora.h"
#include "app/paths.h"
#include "device/orientation.h"
#include "device/orientthread.h"
#include "platform/sensorsource.h"
#include "sensorfiles.h"

#include <QSettings>

using namespace SensorFiles;

// One reading as the slot receives it: four strings, so a test can also feed text that is not a
// number.
struct Sample {
    QString x, y, z, slide;
};
// QFETCH of a QList<Sample> column needs the list registered as a metatype.
Q_DECLARE_METATYPE(QList<Sample>)

class TestOrientation : public QObject {
    Q_OBJECT

private slots:
    void init();

    void decision_data();
    void decision();
    void sensitivity_data();
    void sensitivity();
    void sources_data();
    void sources();
    void samplesOffTheGuiThread();
    void turnsTheWindow();
    void automaticOrientationOff();
};

// Turns integer axes into the text form the slot takes; the slide state defaults to closed.
static Sample tilt(int x, int y, int z, const char* slide = "closed")
{
    return { QString::number(x), QString::number(y), QString::number(z), QLatin1String(slide) };
}

void TestOrientation::init()
{
    TestEnvironment::current()->reset();
}

void TestOrientation::decision_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<Sample>>("samples");
    QTest::addColumn<QList<int>>("emitted");

    // Portrait has x as the dominant negative axis and landscape has y; both keep z small, so
    // neither counts as lying flat.
    const Sample portrait = tilt(-990, -20, 40);
    const Sample landscape = tilt(-20, -990, 40);

    QTest::newRow("portrait, then landscape")
        << 0 << QList<Sample> { portrait, landscape } << QList<int> { 0, 1 };
    // A landscape sample emits nothing, so a new Orientation starts as landscape and only changes
    // are signalled.
    QTest::newRow("already landscape") << 0 << QList<Sample> { landscape } << QList<int>();
    QTest::newRow("never the same value twice in a row")
        << 0 << QList<Sample> { portrait, portrait, tilt(-900, 10, 0) } << QList<int> { 0 };
    // A z of 900, 851 or -851 is treated as flat whatever x and y say, so a magnitude of 851 is
    // already past the flat limit.
    QTest::newRow("lying flat is ignored")
        << 0 << QList<Sample> { tilt(0, -990, 900), tilt(-990, -20, 851), tilt(-990, -20, -851) }
        << QList<int>();
    QTest::newRow("flat ignores the keyboard too")
        << 0 << QList<Sample> { portrait, tilt(0, -990, 900, "open") } << QList<int> { 0 };
    // At level 0 the threshold is 300. Here |x| - |y| = 400 - 100 = 300, which is not above it, so
    // nothing is decided; in the next row -401 gives 301 and turns to portrait.
    QTest::newRow("difference equal to the threshold")
        << 0 << QList<Sample> { tilt(-400, -100, 0) } << QList<int>();
    QTest::newRow("difference just above the threshold")
        << 0 << QList<Sample> { tilt(-401, -100, 0) } << QList<int> { 0 };
    // A dominant x of +990 does not give portrait.
    QTest::newRow("larger axis positive")
        << 0 << QList<Sample> { tilt(990, -20, 40) } << QList<int>();
    // Level 2 drops the threshold to 0, so a one-unit difference decides either way, while equal
    // magnitudes still decide nothing.
    QTest::newRow("threshold 0: any strict difference")
        << 2 << QList<Sample> { tilt(-101, -100, 0), tilt(-100, -101, 0) } << QList<int> { 0, 1 };
    QTest::newRow("threshold 0: equal magnitudes")
        << 2 << QList<Sample> { tilt(-100, -100, 0) } << QList<int>();
    // "tilt" and the empty strings read as 0, so x = -990 against y = 0 gives portrait, and the
    // empty slide does not force landscape.
    QTest::newRow("text that is no number counts as 0")
        << 0
        << QList<Sample> { { QStringLiteral("-990"), QStringLiteral("tilt"), QString(),
                             QString() } }
        << QList<int> { 0 };
    // Opening the slide forces landscape whatever the tilt, and a repeated open emits nothing new.
    // The sample that closes it decides nothing by itself; the next row shows a later portrait
    // tilt turning it back.
    QTest::newRow("keyboard opened in portrait, then closed")
        << 0
        << QList<Sample> { portrait, tilt(-990, -20, 40, "open"), tilt(-990, -20, 40, "open"),
                           tilt(-990, -20, 40, "closed") }
        << QList<int> { 0, 1 };
    QTest::newRow("after closing, the next tilt decides")
        << 0
        << QList<Sample> { portrait, tilt(-990, -20, 40, "open"), tilt(-990, -20, 40, "closed"),
                           portrait }
        << QList<int> { 0, 1, 0 };
    QTest::newRow("open keyboard holds landscape against tilt")
        << 0 << QList<Sample> { portrait, tilt(-990, -20, 40, "open"), tilt(-990, -20, 40, "open") }
        << QList<int> { 0, 1 };
    // Opening in landscape emits nothing, and the open slide then overrides a portrait tilt.
    QTest::newRow("keyboard opened in landscape holds landscape")
        << 0 << QList<Sample> { tilt(-20, -990, 40, "open"), tilt(-990, -20, 40, "open") }
        << QList<int>();
}

void TestOrientation::decision()
{
    QFETCH(int, level);
    QFETCH(QList<Sample>, samples);
    QFETCH(QList<int>, emitted);

    Orientation orientation; // no sensor files: only the samples below
    // Set before any sample, so every sample in the row is judged under that level's threshold.
    orientation.setSensitivity(level);
    QSignalSpy changed(&orientation, &Orientation::orientationChanged);
    // invokeMethod calls the slot by name on this thread, so each emission is in the spy before
    // the next sample; it returns false if no such invokable exists.
    for (const Sample& sample : samples)
        QVERIFY(QMetaObject::invokeMethod(&orientation, "newSensorsData", Q_ARG(QString, sample.x),
                                          Q_ARG(QString, sample.y), Q_ARG(QString, sample.z),
                                          Q_ARG(QString, sample.slide)));
    QList<int> values;
    for (const QList<QVariant>& arguments : qAsConst(changed))
        values.append(arguments.at(0).toInt());
    QCOMPARE(values, emitted);
}

void TestOrientation::sensitivity_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("threshold");

    // The threshold is 300 - 150 * level, with level clamped to -2..2: 7 gives 0 like level 2, and
    // -9 gives 600 like level -2.
    QTest::newRow("0") << 0 << 300;
    QTest::newRow("1") << 1 << 150;
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("-1: less eager") << -1 << 450;
    QTest::newRow("-2: least eager") << -2 << 600;
    QTest::newRow("above the range") << 7 << 0;
    QTest::newRow("below the range") << -9 << 600;
}

void TestOrientation::sensitivity()
{
    QFETCH(int, level);
    QFETCH(int, threshold);

    Orientation orientation;
    // Before setSensitivity, a new object uses level 0's threshold.
    QCOMPARE(orientation.threshold(), 300);
    orientation.setSensitivity(level);
    QCOMPARE(orientation.threshold(), threshold);
}

void TestOrientation::sources_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("handheld") << QStringLiteral("handheld");
    QTest::newRow("IIO accelerometer") << QStringLiteral("iio");
}

void TestOrientation::sources()
{
    QFETCH(QString, kind);
    const QString root = TestEnvironment::current()->sensorRoot();
    const QString iio = root + QStringLiteral("/sys/bus/iio/devices/iio:device1/");

    // Writes one sample in the source's own units: IIO raw units of 2 milli-g here.
    const auto writeSample = [&](int x, int y, int z) {
        if (kind == QLatin1String("handheld")) {
            writeHandheld(root, x, y, z);
        } else {
            // Integer halving: -990 is written as -495 raw units.
            writeFile(iio + QStringLiteral("in_accel_x_raw"), QByteArray::number(x / 2) + '\n');
            writeFile(iio + QStringLiteral("in_accel_y_raw"), QByteArray::number(y / 2) + '\n');
            writeFile(iio + QStringLiteral("in_accel_z_raw"), QByteArray::number(z / 2) + '\n');
        }
    };
    if (kind == QLatin1String("iio")) {
        // A device of another kind comes first and is passed over.
        writeFile(root + QStringLiteral("/sys/bus/iio/devices/iio:device0/in_anglvel_x_raw"),
                  "1\n");
        // The scale file goes only into the accelerometer's directory.
        writeFile(iio + QStringLiteral("in_accel_scale"), "0.019613300\n");
    }
    // The first sample is landscape, the state a new Orientation starts in. A reading taken right
    // after construction therefore emits nothing, and the spy's first value comes from the
    // portrait sample.
    writeSample(-20, -990, 40);
    // The files are in place before the Orientation is built.
    QVERIFY(SensorSource(root).kind() != SensorSource::Kind::None);

    Orientation orientation(root);
    QSignalSpy changed(&orientation, &Orientation::orientationChanged);
    writeSample(-990, -20, 40);
    // wait() runs the event loop until polling picks up the change, or fails after QSignalSpy's
    // default timeout.
    QVERIFY(changed.wait());
    QCOMPARE(changed.takeFirst().at(0).toInt(), 0);
    writeSample(-20, -990, 40);
    QVERIFY(changed.wait());
    QCOMPARE(changed.takeFirst().at(0).toInt(), 1);
    // Leaving the scope stops and joins the sampling thread.
}

void TestOrientation::samplesOffTheGuiThread()
{
    const QString root = TestEnvironment::current()->sensorRoot();
    // An empty root yields kind None and a failed read.
    QCOMPARE(SensorSource(root).kind(), SensorSource::Kind::None);
    QString x, y;
    QVERIFY(!SensorSource(root).read(&x, &y));

    writeHandheld(root, -990, -20, 40, "open\n");
    OrientThread thread(nullptr, root);
    // Filled on the sampling thread, read here only under the lock or after the thread ended.
    QMutex mutex;
    QThread* sampler = nullptr;
    QStringList values;
    // DirectConnection runs the lambda on the emitting thread, so currentThread() there identifies
    // the sampler; only the first emission is kept.
    connect(
        &thread, &OrientThread::deviceOrientation, this,
        [&](QString x, QString y, QString z, QString s) {
            QMutexLocker lock(&mutex);
            if (!sampler) {
                sampler = QThread::currentThread();
                values = QStringList { x, y, z, s };
            }
        },
        Qt::DirectConnection);
    thread.start();
    // QTRY_VERIFY keeps processing events and re-evaluating the lambda until the first sample
    // arrives or it times out.
    QTRY_VERIFY([&] {
        QMutexLocker lock(&mutex);
        return sampler != nullptr;
    }());
    // quit ends the thread's event loop and wait joins it; after that, sampler and values can be
    // read without the lock.
    thread.quit();
    QVERIFY(thread.wait());
    QVERIFY(sampler != QCoreApplication::instance()->thread());
    // The raw tokens come through unparsed: the newline of the coordinate file stays on z, and the
    // slide file's content is passed as read.
    QCOMPARE(values, (QStringList { "-990", "-20", "40\n", "open\n" }));
}

void TestOrientation::turnsTheWindow()
{
    const QString root = TestEnvironment::current()->sensorRoot();
    // Landscape before the window exists, so the first change the window reports is the turn to
    // portrait.
    writeHandheld(root, -20, -990, 40);
    Lumora window;
    QSignalSpy turned(&window, &Lumora::orientationChanged);

    writeHandheld(root, -990, -20, 40);
    QVERIFY(turned.wait());
    QCOMPARE(turned.takeFirst().at(0).toInt(), 0);
    QVERIFY(window.isPortrait());
    // Portrait gives the scene 480 by 800; landscape below restores 800 by 480.
    QCOMPARE(window.scene()->sceneRect(), QRectF(0, 0, 480, 800));

    // The open slide alone forces landscape; the tilt agrees with it here.
    writeHandheld(root, -20, -990, 40, "open\n");
    QVERIFY(turned.wait());
    QCOMPARE(turned.takeFirst().at(0).toInt(), 1);
    QVERIFY(!window.isPortrait());
    QCOMPARE(window.scene()->sceneRect(), QRectF(0, 0, 800, 480));
}

void TestOrientation::automaticOrientationOff()
{
    const QString root = TestEnvironment::current()->sensorRoot();
    writeHandheld(root, -20, -990, 40);
    {
        // Scoped so that QSettings is destroyed, writing the value to the file, before Lumora
        // reads it.
        QSettings settings(QString::fromLatin1(Paths::settingsFileName), QSettings::IniFormat);
        settings.setValue(QStringLiteral("automaticOrientation"), false);
    }
    Lumora window;
    QSignalSpy turned(&window, &Lumora::orientationChanged);
    QSignalSpy sensed(window.orientation(), &Orientation::orientationChanged);

    writeHandheld(root, -990, -20, 40);
    // The sensor side still reports the portrait turn.
    QVERIFY(sensed.wait());
    // The window nevertheless keeps its landscape scene and an identity view transform, and never
    // emits orientationChanged.
    QVERIFY(!window.isPortrait());
    QCOMPARE(window.scene()->sceneRect(), QRectF(0, 0, 800, 480));
    QVERIFY(window.view()->transform().isIdentity());
    QCOMPARE(turned.size(), 0);
}

LUMORA_TEST_MAIN(TestOrientation)
#include "tst_orientation.moc"
