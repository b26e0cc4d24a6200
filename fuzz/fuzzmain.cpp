// libFuzzer's two entry points for every target: a quiet offscreen application in a temporary
// HOME and working directory, emptied before each input, and the --write-seeds mode.
#include "fuzzsupport.h"

#include "app/application.h"
#include "platform/devicetag.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Holds home and work for the whole process: it is created once at start-up and deleted at exit.
QTemporaryDir* root = nullptr;
// Notes of what the current input did, printed only when a check fails; the list is made by the
// first startAfresh and cleared by each later one.
QStringList* steps = nullptr;

// Debug, warning and critical messages are dropped, while a fatal message is printed and then
// aborts, which libFuzzer reports as a crash.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Thousands of runs a second: only what ends a run is worth printing.
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        abort();
    }
}

// Removing first and then making the path means a directory that is missing ends up just as empty
// as one that was full.
void emptyDirectory(const QString& path)
{
    QDir dir(path);
    dir.removeRecursively();
    QDir().mkpath(path);
}

// Clears the directory and writes every seed into it, stopping at the first failure; the result is
// the process exit status, 1 on failure and 0 otherwise.
int writeSeeds(const QString& directory)
{
    QDir dir(directory);
    dir.removeRecursively();
    if (!QDir().mkpath(directory)) {
        fprintf(stderr, "cannot create %s\n", qPrintable(directory));
        return 1;
    }
    const QVector<QByteArray> seeds = Fuzz::seeds();
    for (const QByteArray& seed : seeds) {
        // Named by content, as libFuzzer names what it adds to a corpus.
        const QString name
            = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex());
        // Seeds with the same bytes get the same name, so a duplicate overwrites its twin instead
        // of adding a file.
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed) != seed.size()) {
            fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    printf("%d seeds in %s\n", int(seeds.size()), qPrintable(directory));
    return 0;
}

} // namespace

namespace Fuzz {

// Needs root, so it can be used only once LLVMFuzzerInitialize has made it.
QString home()
{
    return root->path() + QStringLiteral("/home");
}

QString work()
{
    return root->path() + QStringLiteral("/work");
}

// Runs before each input and between seeds, so no file or note from an earlier run is left; the
// current directory becomes work.
void startAfresh()
{
    if (!steps)
        steps = new QStringList;
    steps->clear();
    emptyDirectory(home());
    emptyDirectory(work());
    QDir::setCurrent(work());
}

// Made on each call, so callers may use it right after the directories were emptied.
QString dataDirectory()
{
    const QString path = home() + QStringLiteral("/.lumora");
    QDir().mkpath(path);
    return path;
}

QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    // A missing or unreadable file reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    // A failed write goes through fail, so the run aborts with its notes printed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(__FILE__, __LINE__, QStringLiteral("cannot write ") + fileName);
}

