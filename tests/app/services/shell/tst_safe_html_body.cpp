// What the agreement editor saves, the HTML inside the body element of the
// engine's whole-document HTML, is cut out exactly as the pattern
// `<body[^>]*>(.*)</body>` (across lines, trimmed) cut it: for texts
// written by hand and for the engine's own HTML of tricky agreements. A
// text holding half a surrogate pair (an agreement's `&#xD800;`) is cut at
// the same places: the pattern refused such a text as a whole and the
// editor saved the engine's whole document, head and body element.

#include "services/shell/safe_html_resources.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// The text with every half of a surrogate pair as U+FFFD, which the
// pattern reads; one character for one, so that places stay.
QString halvesReplaced(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
        if (pair)
            ++i;
        else if (text.at(i).isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString byThePattern(const QString &documentHtml)
{
    static const QRegularExpression kBody(u"<body[^>]*>(.*)</body>"_s, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = kBody.match(documentHtml);
    return match.hasMatch() ? match.captured(1).trimmed() : documentHtml;
}

} // namespace

class TstSafeHtmlBody : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cutsAsThePattern_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("empty") << QString();
        QTest::newRow("no body") << u"  <p>א</p>  "_s;
        QTest::newRow("plain body") << u"<html><body>\n <p>א</p>\n</body></html>"_s;
        QTest::newRow("body with attributes") << u"<body style=\"x\" dir='rtl'>ב</body>"_s;
        QTest::newRow("empty body") << u"<body></body>"_s;
        QTest::newRow("open tag never closed") << u"<body style=\"x\" </body>"_s;
        QTest::newRow("no closing body") << u"<body>ב"_s;
        QTest::newRow("closing body only") << u"x</body>y"_s;
        QTest::newRow("closing before opening") << u"</body><body>x"_s;
        QTest::newRow("two bodies") << u"<body a>1</body><body b>2</body>tail"_s;
        QTest::newRow("closing inside the tag") << u"<body a=\"</body>\">x"_s;
        QTest::newRow("bodyguard") << u"<bodyguard>x</body>"_s;
        QTest::newRow("capitals") << u"<BODY>x</BODY>"_s;
        QTest::newRow("lines and tabs inside") << u"<body>\t\r\n<p>\n\n</p>\r\n</body>"_s;
        QTest::newRow("closing tag cut short") << u"<body>x</body"_s;
        QTest::newRow("surrogate pair") << u"<body>😀</body>"_s;
        QTest::newRow("half a pair") << u"<body>a"_s + QChar(0xD800) + u"b</body>"_s;
        QTest::newRow("half a pair outside") << QChar(0xDC00) + u"<body>ab</body>"_s;
    }

    void cutsAsThePattern()
    {
        QFETCH(QString, html);
        QCOMPARE(halvesReplaced(safe_html::bodyOf(html)), byThePattern(halvesReplaced(html)));
    }

    void cutsTheEnginesHtmlAsThePattern_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("agreement") << u"<h1>הסכם</h1><p dir=rtl>שם: <b>{{name}}</b></p><table border=1><tr><td>א</td>"
                                      u"<td><img src=\"https://x.example/a.png\"></td></tr></table>"_s;
        QTest::newRow("a body of its own") << u"<body bgcolor=red><p>x</p></body><p>after</p>"_s;
        QTest::newRow("body in the text") << u"<p>&lt;body&gt; and &lt;/body&gt;</p><pre>\n</body>\n</pre>"_s;
        QTest::newRow("entities") << u"<p>&#x05D0;&nbsp;&#0;&amp;</p>"_s;
        QTest::newRow("half a pair") << u"<p>a&#xD800;b</p>"_s;
        QTest::newRow("a pair, then half") << u"<p>&#x1F600;&#xDC00;</p>"_s;
        QTest::newRow("lists and pre") << u"<ul><li>1<ol><li>2</ol></ul><pre>  a\n  b  </pre>"_s;
        QTest::newRow("empty") << QString();
    }

    void cutsTheEnginesHtmlAsThePattern()
    {
        QFETCH(QString, html);
        QTextDocument document;
        document.setHtml(html);
        const QString whole = document.toHtml();
        const QString body = safe_html::bodyOf(whole);
        QCOMPARE(halvesReplaced(body), byThePattern(halvesReplaced(whole)));
        QVERIFY2(!body.contains(u"<body"_s) && !body.contains(u"<head"_s), qPrintable(body));
    }
};

NUVELA_TEST_MAIN(TstSafeHtmlBody)
#include "tst_safe_html_body.moc"
