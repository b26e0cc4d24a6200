/*
 * Checks DownloadName's three steps for naming a saved file. It reads a name out of a
 * Content-Disposition header, reduces a header or address name to a plain file name that stays in
 * the download directory, and picks a path that does not clash with files already there. suggested
 * combines the first two, falling back to the address when the header gives no name. uniquePath is
 * tested on a real temporary directory.
 */
#include "downloads/downloadname.h"
#include "lumoratest.h"

#include <QDir>
#include <QFile>

// Names of saved files: taken from the server or the address, never outside the download
// directory, never over an existing file.
class TestDownloadName : public QObject {
    Q_OBJECT
private slots:
    void contentDisposition_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("attachment");
        // Both the quoted and the token form of filename are read, and the disposition type
        // matches regardless of case.
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"report 2.pdf\"")
                                << "report 2.pdf" << true;
        QTest::newRow("token, more parameters")
            << QByteArray("Attachment;filename=plain.zip; size=3") << "plain.zip" << true;
        // Inside quotes, a backslash escapes the next character.
        QTest::newRow("escaped quote")
            << QByteArray("attachment; filename=\"a\\\"b.txt\"") << "a\"b.txt" << true;
        // filename* is percent-decoded in the charset it names, and takes precedence over plain
        // filename even though it comes later.
        QTest::newRow("extended UTF-8 wins over plain")
            << QByteArray("attachment; filename=\"fallback.txt\"; "
                          "filename*=UTF-8''na%C3%AFve%20file.txt")
            << QString::fromUtf8("naïve file.txt") << true;
        QTest::newRow("extended Latin-1")
            << QByteArray("attachment; filename*=iso-8859-1'en'caf%E9.txt")
            << QString::fromUtf8("café.txt") << true;
        // A header that is inline, or absent, is not an attachment and yields no name.
        QTest::newRow("inline without name") << QByteArray("inline") << QString() << false;
        QTest::newRow("empty") << QByteArray() << QString() << false;
    }
    void contentDisposition()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, name);
        QFETCH(bool, attachment);
        QCOMPARE(DownloadName::fromContentDisposition(header), name);
        QCOMPARE(DownloadName::isAttachment(header), attachment);
    }

    // Whatever the server or the address says, the name stays inside the directory.
    void suggestedNamesAreSafe_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // Only the last path part survives, whether the separators are slashes or backslashes.
        QTest::newRow("parent folders")
            << QByteArray("attachment; filename=\"../../x.sh\"") << "http://h/get"
            << "x.sh";
        QTest::newRow("backslashes")
            << QByteArray("attachment; filename=\"..\\\\..\\\\evil.exe\"") << "http://h/get"
            << "evil.exe";
        QTest::newRow("absolute path")
            << QByteArray("attachment; filename=\"/etc/passwd\"") << "http://h/get"
            << "passwd";
        // The leading dot is stripped, so the result is not a hidden file.
        QTest::newRow("hidden file")
            << QByteArray("attachment; filename=\".bashrc\"") << "http://h/get"
            << "bashrc";
        // After decoding, the newline, 0x01 and DEL are removed.
        QTest::newRow("control characters")
            << QByteArray("attachment; filename*=UTF-8''a%0Ab%01c%7F.txt") << "http://h/x"
            << "abc.txt";
        // A name made only of dots, like an address with no file part, falls back to "download".
        QTest::newRow("only dots") << QByteArray("attachment; filename=\"..\"") << "http://h/"
                                   << "download";
        // The query is not part of the name, and the address path is percent-decoded.
        QTest::newRow("from the address") << QByteArray() << "http://h/dir/file.tar.gz?x=1"
                                          << "file.tar.gz";
        QTest::newRow("escaped address") << QByteArray() << "http://h/my%20notes.txt"
                                         << "my notes.txt";
        QTest::newRow("address without a file") << QByteArray() << "http://h/"
                                                << "download";
        // %2F decodes to a slash, which then counts as a separator, leaving b.sh.
        QTest::newRow("encoded slash in the address")
            << QByteArray() << "http://h/a%2F..%2F..%2Fb.sh"
            << "b.sh";
    }
    void suggestedNamesAreSafe()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(DownloadName::suggested(header, QUrl(url)), name);
    }

    void existingFilesAreNeverOverwritten_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("free") << QStringList() << "x.sh"
                              << "x.sh";
        // The counter goes in before the extension, taken from the first dot as a.tar.gz shows; a
        // name without a dot gets it at the end.
        QTest::newRow("taken") << QStringList { "x.sh" } << "x.sh"
                               << "x (1).sh";
        // A "<candidate>.part" file counts as taken too, so x (1).sh is skipped while another
        // download is writing it.
        QTest::newRow("taken and one in progress")
            << QStringList { "x.sh", "x (1).sh.part" } << "x.sh"
            << "x (2).sh";
        QTest::newRow("double extension") << QStringList { "a.tar.gz" } << "a.tar.gz"
                                          << "a (1).tar.gz";
        QTest::newRow("no extension") << QStringList { "README" } << "README"
                                      << "README (1)";
    }
    void existingFilesAreNeverOverwritten()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, chosen);
        // QTemporaryDir removes itself and the files at the end of the scope.
        QTemporaryDir dir;
        for (const QString& file : existing) {
            QFile f(dir.filePath(file));
            // Opening for writing creates an empty file, which is enough to occupy the name.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(DownloadName::uniquePath(dir.path(), name), dir.filePath(chosen));
    }
};

LUMORA_TEST_MAIN(TestDownloadName)
#include "tst_downloadname.moc"
