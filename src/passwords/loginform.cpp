/*
 * Finds login fields with a light HTML scan. scanPage walks the page tag by tag, passing over
 * comments, scripts and styles; it opens a new Form at each form tag and adds named inputs, using
 * readTag for attributes and readReferences for character references. recognise then matches those
 * forms against the field names of a parsed POST body to choose the user-name and password fields
 * and their values.
 */
#include "passwords/loginform.h"

#include <QSet>

namespace {

// Only these five ASCII characters count as space, so a no-break space does not separate
// attributes.
bool isHtmlSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

// Whether the tag name word starts at html[at] and ends there, in any case.
bool tagNameAt(const QString& html, int at, QLatin1String word)
{
    // Page characters are lowered and compared to word, which must be lower case. The name must
    // end at a space, "/", ">" or the page end, so "<format" is not a form tag.
    const int end = at + word.size();
    if (end > html.size())
        return false;
    for (int i = 0; i < word.size(); ++i) {
        if (html.at(at + i).toLower() != QLatin1Char(word.at(i)))
            return false;
    }
    return end == html.size() || isHtmlSpace(html.at(end)) || html.at(end) == QLatin1Char('/')
        || html.at(end) == QLatin1Char('>');
}

// The few character references a name or type can hold; others are kept as written.
QString readReferences(const QString& value)
{
    if (!value.contains(QLatin1Char('&')))
        return value;
    static const struct {
        const char* name;
        char16_t c;
    } named[] = { { "amp;", u'&' }, { "quot;", u'"' }, { "apos;", u'\'' },
                  { "lt;", u'<' },  { "gt;", u'>' },   { "nbsp;", 0xa0 } };
    QString text;
    text.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('&')) {
            text += c;
            continue;
        }
        const QStringRef rest = value.midRef(i + 1);
        bool done = false;
        for (const auto& entity : named) {
            // A named reference needs its semicolon and matches in any case: "&AMP;" gives "&",
            // while "&amp" without ";" is kept as written.
            if (rest.startsWith(QLatin1String(entity.name), Qt::CaseInsensitive)) {
                text += QChar(entity.c);
                // This leaves i on the ";", and the loop's increment steps past it.
                i += int(qstrlen(entity.name));
                done = true;
                break;
            }
        }
        if (!done && rest.startsWith(QLatin1Char('#'))) {
            const int semicolon = rest.indexOf(QLatin1Char(';'));
            // Example: "&#65;" gives rest "#65;", with the semicolon at 3 > 1, so digits "65" give
            // "A". "&#x;" has its semicolon at 2, which is not above 2, so it is kept. A semicolon
            // past position 10 is also refused.
            const bool hex = rest.size() > 1 && rest.at(1).toLower() == QLatin1Char('x');
            if (semicolon > (hex ? 2 : 1) && semicolon <= 10) {
                bool ok = false;
                const uint code
                    = rest.mid(hex ? 2 : 1, semicolon - (hex ? 2 : 1)).toUInt(&ok, hex ? 16 : 10);
                // Zero, surrogate values and anything above U+10FFFF are kept as written.
                if (ok && code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff)) {
                    const char32_t ucs4 = code;
                    text += QString::fromUcs4(&ucs4, 1);
                    // i lands on the ";" and the loop's increment steps past it.
                    i += semicolon + 1;
                    done = true;
                }
            }
        }
        if (!done)
            text += c;
    }
    return text;
}

} // namespace

int LoginForm::readTag(const QString& html, int from, Attributes* attributes)
{
    const int n = html.size();
    int i = from;
    // Each pass reads one attribute. Slashes are skipped as separators, so "<input/name=a>" is
    // read.
    while (i < n) {
        while (i < n && (isHtmlSpace(html.at(i)) || html.at(i) == QLatin1Char('/')))
            ++i;
        if (i >= n)
            break;
        if (html.at(i) == QLatin1Char('>'))
            return i + 1;
        const int nameStart = i;
        // An "=" where a name begins belongs to the name, as HTML reads it.
        ++i;
        while (i < n && !isHtmlSpace(html.at(i)) && html.at(i) != QLatin1Char('/')
               && html.at(i) != QLatin1Char('>') && html.at(i) != QLatin1Char('='))
            ++i;
        const QString name = html.mid(nameStart, i - nameStart).toLower();
        while (i < n && isHtmlSpace(html.at(i)))
            ++i;
        QString value;
        if (i < n && html.at(i) == QLatin1Char('=')) {
            ++i;
            while (i < n && isHtmlSpace(html.at(i)))
                ++i;
            if (i < n && (html.at(i) == QLatin1Char('"') || html.at(i) == QLatin1Char('\''))) {
                // A quoted value runs to the same quote character, across ">" and line breaks.
                // With no closing quote, the whole tag counts as never ending.
                const int close = html.indexOf(html.at(i), i + 1);
                if (close < 0)
                    return -1;
                value = html.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const int valueStart = i;
                // An unquoted value stops only at a space or ">", so "name=a/>" gives the value
                // "a/".
                while (i < n && !isHtmlSpace(html.at(i)) && html.at(i) != QLatin1Char('>'))
                    ++i;
                value = html.mid(valueStart, i - valueStart);
            }
        }
        if (attributes) {
            // The first of two attributes with one name counts.
            bool seen = false;
            // Later duplicates are still read but then dropped; the check scans the attributes
            // collected so far.
            for (const auto& attribute : qAsConst(*attributes))
                seen = seen || attribute.first == name;
            if (!seen)
                attributes->append({ name, readReferences(value) });
        }
    }
    // The page ended before any ">".
    return -1;
}

