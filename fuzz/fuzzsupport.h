#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// What a fuzz target is made of. Each fuzz/fuzz_<name>.cpp defines the two functions below and
// nothing else of libFuzzer's; fuzzmain.cpp runs them. Every input starts with an empty HOME and
// working directory of the process's own (fuzzHome(), fuzzWork()), as a first start would.
//
// Run one as: fuzz_<name> [libFuzzer flags] CORPUS...; "fuzz_<name> --write-seeds=DIR" writes
// its seeds to DIR (scripts/fuzz keeps them in fuzz/corpus/<name>/).
namespace Fuzz {

// Small inputs made by the program itself (a file it wrote, a token it made): where the
// mutations start from.
QVector<QByteArray> seeds();
// One input. Sanitizer reports end the run; so does a broken promise (FUZZ_CHECK).
void run(const QByteArray& data);

QString home();
QString work();
// Empties home() and work() and makes work() the working directory, as before each input.
void startAfresh();
// The per-user data directory under home(), created.
QString dataDirectory();

QByteArray readFile(const QString& fileName);
void writeFile(const QString& fileName, const QByteArray& bytes);
// Every file under home() and work(), relative to its root, sorted.
QStringList allFiles();

// A damaged file is set aside byte for byte: every copy "<fileName>.damaged*" holds original.
void checkDamagedCopies(const QString& fileName, const QByteArray& original);
// Whether a copy of fileName was set aside.
bool hasDamagedCopy(const QString& fileName);

// Steps of the current input, printed when a promise is broken.
void note(const QString& step);
[[noreturn]] void fail(const char* file, int line, const QString& what);

// Reads an input as a stream of small choices; past the end every choice is 0.
class Input {
public:
    explicit Input(const QByteArray& data) : data_(data) { }
    bool atEnd() const { return pos_ >= data_.size(); }
    quint8 byte() { return atEnd() ? 0 : quint8(data_.at(pos_++)); }
    // A number in [0, n).
    int pick(int n) { return n <= 0 ? 0 : byte() % n; }
    // One of the words, so that names and addresses collide as often as they differ.
    QString oneOf(const QStringList& words) { return words.value(pick(words.size())); }
    // Up to maxLength UTF-16 code units taken as they come, lone surrogates included.
    QString utf16(int maxLength);

private:
    QByteArray data_;
    int pos_ = 0;
};

} // namespace Fuzz

#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition))                                                                          \
            Fuzz::fail(__FILE__, __LINE__, QStringLiteral(#condition ": ") + (what));              \
    } while (false)

#endif
