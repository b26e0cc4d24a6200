/*
 * Unit tests of the parsing behind login capture. LoginForm::scanPage turns a page's HTML into
 * forms of inputs, and FormBody::parse turns a submitted body into decoded name and value pairs.
 * LoginForm::recognise matches the two into a user field, a password field and their values.
 * recognise_data covers markup a tolerant reader must accept and bodies that give no login.
 * bodyDecoding checks decoding alone, and the last three tests check bounds and how truncated
 * input ends the scan.
 */
#include "lumoratest.h"

#include "passwords/formbody.h"
#include "passwords/loginform.h"

// Recognising a login from a page's HTML and a submitted body, without knowing the site.
class TestLoginForm : public QObject {
    Q_OBJECT
private slots:
    void recognise_data();
    void recognise();
    void bodyDecoding_data();
    void bodyDecoding();
    void cutBodyLeavesOutItsLastField();
    void inputsAreBounded();
    void unterminatedTagsEndTheScan();
};

void TestLoginForm::recognise_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArray>("body");
    // "userField passwordField user password", or empty when no login is recognised.
    QTest::addColumn<QString>("expected");

    // The common login form, reused by rows where the page is not the point.
    const QString login = QStringLiteral("<form method=post action=/s>"
                                         "<input name=\"user\" type=\"text\">"
                                         "<input name=\"pass\" type=\"password\"></form>");
    QTest::newRow("quoted") << login << QByteArray("user=alice&pass=secret")
                            << "user pass alice secret";
    // The page writes Name=User and the body User=alice, yet the expected userField comes out as
    // "user".
    QTest::newRow("unquoted and bare attributes, any case")
        << "<FORM action=/s><INPUT Name=User TYPE=text required>"
           "<input type=password name=pass autofocus></FORM>"
        << QByteArray("User=alice&pass=secret") << "user pass alice secret";
    QTest::newRow("self-closed tags")
        << "<form><input name='user' type='text'/><input name='pass' type='password' /></form>"
        << QByteArray("user=alice&pass=secret") << "user pass alice secret";
    // In these two rows the search form, having no password input, is passed over for the login
    // form after it.
    QTest::newRow("search form first")
        << "<form action=/search><input name=q type=search></form>" + login
        << QByteArray("user=alice&pass=secret") << "user pass alice secret";
    QTest::newRow("search form with a text field first")
        << "<form action=/search><input name=q></form>" + login
        << QByteArray("user=alice&pass=secret") << "user pass alice secret";
    // login has no type and counts as text, and mail is email; of the two, mail is nearest the
    // password and is chosen.
    QTest::newRow("no type is text, email too")
        << "<form><input name=login><input name=mail type=email><input name=pw type=password>"
        << QByteArray("login=a&mail=b&pw=c") << "mail pw b c";
    QTest::newRow("the field nearest the password wins")
        << "<form><input name=first><input name=second><input name=pw type=password>"
        << QByteArray("first=a&second=b&pw=c") << "second pw b c";
    // The 3000-byte csrf value comes first in the body; only user and pass are picked.
    QTest::newRow("long hidden field before the password")
        << "<form><input type=hidden name=csrf><input name=user><input name=pass type=password>"
        << "csrf=" + QByteArray(3000, 'x') + "&user=alice&pass=secret"
        << "user pass alice secret";
    // A > inside quotes must not end the tag, or name=user would be lost.
    QTest::newRow("a quoted > inside a value")
        << "<form><input value=\"a>b\" name=user><input name=pass type=password title='>'>"
        << QByteArray("user=alice&pass=secret") << "user pass alice secret";
    // Names are read with references decoded, u&amp;1 to u&1 and p&#39;&#x32; to p'2, matching the
    // body's percent-decoded names.
    QTest::newRow("character references in names")
        << "<form><input name=\"u&amp;1\"><input name=\"p&#39;&#x32;\" type=password>"
        << QByteArray("u%261=alice&p%272=secret") << "u&1 p'2 alice secret";
    // The body also carries old and oldpw, but inputs inside a comment are never candidates.
    QTest::newRow("commented-out form first")
        << "<!-- <form><input name=old><input name=oldpw type=password></form> -->" + login
        << QByteArray("user=alice&pass=secret&old=x&oldpw=y") << "user pass alice secret";
    QTest::newRow("script text is no input")
        << "<form><script>var s = '<input name=pass type=text>';</script>"
           "<input name=user><input name=pass type=password>"
        << QByteArray("user=alice&pass=secret") << "user pass alice secret";
    // What the page gives to the manager is the frame's own serialisation: "<" and "&nbsp;"
    // stay in attribute values, which no XML reader takes.
    QTest::newRow("serialised page with < and &nbsp; in attributes")
        << "<form><input name=\"user\" placeholder=\"<e-mail>\" required=\"\">"
           "<input name=\"pass\" type=\"password\" title=\"8&nbsp;letters\"></form>"
        << QByteArray("user=alice&pass=secret") << "user pass alice secret";
    // From here on, rows give no login: an empty or absent password, inputs outside any form, or
    // no page at all.
    QTest::newRow("empty password") << login << QByteArray("user=alice&pass=") << QString();
    QTest::newRow("password not sent") << login << QByteArray("user=alice") << QString();
    QTest::newRow("inputs before any form") << "<input name=user><input name=pass type=password>"
                                            << QByteArray("user=a&pass=b") << QString();
    QTest::newRow("no page") << QString() << QByteArray("user=a&pass=b") << QString();
    // With repeated names the first non-empty value counts: alice over the empty user, and secret
    // over other.
    QTest::newRow("first non-empty value")
        << login << QByteArray("user=&user=alice&pass=secret&pass=other")
        << "user pass alice secret";
}

