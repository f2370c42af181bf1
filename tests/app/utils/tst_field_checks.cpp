// What a form field accepts: each format's refusal of what it cannot read,
// and the numbers read from what people type.

#include "support/optional_metatypes.h"
#include "support/test_main.h"
#include "utils/field_checks.h"

#include <QtTest>

using namespace nuvela;
using namespace nuvela::field_checks;
using namespace Qt::Literals::StringLiterals;

// Lets the enum travel in a QVariant, which is how Qt Test carries column values. It must stand at
// global scope, hence the full name.
Q_DECLARE_METATYPE(nuvela::field_checks::Format)

class TestFieldChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void problems_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem"); // empty: accepted
        // Blanks alone count as empty and are accepted even for a phone; the payment row below
        // shows blanks around a value being ignored too.
        QTest::newRow("empty is the form's own rule") << Format::phone << u"  "_s << QString();
        QTest::newRow("payment with letters") << Format::amount << u"2700abc"_s << kNotAnAmount.toString();
        QTest::newRow("payment") << Format::amount << u" 2700 "_s << QString();
        QTest::newRow("payment with a decimal comma") << Format::amount << u"1250,5"_s << QString();
        // An amount may not be below zero, so the sign is refused with the same message as
        // letters.
        QTest::newRow("negative payment") << Format::amount << u"-5"_s << kNotAnAmount.toString();
        QTest::newRow("temperature of letters") << Format::number << u"abc"_s << kNotANumber.toString();
        QTest::newRow("temperature") << Format::number << u"36.8"_s << QString();
        QTest::newRow("two points") << Format::number << u"1.2.3"_s << kNotANumber.toString();
        // The comma is read as a decimal mark, not as a thousands separator, so a comma and a
        // point together are refused just like two points.
        QTest::newRow("thousands and a point") << Format::number << u"1,250.5"_s << kNotANumber.toString();
        QTest::newRow("capacity of letters") << Format::wholeNumber << u"abc"_s << kNotAWholeNumber.toString();
        QTest::newRow("capacity with a fraction") << Format::wholeNumber << u"7.5"_s << kNotAWholeNumber.toString();
        QTest::newRow("capacity") << Format::wholeNumber << u"30"_s << QString();
        QTest::newRow("identity number") << Format::digits << u"012345678"_s << QString();
        QTest::newRow("identity number with a letter") << Format::digits << u"01234567a"_s << kNotDigits.toString();
        QTest::newRow("phone of letters") << Format::phone << u"abcd"_s << kNotAPhone.toString();
        // Six digits are too few. The rows below accept ten and twelve digits, with dashes,
        // blanks, brackets, points and a leading plus between them, and refuse sixteen.
        QTest::newRow("phone too short") << Format::phone << u"050-123"_s << kNotAPhone.toString();
        QTest::newRow("phone with dashes") << Format::phone << u"050-123-4567"_s << QString();
        QTest::newRow("phone abroad") << Format::phone << u"+972 (50) 123.4567"_s << QString();
        QTest::newRow("phone too long") << Format::phone << u"0501234567890123"_s << kNotAPhone.toString();
        QTest::newRow("e-mail without an at") << Format::email << u"not-an-email"_s << kNotAnEmail.toString();
        // The part after the at sign needs a point.
        QTest::newRow("e-mail without a domain") << Format::email << u"a@b"_s << kNotAnEmail.toString();
        QTest::newRow("e-mail with a blank") << Format::email << u"a b@c.co"_s << kNotAnEmail.toString();
        QTest::newRow("e-mail") << Format::email << u"dana.a@nuvela.example"_s << QString();
        QTest::newRow("free text") << Format::text << u"abc"_s << QString();
    }
    void problems()
    {
        QFETCH(Format, format);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        // The local variable from QFETCH hides the function of the same name, so the call must be
        // qualified. No refusal becomes empty text, matching the empty column.
        QCOMPARE(field_checks::problem(format, text).value_or(QString()), problem);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("number");
        QTest::newRow("whole") << u"1300"_s << std::optional<double>(1300);
        QTest::newRow("comma") << u"1250,5"_s << std::optional<double>(1250.5);
        QTest::newRow("leading point") << u".5"_s << std::optional<double>(0.5);
        // Digits must follow the point, though none need to come before it: ".5" gives 0.5 and
        // "5." gives nothing.
        QTest::newRow("trailing point") << u"5."_s << std::optional<double>();
        QTest::newRow("letters after") << u"2700abc"_s << std::optional<double>();
        QTest::newRow("exponent") << u"1e3"_s << std::optional<double>();
        QTest::newRow("sign only") << u"-"_s << std::optional<double>();
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, number);
        // Comparing the optionals keeps a refused text apart from a number 0.
        QCOMPARE(readNumber(text), number);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestFieldChecks)
#include "tst_field_checks.moc"
