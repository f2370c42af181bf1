/*
 * Checks the sentences people see when something fails. friendlyErrorMessage takes plain text, an
 * AppException, an API exception, an exception pointer or a transport failure, strips one wrapper
 * prefix and turns known causes into fixed Hebrew sentences. A transport failure is also turned
 * into text with errorText and read back, and must give the same sentence both ways.
 * ApiErrorLocalizer::localize is checked on its own: it looks up backend codes and phrases and has
 * different answers for blank and unknown text.
 */
#include "services/api/api_request.h"
#include "support/test_main.h"
#include "utils/api_error_localizer.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"

#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {
// These sentences are spelled out here, so a change of wording in the program has to be made here
// as well.
const QString kExpired = u"תוקף ההתחברות פג. אנא התחבר/י מחדש."_s;
const QString kForbidden = u"אין הרשאה. נסה/י להתחבר מחדש."_s;
const QString kOffline = u"אין חיבור לאינטרנט. בדוק/בדקי את החיבור ונסה/י שוב."_s;
const QString kTimeout = u"הזמן הקצוב לקריאה הסתיים. נסה/י שוב."_s;
const QString kUnreadable = u"תשובה לא תקינה מהשרת."_s;
const QString kGeneric = u"אירעה שגיאה. נסה/י שוב."_s;
} // namespace

