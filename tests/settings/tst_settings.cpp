/*
 * Tests Settings and the settings.ini it reads and writes. It checks the exact bytes a first start
 * of the Lumora window leaves and the defaults returned when no file exists. It also checks how
 * stored forms such as an integer or float zoom and numeric switches read back, and the exact file
 * every setter produces and reads again. Finally it checks how a long-lived QSettings handle
 * shares the file and its name with fresh Settings objects.
 */
#include "lumoratest.h"
#include "testfiles.h"

#include "app/lumora.h"
#include "settings/settings.h"

#include <QFile>
#include <QSettings>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::current()->reset(); }

    void firstStartWritesTheseBytes();
    void defaultsWhenAbsent();
    void storedForms_data();
    void storedForms();
    void everyKeyRoundTrips();
    void handlesShareTheFile();
};

// The file older versions wrote on a first start, to the byte.
void TestSettings::firstStartWritesTheseBytes()
{
    {
        // The window lives only inside this block, so it is gone before the file's bytes are
        // compared.
        Lumora window;
    }
    QCOMPARE(TestFiles::read(QStringLiteral("settings.ini")),
             QByteArray("[General]\nDefaultZoomingLevel=1\nsavePasswords=false\n"
                        "useMasterPassword=false\n"));
}

void TestSettings::defaultsWhenAbsent()
{
    const Settings settings;
    QCOMPARE(settings.defaultZoomingLevel(), 1.0f);
    QVERIFY(settings.javaScript());
    QVERIFY(settings.webPlugin());
    QVERIFY(settings.cookies());
    QVERIFY(settings.autoLoadImages());
    // The default is derived from the home path, so a home of /home/user gives /home/user/MyDocs.
    QCOMPARE(settings.downloadDirectory(), QDir::homePath() + QStringLiteral("/MyDocs"));
    QVERIFY(settings.animateButtons());
    QVERIFY(settings.automaticOrientation());
    QVERIFY(!settings.saveNewPasswords());
    QVERIFY(!settings.savePasswords());
    QVERIFY(!settings.useMasterPassword());
    QCOMPARE(settings.rotationSensitivity(), 0);
    // Reading writes nothing.
    QVERIFY(!QFile::exists(QStringLiteral("settings.ini")));
}

void TestSettings::storedForms_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("read");

    // The second column is a getter's word and the number QString::number() prints for its result;
    // storedForms() picks the getter by that first word.
    QTest::newRow("zoom as the integer of a first start")
        << QByteArray("DefaultZoomingLevel=1") << "zoom 1";
    // The same float form that everyKeyRoundTrips() expects setDefaultZoomingLevel(1.5f) to write.
    QTest::newRow("zoom as the dialog's float")
        << QByteArray("DefaultZoomingLevel=@Variant(\\0\\0\\0\\x87?\\xc0\\0\\0)") << "zoom 1.5";
    QTest::newRow("switch off") << QByteArray("JavaScript=false") << "javaScript 0";
    // Switches read "false" and "0" alike as off, printed as 0.
    QTest::newRow("switch as a number") << QByteArray("Cookies=0") << "cookies 0";
    QTest::newRow("sensitivity in range") << QByteArray("RotationSensitivity=-1") << "rotation -1";
    // Sensitivity is held to -2..2: 7 reads as 2 and -9 as -2, while an in-range -1 is kept.
    QTest::newRow("sensitivity above the range")
        << QByteArray("RotationSensitivity=7") << "rotation 2";
    QTest::newRow("sensitivity below the range")
        << QByteArray("RotationSensitivity=-9") << "rotation -2";
}

void TestSettings::storedForms()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, read);
    // Each row becomes a one-key [General] section.
    TestFiles::write(QStringLiteral("settings.ini"), "[General]\n" + line + '\n');

    const Settings settings;
    const QString what = read.section(QLatin1Char(' '), 0, 0);
    QString value;
    // Any word not matched here falls through to rotationSensitivity().
    if (what == QLatin1String("zoom"))
        value = QString::number(settings.defaultZoomingLevel());
    else if (what == QLatin1String("javaScript"))
        value = QString::number(settings.javaScript());
    else if (what == QLatin1String("cookies"))
        value = QString::number(settings.cookies());
    else
        value = QString::number(settings.rotationSensitivity());
    // Comparing the whole string puts the getter's word beside the value in a failure message.
    QCOMPARE(what + QLatin1Char(' ') + value, read);
}

// What the settings dialog saves is what every reader gets back, in the file's own forms.
void TestSettings::everyKeyRoundTrips()
{
    {
        // The block ends this object's life before the file is read; the expected bytes list keys
        // in code-unit order, capitals first, with no savePasswords key since it was never set.
        Settings settings;
        settings.setDefaultZoomingLevel(1.5f);
        settings.setJavaScript(false);
        settings.setWebPlugin(false);
        settings.setCookies(false);
        settings.setAutoLoadImages(false);
        settings.setDownloadDirectory(QStringLiteral("/media/card"));
        settings.setAnimateButtons(false);
        settings.setAutomaticOrientation(false);
        settings.setSaveNewPasswords(true);
        settings.setUseMasterPassword(true);
        settings.setRotationSensitivity(-2);
    }
    QCOMPARE(TestFiles::read(QStringLiteral("settings.ini")),
             QByteArray("[General]\nAnimateButtons=false\nAutoLoadImages=false\nCookies=false\n"
                        "DefaultZoomingLevel=@Variant(\\0\\0\\0\\x87?\\xc0\\0\\0)\n"
                        "JavaScript=false\nRotationSensitivity=-2\nWebPlugin=false\n"
                        "automaticOrientation=false\ndownloadDirectory=/media/card\n"
                        "saveNewPasswords=true\nuseMasterPassword=true\n"));

    // A new object must read every value back from those bytes.
    const Settings settings;
    QCOMPARE(settings.defaultZoomingLevel(), 1.5f);
    QVERIFY(!settings.javaScript());
    QVERIFY(!settings.webPlugin());
    QVERIFY(!settings.cookies());
    QVERIFY(!settings.autoLoadImages());
    QCOMPARE(settings.downloadDirectory(), QStringLiteral("/media/card"));
    QVERIFY(!settings.animateButtons());
    QVERIFY(!settings.automaticOrientation());
    QVERIFY(settings.saveNewPasswords());
    QVERIFY(settings.useMasterPassword());
    QCOMPARE(settings.rotationSensitivity(), -2);
}

// A handle on the long-lived object and one that opens the file afresh see each other's writes
// at once, and the file name follows the long-lived object while it lives.
void TestSettings::handlesShareTheFile()
{
    QCOMPARE(Settings::fileName(), QStringLiteral("settings.ini"));
    QObject owner;
    // While this handle lives, fileName() becomes the absolute path of settings.ini in the current
    // directory.
    QSettings* longLived = Settings::openLongLived(&owner);
    QCOMPARE(Settings::fileName(),
             QDir::current().absoluteFilePath(QStringLiteral("settings.ini")));
    QCOMPARE(Lumora::settingsFileName(), Settings::fileName());

    // A write through either handle is visible through the other at once, checked in both
    // directions.
    Settings(longLived).setAnimateButtons(false);
    QVERIFY(!Settings().animateButtons());
    Settings().setAnimateButtons(true);
    QVERIFY(Settings(longLived).animateButtons());

    // Deleting the handle returns fileName() to the relative name.
    delete longLived;
    QCOMPARE(Settings::fileName(), QStringLiteral("settings.ini"));
}

LUMORA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