void TestLoginForm::recognise()
{
    QFETCH(QString, html);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    // The four parts are joined with spaces to compare against one expected string.
    const LoginForm::Login login
        = LoginForm::recognise(LoginForm::scanPage(html), FormBody::parse(body));
    if (expected.isEmpty()) {
        QVERIFY(!login.isValid());
        return;
    }
    QVERIFY(login.isValid());
    QCOMPARE(QStringList({ login.userField, login.passwordField, login.user, login.password })
                 .join(QLatin1Char(' ')),
             expected);
}

// Each row is decoded once alone and once inside a body, in both value and name position.
void TestLoginForm::bodyDecoding_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("plus is a space") << QByteArray("my+pass") << QStringLiteral("my pass");
    QTest::newRow("escaped plus stays") << QByteArray("a%2Bb") << QStringLiteral("a+b");
    QTest::newRow("UTF-8") << QByteArray("zo%C3%AB+%E2%82%AC") << QStringLiteral("zoë €");
    // A lone %E9 is not a valid UTF-8 sequence; the expected text is its Latin-1 reading.
    QTest::newRow("Latin-1 page") << QByteArray("caf%E9") << QStringLiteral("café");
    QTest::newRow("ampersand and equals") << QByteArray("a%26b%3Dc") << QStringLiteral("a&b=c");
}

void TestLoginForm::bodyDecoding()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QString, decoded);
    QCOMPARE(FormBody::decode(encoded), decoded);
    // For "my+pass" the body is x=my+pass&my+pass=y, so the decoded text must match as the first
    // value and as the second name.
    const QVector<FormBody::Field> fields = FormBody::parse("x=" + encoded + "&" + encoded + "=y");
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0).value, decoded);
    QCOMPARE(fields.at(1).name, decoded);
}

void TestLoginForm::cutBodyLeavesOutItsLastField()
{
    // A password cut in the middle must not be taken for the whole one.
    const QVector<FormBody::Field> fields = FormBody::parse("user=alice&pass=sec", true);
    // With the second argument true, pass=sec is dropped and only user is left.
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.at(0).name, QStringLiteral("user"));
}

// One form of maximumInputs + 10 inputs: the scan keeps exactly maximumInputs and sets the cut
// flag.
void TestLoginForm::inputsAreBounded()
{
    QString html = QStringLiteral("<form>");
    for (int i = 0; i < LoginForm::maximumInputs + 10; ++i)
        html += QStringLiteral("<input name=f%1>").arg(i);
    bool cut = false;
    const QVector<LoginForm::Form> forms = LoginForm::scanPage(html, &cut);
    QVERIFY(cut);
    // value(0) yields an empty form if none came back, so a missing form fails the compare instead
    // of reading out of range.
    QCOMPARE(forms.value(0).size(), LoginForm::maximumInputs);
}

void TestLoginForm::unterminatedTagsEndTheScan()
{
    // Each page ends inside a quote, a tag, a comment, a script or after a bare <. Whatever the
    // scan returns may hold only the complete user input.
    const QStringList pages = { QStringLiteral("<form><input name=user><input name=\"pass"),
                                QStringLiteral("<form><input name=user><input name=pass"),
                                QStringLiteral("<form><!-- <input name=pass type=password>"),
                                QStringLiteral("<form><script><input name=pass"),
                                QStringLiteral("<"),
                                QStringLiteral("<form") };
    for (const QString& page : pages) {
        const QVector<LoginForm::Form> forms = LoginForm::scanPage(page);
        for (const LoginForm::Form& form : forms) {
            for (const LoginForm::Input& input : form)
                QCOMPARE(input.name, QStringLiteral("user"));
        }
    }
    LoginForm::Attributes attributes;
    // readTag returns -1 when an attribute's quote never closes.
    QCOMPARE(LoginForm::readTag(QStringLiteral(" name='x"), 0, &attributes), -1);
}

LUMORA_TEST_MAIN(TestLoginForm)
#include "tst_loginform.moc"