// Each table slot ending in _data feeds the slot of the same name, once per row; the column names
// must match those in its QFETCH lines.
class TestFriendlyError : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void friendlyText_data()
    {
        QTest::addColumn<QString>("textForm");
        QTest::addColumn<QString>("expected");
        // Once the wrapper is taken off nothing is left to show, so the general sentence is used.
        QTest::newRow("empty plain error") << u"Exception: "_s << kGeneric;
        QTest::newRow("blank plain error") << u"Exception:    "_s << kGeneric;
        QTest::newRow("invalid token") << u"Exception: Invalid token"_s << kExpired;
        QTest::newRow("no_token code") << u"NuvelaApiException: no_token"_s << kExpired;
        QTest::newRow("token required") << u"Authorization token required"_s << kExpired;
        QTest::newRow("rest_forbidden") << u"Exception: rest_forbidden"_s << kForbidden;
        QTest::newRow("nonce") << u"rest_cookie_invalid_nonce"_s << kForbidden;
        QTest::newRow("Forbidden") << u"Exception: Forbidden"_s << kForbidden;
        // Contains the word forbidden but is shown as it stands, so that word must be matched as
        // the whole message and not searched for inside it.
        QTest::newRow("Not forbidden") << u"Exception: Not forbidden"_s << u"Not forbidden"_s;
        // The type name at the start decides, and the English detail after it is dropped.
        QTest::newRow("socket") << u"SocketException: Connection refused"_s << kOffline;
        QTest::newRow("handshake") << u"HandshakeException: bad cert"_s << kOffline;
        QTest::newRow("timeout") << u"TimeoutException after 0:00:15"_s << kTimeout;
        QTest::newRow("timed out") << u"Exception: The request timed out"_s << kTimeout;
        QTest::newRow("format") << u"FormatException: Unexpected character"_s << kUnreadable;
        QTest::newRow("failed to parse") << u"Failed to parse reply"_s << kUnreadable;
        QTest::newRow("hebrew message") << u"Exception: הילד כבר סומן"_s << u"הילד כבר סומן"_s;
        QTest::newRow("api message trimmed") << u"NuvelaApiException:  שגיאה "_s << u"שגיאה"_s;
        // One prefix is taken off, not one after another, so the inner "Exception: " stays.
        QTest::newRow("prefixes only at start") << u"NuvelaApiException: Exception: x"_s << u"Exception: x"_s;
        // "Error: " is not a known wrapper, and the one behind it is not at the start, so nothing
        // is removed.
        QTest::newRow("inner prefix kept") << u"Error: Exception: x"_s << u"Error: Exception: x"_s;
    }
    void friendlyText()
    {
        QFETCH(QString, textForm);
        QFETCH(QString, expected);
        QCOMPARE(friendlyErrorMessage(textForm), expected);
    }

    void friendlyFromErrors()
    {
        QCOMPARE(friendlyErrorMessage(AppException(u"  "_s)), kGeneric);
        QCOMPARE(friendlyErrorMessage(AppException(u"הודעה"_s)), u"הודעה"_s);
        // The message is what people see; neither the status 400 nor the code not_on_schedule
        // shows in it.
        const NuvelaApiException api(u"לא במשמרת"_s, 400, u"not_on_schedule"_s, std::nullopt);
        QCOMPARE(friendlyErrorMessage(api), u"לא במשמרת"_s);
        // The pointer has to be opened to reach the message, which then follows the same token
        // rule as plain text.
        QCOMPARE(friendlyErrorMessage(std::make_exception_ptr(AppException(u"Invalid token"_s))), kExpired);
    }

    // The program's own transport failures, by kind: no text of theirs
    // passes through in English.
    void transportFailures_data()
    {
        // The kind travels as an int, which needs no metatype declaration, and is cast back in the
        // test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString server = u"שגיאה בתקשורת עם השרת"_s;
        using K = TransportFailureKind;
        QTest::newRow("connection refused") << int(K::connectionError) << u"Connection refused"_s << kOffline;
        QTest::newRow("host not found") << int(K::connectionError) << u"Host 127.0.0.9 not found"_s << kOffline;
        QTest::newRow("bad certificate") << int(K::badCertificate) << u"SSL handshake failed"_s << kOffline;
        QTest::newRow("connect time-out") << int(K::connectionTimeout) << u"no answer"_s << kTimeout;
        QTest::newRow("send time-out") << int(K::sendTimeout) << u"x"_s << kTimeout;
        QTest::newRow("receive time-out") << int(K::receiveTimeout) << u"x"_s << kTimeout;
        // A bad response and an unknown failure share one sentence; the status number in the
        // message is not shown.
        QTest::newRow("bad response") << int(K::badResponse) << u"The server answered with status 500"_s << server;
        QTest::newRow("cancel") << int(K::cancel) << u"Operation canceled"_s << u"הבקשה בוטלה."_s;
        QTest::newRow("unknown") << int(K::unknown) << u"The reply is not a JSON object"_s << server;
    }
    void transportFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const TransportFailure failure(TransportFailureKind(kind), ApiRequest::get(u"/x"_s), message);
        QCOMPARE(friendlyErrorMessage(failure), expected);
        // The text form that holders keep gives the same sentence.
        QCOMPARE(friendlyErrorMessage(errorText(failure)), expected);
        // The wrapper must come off before the transport form is looked for, because that form
        // counts only at the start of the text.
        QCOMPARE(friendlyErrorMessage(u"Exception: "_s + errorText(failure)), expected);
    }

    void transportFormsThatNameNoKind()
    {
        // An unknown kind, and below it a missing closing bracket, still count as a transport
        // failure, so the raw English text is not shown.
        QCOMPARE(friendlyErrorMessage(u"TransportFailure [bogus]: refused"_s), u"שגיאה בתקשורת עם השרת"_s);
        QCOMPARE(friendlyErrorMessage(u"TransportFailure [connectionError"_s), u"שגיאה בתקשורת עם השרת"_s);
        // Only at the start: a message that quotes the form is its own.
        QCOMPARE(friendlyErrorMessage(u"שגיאה: TransportFailure [cancel]"_s), u"שגיאה: TransportFailure [cancel]"_s);
    }

    void localize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << u"no_file"_s << u"לא נבחר קובץ"_s;
        QTest::newRow("exact with case") << u"Excel import module not loaded"_s << u"מודול ייבוא אקסל לא נטען בשרת"_s;
        QTest::newRow("lower-case lookup") << u"NO_FILE"_s << u"לא נבחר קובץ"_s;
        // A known code inside a longer text is enough, and the words around it are dropped. The
        // next row shows that capitals do not matter for this search either.
        QTest::newRow("contained") << u"Upload failed: invalid_file (size)"_s << u"קובץ לא תקין"_s;
        QTest::newRow("contained mixed case") << u"error: PHONE NUMBER NOT AVAILABLE!"_s << u"מספר טלפון לא זמין"_s;
        QTest::newRow("wrapper") << u"Exception: missing_store"_s << u"מזהה מעון חסר"_s;
        QTest::newRow("wrapper blanks") << u"  Exception:   missing_params  "_s << u"חסרים פרמטרים בבקשה"_s;
        // Blank text stays empty here, while friendlyErrorMessage answers a blank AppException
        // with the general sentence.
        QTest::newRow("blank") << u"   "_s << u""_s;
        QTest::newRow("unknown") << u"Something else"_s << u"שגיאה: Something else"_s;
        // Hebrew text is taken as already fit to show: it is trimmed but not looked up, or no_file
        // inside it would replace the whole message.
        QTest::newRow("hebrew kept") << u"  קובץ no_file גדול  "_s << u"קובץ no_file גדול"_s;
    }
    void localize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ApiErrorLocalizer::localize(text), expected);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestFriendlyError)
#include "tst_friendly_error.moc"
