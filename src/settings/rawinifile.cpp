/*
 * Scans INI bytes the way QSettings reads them and collects each value's unescaped text without
 * turning it into any type. parse() strips a UTF-8 byte order mark and walks the logical lines
 * with readLine(). It records malformed section headers and stray lines in wellFormed_, and passes
 * the text after each unquoted "=" to unescapedValue(). isPlainString() judges a single collected
 * value, and onlyPlainStrings() requires that every value passes.
 */
#include "settings/rawinifile.h"

#include <QFile>
#include <QTextCodec>

// The reading below follows QSettings' own INI reader step by step (lines, quotes, escapes,
// lists), so that it finds exactly the texts QSettings would turn into values.
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isSpecial(char c)
{
    // These are the only bytes readLine() stops at; its inner loop skips every other byte.
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// One logical line from dataPos: its start, length and the position of its first "=" outside
// quotes (-1 if none). False at the end of the data.
bool readLine(const QByteArray& data, int& dataPos, int& lineStart, int& lineLen, int& equalsPos)
{
    const int dataLen = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    // Leading whitespace, blank lines included, is skipped before the line starts.
    lineStart = dataPos;
    while (lineStart < dataLen && isSpace(data.at(lineStart)))
        ++lineStart;

    int i = lineStart;
    while (i < dataLen) {
        char ch = data.at(i);
        while (!isSpecial(ch)) {
            if (++i == dataLen)
                goto done;
            ch = data.at(i);
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // A backslash takes the next byte with it, so an escaped quote or line break does not
            // end the line. A CR LF or LF CR pair after it is taken whole.
            if (i < dataLen) {
                const char escaped = data.at(i++);
                if (i < dataLen) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            // A ";" at the start of a line makes the line a comment: its rest and the whitespace
            // after it are skipped. Elsewhere, an unquoted ";" ends the line, so "a=1;x" gives the
            // line "a=1".
            if (i == lineStart + 1) {
                while (i < dataLen && (ch = data.at(i)) != '\n' && ch != '\r')
                    ++i;
                while (i < dataLen && isSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    dataPos = i;
    lineLen = i - lineStart;
    // Only an empty remainder returns false, which ends the caller's loop.
    return lineLen > 0;
}

// Removes trailing spaces and tabs, but never below limit, the length at which the last escape or
// quoted part ended. For example, "ab\t " with limit 2 becomes "ab".
void chopTrailingSpaces(QString& text, int limit)
{
    int n = text.size() - 1;
    while (n >= limit && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
        text.truncate(n--);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value text between from and to, unescaped; a list when it holds unquoted commas.
RawIniFile::Value unescapedValue(const QByteArray& str, int from, int to, QTextCodec* codec)
{
    static const char escapeCodes[][2]
        = { { 'a', '\a' }, { 'b', '\b' },  { 'f', '\f' }, { 'n', '\n' },
            { 'r', '\r' }, { 't', '\t' },  { 'v', '\v' }, { '"', '"' },
            { '?', '?' },  { '\'', '\'' }, { '\\', '\\' } };
    RawIniFile::Value value;
    QString current;
    bool inQuotedString = false;
    bool currentIsQuoted = false;
    // A value that ends inside an escape keeps its trailing blanks.
    bool endedInEscape = false;
    int i = from;

    const auto skipSpaces = [&] {
        while (i < to && (str.at(i) == ' ' || str.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    // chopLimit marks how much of current is protected from trailing-blank trimming.
    int chopLimit = current.size();
    while (i < to) {
        const char c = str.at(i);
        if (c == '\\') {
            ++i;
            if (i >= to) {
                endedInEscape = true;
                break;
            }
            const char ch = str.at(i++);
            bool known = false;
            for (const auto& code : escapeCodes) {
                if (ch == code[0]) {
                    current += QLatin1Char(code[1]);
                    known = true;
                    break;
                }
            }
            if (known) {
                chopLimit = current.size();
                continue;
            }
            const bool hex = ch == 'x';
            if (hex || (ch >= '0' && ch <= '7')) {
                if (hex && (i >= to || hexValue(str.at(i)) < 0)) {
                    // "\x" without digits stands for nothing.
                    if (i >= to) {
                        endedInEscape = true;
                        break;
                    }
                    chopLimit = current.size();
                    continue;
                }
                // An octal code starts from the digit already read and a hex code starts from
                // zero. Digits are taken until a non-digit, and only the low 16 bits become the
                // character; for example, \101 gives 65.
                quint32 code = hex ? 0 : quint32(ch - '0');
                while (i < to) {
                    const int digit = hex
                        ? hexValue(str.at(i))
                        : (str.at(i) >= '0' && str.at(i) <= '7' ? str.at(i) - '0' : -1);
                    if (digit < 0)
                        break;
                    code = (code << (hex ? 4 : 3)) + quint32(digit);
                    ++i;
                }
                current += QChar(ushort(code & 0xffff));
                chopLimit = current.size();
                continue;
            }
            // An escaped line break, with a CR LF or LF CR partner, continues the value on the
            // next line and adds nothing to it.
            if (ch == '\n' || ch == '\r') {
                if (i < to) {
                    const char next = str.at(i);
                    if ((next == '\n' || next == '\r') && next != ch)
                        ++i;
                }
            }
            // Any other escaped character is dropped.
            chopLimit = current.size();
            continue;
        }
        if (c == '"') {
            ++i;
            currentIsQuoted = true;
            // Quote characters are dropped from the text. After a closing quote, the spaces that
            // follow are skipped and the quoted text is protected from trimming.
            inQuotedString = !inQuotedString;
            if (!inQuotedString) {
                skipSpaces();
                chopLimit = current.size();
            }
            continue;
        }
        if (c == ',' && !inQuotedString) {
            // An unquoted element loses its trailing blanks before it is stored; for example, "a ,
            // b" gives the parts "a" and "b".
            if (!currentIsQuoted)
                chopTrailingSpaces(current, chopLimit);
            value.isList = true;
            value.parts.append(current);
            current.clear();
            currentIsQuoted = false;
            ++i;
            skipSpaces();
            chopLimit = current.size();
            continue;
        }
        // Plain text up to the next backslash, quote or comma is decoded in one piece, as UTF-8
        // when the file had the byte order mark and as Latin-1 otherwise.
        int j = i + 1;
        while (j < to && str.at(j) != '\\' && str.at(j) != '"' && str.at(j) != ',')
            ++j;
        if (codec)
            current += codec->toUnicode(str.constData() + i, j - i);
        else
            current += QString::fromLatin1(str.constData() + i, j - i);
        i = j;
    }
    if (!endedInEscape && !currentIsQuoted)
        chopTrailingSpaces(current, chopLimit);
    // The last part is always appended, so a value without unquoted commas gives exactly one part
    // and isList stays false.
    value.parts.append(current);
    return value;
}

} // namespace

bool RawIniFile::read(const QString& fileName)
{
    values_.clear();
    wellFormed_ = true;
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(file.readAll());
    return true;
}

void RawIniFile::parse(const QByteArray& bytes)
{
    values_.clear();
    QByteArray data = bytes;
    QTextCodec* codec = nullptr;
    // QSettings reads a file that starts with a UTF-8 byte order mark as UTF-8.
    if (data.startsWith("\xef\xbb\xbf")) {
        codec = QTextCodec::codecForName("UTF-8");
        data.remove(0, 3);
    }
    int dataPos = 0;
    int lineStart = 0;
    int lineLen = 0;
    int equalsPos = -1;
    wellFormed_ = true;
    while (readLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        // A section header counts as well formed only when its "]" lies within this line.
        if (data.at(lineStart) == '[') {
            const int close = data.indexOf(']', lineStart);
            wellFormed_ = wellFormed_ && close >= 0 && close < lineStart + lineLen;
            continue;
        }
        if (equalsPos == -1) {
            // A line without an unquoted "=" is accepted only as a comment.
            wellFormed_ = wellFormed_ && data.at(lineStart) == ';';
            continue;
        }
        // The key is not kept; only the value text after the "=" is collected.
        values_.append(unescapedValue(data, equalsPos + 1, lineStart + lineLen, codec));
    }
}

bool RawIniFile::isPlainString(const Value& value)
{
    // A list, or anything other than exactly one part, is not a plain string.
    if (value.isList || value.parts.size() != 1)
        return false;
    const QString& text = value.parts.first();
    // "@String(...)" is how QSettings writes a text holding a NUL character: still a text.
    return !text.startsWith(QLatin1Char('@')) || text.startsWith(QLatin1String("@@"))
        || (text.startsWith(QLatin1String("@String(")) && text.endsWith(QLatin1Char(')')));
}

bool RawIniFile::onlyPlainStrings() const
{
    for (const Value& value : values_) {
        if (!isPlainString(value))
            return false;
    }
    return true;
}
