/*
 * Checks RawIniFile against QSettings on the same bytes. Each row is written to a file, and
 * RawIniFile's verdict on it is compared with the row. QSettings then reads the same file, and
 * either each value it builds must match some raw value, or a rewrite after setValue() and sync()
 * must keep every value line of a file the raw reading calls well formed.
 */
#include "lumoratest.h"

#include "settings/rawinifile.h"

#include <QSettings>

// The raw reading must find the very texts QSettings makes values of, or a damaged value could
// slip past it into QSettings.
class TestRawIniFile : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::current()->reset(); }
    void agreesWithQSettings_data();
    void agreesWithQSettings();
    void wellFormedAgreesWithQSettings_data();
    void wellFormedAgreesWithQSettings();
};

void TestRawIniFile::agreesWithQSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    // Expected onlyPlainStrings(); each false row holds a value QSettings reads as something other
    // than one QString.
    QTest::addColumn<bool>("plain");
    // The trailing '=' signs stay in the values, since only a line's first '=' parts key from
    // value.
    QTest::newRow("tokens") << QByteArray("[Authentication]\nhttp%253a%252f%252fa.example\\user="
                                          "TH+1bw==\nhttp%253a%252f%252fa.example\\pass=AB/c\n")
                            << true;
    QTest::newRow("quotes, escapes and blanks")
        << QByteArray("a = \"  x;y=z \"  \nb=\\x41\\102\\tc  \nc=\"q\\\"\" \"r\"\n") << true;
    QTest::newRow("continued line and comments")
        << QByteArray("; note\n[s]\na=one\\\ntwo\nb=x ;tail\n  c  =  \\x20  \n") << true;
    // '@@' escapes a leading '@', so both values are plain strings starting with one '@'.
    QTest::newRow("an escaped @") << QByteArray("a=@@Variant(x)\nb=\"@@\"\n") << true;
    QTest::newRow("a text holding a NUL") << QByteArray("a=@String(x\\0y)\n") << true;
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xef\xbb\xbf[s]\na=gr\xc3\xbc\xc3\x9f\n") << true;
    QTest::newRow("list") << QByteArray("a=x, y\n") << false;
    QTest::newRow("variant") << QByteArray("a=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n") << false;
    // In these rows the '@' shows only after escapes are decoded, blanks trimmed or quotes
    // removed, so the raw reading must do each of these before judging a value.
    QTest::newRow("@ from an octal escape") << QByteArray("a=\\100Rect(1 2 3 4)\n") << false;
    QTest::newRow("@ from a long hex escape") << QByteArray("a=\\x10040Size(1 2)\n") << false;
    QTest::newRow("@ after blanks, quoted") << QByteArray("a=  \"@Point(1 2)\"\n") << false;
    // The quoted value runs past the newline, so "[b]" is no section and the part after the comma
    // is a second list item starting with '@'.
    QTest::newRow("@ inside a quoted newline")
        << QByteArray("a=\"x\n[b]\n\",@Invalid()\n") << false;
}

void TestRawIniFile::agreesWithQSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, plain);
    const QString fileName = QStringLiteral("raw.ini");
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    RawIniFile raw;
    QVERIFY(raw.read(fileName));
    QCOMPARE(raw.onlyPlainStrings(), plain);

    // Every value QSettings builds is one the raw reading found, as text or as a list.
    QSettings settings(fileName, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    QVERIFY(!keys.isEmpty());
    for (const QString& key : keys) {
        const QVariant value = settings.value(key);
        bool found = false;
        // Matching is by content across all raw values; keys play no part.
        for (const RawIniFile::Value& rawValue : raw.values()) {
            // A string matches raw text equal to it, to it behind one '@', or to it inside
            // @String(); any other type matches any raw value that is not a plain string.
            if (value.userType() == QMetaType::QString && !rawValue.isList)
                found = found || rawValue.parts.first() == value.toString()
                    || rawValue.parts.first() == QLatin1Char('@') + value.toString()
                    || rawValue.parts.first()
                        == QStringLiteral("@String(") + value.toString() + QLatin1Char(')');
            else if (value.userType() != QMetaType::QString)
                found = found || !RawIniFile::isPlainString(rawValue);
        }
        QVERIFY2(found, qPrintable(key + QLatin1String(" = ") + value.toString()));
    }
}

void TestRawIniFile::wellFormedAgreesWithQSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("wellFormed");
    QTest::newRow("sections, values, comments")
        << QByteArray("; note\n[a]\nx=1\n\n[b]\ny=2\n") << true;
    QTest::newRow("a line without =") << QByteArray("[a]\nx=1\na note\n") << false;
    QTest::newRow("a section without ]") << QByteArray("[a\nx=1\n") << false;
    QTest::newRow("] on the next line") << QByteArray("[a\n]x=1\n") << false;
    QTest::newRow("an = inside quotes only") << QByteArray("[a]\n\"x=1\"\n") << false;
}

// Lines QSettings drops when it writes a file again: it reports a FormatError for some of them,
// and only at the first reading of a file in a process; the raw reading tells of every file.
void TestRawIniFile::wellFormedAgreesWithQSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, wellFormed);
    // One file per row, since QSettings reports a FormatError only at a file's first reading in
    // the process.
    const QString fileName = QStringLiteral("%1.ini").arg(QTest::currentDataTag());
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    RawIniFile raw;
    QVERIFY(raw.read(fileName));
    QCOMPARE(raw.wellFormed(), wellFormed);
    QSettings settings(fileName, QSettings::IniFormat);
    // An error proves a malformed file, but no error proves nothing.
    if (settings.status() != QSettings::NoError)
        QVERIFY(!wellFormed);
    // The first line is always one QSettings reads; a dropped line goes at the rewrite.
    settings.setValue(QStringLiteral("added"), 1);
    settings.sync();
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rewritten = file.readAll();
    const QList<QByteArray> lines = ini.split('\n');
    bool allKept = true;
    for (const QByteArray& line : lines) {
        // Blank, comment and section lines are skipped; every other line must appear, trimmed,
        // somewhere in the rewritten file.
        if (!line.isEmpty() && !line.startsWith(';') && !line.startsWith('['))
            allKept = allKept && rewritten.contains(line.trimmed());
    }
    if (wellFormed)
        QVERIFY(allKept);
}

LUMORA_TEST_MAIN(TestRawIniFile)
#include "tst_rawinifile.moc"
