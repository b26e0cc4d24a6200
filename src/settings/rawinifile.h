#ifndef RAWINIFILE_H
#define RAWINIFILE_H

#include <QString>
#include <QStringList>
#include <QVector>

// The values of an INI file as QSettings reads them, found without building any of them.
// QSettings turns a value such as "@Variant(...)" into whatever type its bytes name, and some
// of those types allocate what the bytes ask for: a user file must not choose that, so a store
// looks at the raw values here before it lets QSettings read the file.
class RawIniFile {
public:
    struct Value {
        QStringList parts; // the text, or each element of a comma-separated list
        bool isList = false;
    };

    // Reads the file's bytes; a missing file reads as empty. False when it exists but cannot
    // be read.
    bool read(const QString& fileName);
    void parse(const QByteArray& data);

    const QVector<Value>& values() const { return values_; }

    // Whether QSettings would give every value as a plain QString: no lists and no "@" forms
    // ("@@" stands for a text that begins with "@", "@String(...)" for one holding a NUL).
    bool onlyPlainStrings() const;
    // Whether QSettings reads every line: none is a section header without its "]" or a line
    // without "=" that is not a comment. It drops such lines when it writes the file again.
    bool wellFormed() const { return wellFormed_; }
    static bool isPlainString(const Value& value);

private:
    QVector<Value> values_;
    bool wellFormed_ = true;
};

#endif