QVector<LoginForm::Form> LoginForm::scanPage(const QString& html, bool* cut)
{
    QVector<Form> forms;
    int inputs = 0;
    if (cut)
        *cut = false;
    int pos = 0;
    // Each "<" is examined. For a tag that is not recognised, the scan resumes just after the "<",
    // so the tags that follow are still found.
    while ((pos = html.indexOf(QLatin1Char('<'), pos)) >= 0) {
        const int name = pos + 1;
        // A comment that never closes ends the scan; nothing after it is read.
        if (html.midRef(name, 3) == QLatin1String("!--")) {
            const int end = html.indexOf(QLatin1String("-->"), name + 3);
            if (end < 0)
                break;
            pos = end + 3;
            continue;
        }
        bool skipsContent = false;
        QLatin1String closing;
        if (tagNameAt(html, name, QLatin1String("script"))) {
            skipsContent = true;
            closing = QLatin1String("</script");
        } else if (tagNameAt(html, name, QLatin1String("style"))) {
            skipsContent = true;
            closing = QLatin1String("</style");
        }
        if (skipsContent) {
            // The search starts at the tag name and finds the first closing tag in any case. A
            // script or style that never closes ends the scan.
            const int end = html.indexOf(closing, name, Qt::CaseInsensitive);
            if (end < 0)
                break;
            pos = end + closing.size();
            continue;
        }
        if (tagNameAt(html, name, QLatin1String("form"))) {
            forms.append(Form());
            // The form tag's attributes are read past but not kept. The form is already added even
            // if its tag never ends.
            const int end = readTag(html, name + 4, nullptr);
            if (end < 0)
                break;
            pos = end;
            continue;
        }
        if (tagNameAt(html, name, QLatin1String("input"))) {
            Attributes attributes;
            const int end = readTag(html, name + 5, &attributes);
            // An input whose tag never ends is no input.
            if (end < 0)
                break;
            pos = end;
            // Inputs before any form are read past and left out.
            if (forms.isEmpty())
                continue;
            Input input;
            for (const auto& attribute : qAsConst(attributes)) {
                if (attribute.first == QLatin1String("name"))
                    input.name = attribute.second.toLower();
                else if (attribute.first == QLatin1String("type"))
                    input.type = attribute.second.trimmed().toLower();
            }
            // Unnamed inputs are not counted toward maximumInputs.
            if (input.name.isEmpty())
                continue;
            // Example: the 4097th named input sets *cut and stops the scan, so it and everything
            // after it are left out.
            if (++inputs > maximumInputs) {
                if (cut)
                    *cut = true;
                break;
            }
            forms.last().append(input);
            continue;
        }
        pos = name;
    }
    return forms;
}

bool LoginForm::isUserNameType(const QString& type)
{
    return type.isEmpty() || type == QLatin1String("text") || type == QLatin1String("email")
        || type == QLatin1String("tel");
}

LoginForm::Login LoginForm::recognise(const QVector<Form>& forms,
                                      const QVector<FormBody::Field>& body)
{
    // Body names are lowered to match the lower-case input names, and duplicate names collapse
    // into one.
    QSet<QString> sent;
    for (const FormBody::Field& field : body)
        sent.insert(field.name.toLower());

    const Form* chosen = nullptr;
    for (const Form& form : forms) {
        for (const Input& input : form) {
            if (input.type == QLatin1String("password") && sent.contains(input.name)) {
                chosen = &form;
                break;
            }
        }
        if (chosen)
            break;
    }
    // The first form is the fallback even when none of its inputs were sent; the checks below then
    // give an invalid Login.
    if (!chosen && !forms.isEmpty())
        chosen = &forms.first();
    if (!chosen)
        return Login();

    Login login;
    QSet<QString> others;
    for (const Input& input : *chosen) {
        // Until both fields are known, a later input of the same kind replaces the earlier one.
        // With two text inputs before the password, the second text input becomes the user-name
        // field.
        if (!login.userField.isEmpty() && !login.passwordField.isEmpty())
            break;
        if (!sent.contains(input.name))
            continue;
        if (input.type == QLatin1String("password"))
            login.passwordField = input.name;
        else if (isUserNameType(input.type))
            login.userField = input.name;
        else
            others.insert(input.name);
    }
    // If both fields shared one name, a single value would have to serve as both, so that case is
    // refused.
    if (login.userField.isEmpty() || login.passwordField.isEmpty()
        || login.userField == login.passwordField)
        return Login();

    for (const FormBody::Field& field : body) {
        const QString name = field.name.toLower();
        if (others.contains(name) || field.value.isEmpty())
            continue;
        // The first non-empty value sent under each field name wins.
        if (name == login.userField && login.user.isEmpty())
            login.user = field.value;
        else if (name == login.passwordField && login.password.isEmpty())
            login.password = field.value;
    }
    return login;
}