// Every file under home and work, hidden and system ones too, as paths relative to root and
// sorted, so two listings compare directly.
QStringList allFiles()
{
    QStringList files;
    for (const QString& base : { home(), work() }) {
        QDirIterator it(base, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root->path()).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

void checkDamagedCopies(const QString& fileName, const QByteArray& original)
{
    const QFileInfo info(fileName);
    const QStringList copies = info.dir().entryList(
        { info.fileName() + QStringLiteral(".damaged*") }, QDir::Files | QDir::Hidden);
    for (const QString& copy : copies) {
        FUZZ_CHECK(readFile(info.dir().filePath(copy)) == original,
                   copy + QStringLiteral(" is not the damaged file byte for byte"));
    }
}

// Uses the same ".damaged*" pattern as checkDamagedCopies and only asks whether any file matches
// it.
bool hasDamagedCopy(const QString& fileName)
{
    const QFileInfo info(fileName);
    return !info.dir()
                .entryList({ info.fileName() + QStringLiteral(".damaged*") },
                           QDir::Files | QDir::Hidden)
                .isEmpty();
}

void note(const QString& step)
{
    // Before the first startAfresh there is no list, and notes are dropped.
    if (steps)
        *steps << step;
}

void fail(const char* file, int line, const QString& what)
{
    if (steps && !steps->isEmpty())
        fprintf(stderr, "\n==== steps:\n%s", qPrintable(steps->join(QLatin1Char('\n'))));
    fprintf(stderr, "\n==== broken promise at %s:%d\n%s\n", file, line, qPrintable(what));
    fflush(stderr);
    // Aborting lets libFuzzer keep the input that broke the check.
    abort();
}

QString Input::utf16(int maxLength)
{
    // The length runs from 0 to maxLength inclusive: for maxLength 6, pick(7) gives 0 to 6. Each
    // unit takes two bytes, high byte first, and the loop stops early at the end of the input.
    const int length = pick(maxLength + 1);
    QString text;
    for (int i = 0; i < length && !atEnd(); ++i) {
        const quint8 high = byte();
        text.append(QChar(ushort(high << 8 | byte())));
    }
    return text;
}

} // namespace Fuzz

// Each input runs in a working directory of its own: paths given relative to where the target
// was started (corpora, artifacts, dictionaries) are made absolute before libFuzzer reads them,
// and crash files land there too unless told otherwise.
void absolutePaths(int* argc, char*** argv)
{
    // Static, because argv is left pointing into these vectors after this function returns.
    static std::vector<QByteArray> args;
    static std::vector<char*> pointers;
    const QDir start = QDir::current();
    bool artifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        QByteArray arg((*argv)[i]);
        const int equals = arg.indexOf('=');
        // Any argument after the program name that does not start with '-' is a corpus path and is
        // made absolute.
        if (i > 0 && !arg.startsWith('-')) {
            arg = QFile::encodeName(start.absoluteFilePath(QFile::decodeName(arg)));
        } else if (equals > 0 && arg.startsWith('-') && !arg.startsWith("--")) {
            const QByteArray flag = arg.left(equals);
            const QString value = QFile::decodeName(arg.mid(equals + 1));
            if (flag == "-artifact_prefix") {
                artifactPrefix = true;
                // A prefix may end in a name part ("crashes/x-"); keep its last slash.
                arg = flag + '=' + QFile::encodeName(start.absoluteFilePath(value));
                // "crashes/" must stay a directory after rewriting and not become the name part
                // "crashes".
                if (value.endsWith(QLatin1Char('/')) && !arg.endsWith('/'))
                    arg += '/';
            } else if (flag == "-exact_artifact_path" || flag == "-dict"
                       || flag == "-merge_control_file" || flag == "-features_dir") {
                arg = flag + '=' + QFile::encodeName(start.absoluteFilePath(value));
            }
        }
        args.push_back(arg);
    }
    // Without this, crash files would go to the current directory, which is work and is emptied
    // before every input.
    if (!artifactPrefix)
        args.push_back("-artifact_prefix=" + QFile::encodeName(start.absolutePath()) + '/');
    for (QByteArray& arg : args)
        pointers.push_back(arg.data());
    // Ends with a null pointer, as argv does.
    pointers.push_back(nullptr);
    *argc = int(args.size());
    *argv = pointers.data();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Read before the directory changes: startAfresh below moves into work, so the path is made
    // absolute against where the target was started.
    static const QLatin1String seedsFlag("--write-seeds=");
    QString seedsDirectory;
    for (int i = 1; i < *argc; ++i) {
        const QString arg = QString::fromLocal8Bit((*argv)[i]);
        if (arg.startsWith(seedsFlag))
            seedsDirectory = QDir::current().absoluteFilePath(arg.mid(seedsFlag.size()));
    }
    absolutePaths(argc, argv);

    // Set before the application is made, so that it starts with these variables in place.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBKIT_PLUGIN_PATH", "/nonexistent");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qInstallMessageHandler(quiet);

    // QTemporaryDir replaces XXXXXX with a unique part.
    root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lumora-fuzz-XXXXXX"));
    if (!root->isValid()) {
        fprintf(stderr, "cannot create a temporary directory\n");
        exit(1);
    }
    // libFuzzer ends with exit(): the directory goes with it.
    atexit([] {
        delete root;
        root = nullptr;
    });
    // HOME points into the temporary root, so every file the program writes lands where
    // startAfresh can empty it.
    qputenv("HOME", Fuzz::home().toLocal8Bit());
    Fuzz::startAfresh();
    // Tokens are bound to a device; this one has a fixed tag, the same in seeds and runs.
    DeviceTag::setOverride(QStringLiteral("3C4D5E"));

    // Static, because QApplication keeps argc and argv, and they must outlive this function.
    static int appArgc = 1;
    static char appName[] = "lumora-fuzz";
    static char* appArgv[] = { appName, nullptr };
    initLumoraResources();
    new QApplication(appArgc, appArgv);

    // In seeds mode the process writes its seeds and exits here, before any fuzzing starts.
    if (!seedsDirectory.isEmpty()) {
        exit(writeSeeds(seedsDirectory));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input starts from empty home and work directories with no notes.
    Fuzz::startAfresh();
    Fuzz::run(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}
