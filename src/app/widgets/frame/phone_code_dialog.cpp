/*
 * Recognises the API error that asks for a phone code, and asks the user for that code.
 * askPhoneCode() fills a ModalCard, opens it with openPopup() and suspends until an answer
 * arrives. The card's handlers end it through close(), which pops the card from its Navigator with
 * the code, or with an invalid QVariant on cancel.
 */
#include "widgets/frame/phone_code_dialog.h"

#include "theme/direction.h"
#include "utils/errors.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString codeDigits(const QString &text)
{
    // isDigit() also accepts digits of other scripts; the limit of 128 leaves 0 to 9. "12 3-4"
    // becomes "1234".
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    return digits;
}

// The default result is an invalid QVariant, which askPhoneCode() turns into nullopt.
void close(ModalCard *card, QVariant result = {})
{
    if (Navigator *navigator = Navigator::of(card))
        navigator->popPage(card, std::move(result));
}

} // namespace

bool isPhoneVerificationRequired(const std::exception_ptr &failure)
{
    try {
        // Rethrowing is how the type inside an exception_ptr is examined. Null is skipped because
        // rethrowing it is undefined behaviour; it yields false, as does an exception of another
        // type.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const NuvelaApiException &e) {
        return e.code == u"phone_verification_required";
    } catch (...) {
    }
    return false;
}

QCoro::Task<std::optional<QString>> askPhoneCode(QWidget *context, QString phone)
{
    auto *card = new ModalCard(u"אימות מספר טלפון"_s, QString());
    card->setObjectName(u"PhoneCodeDialog"_s);
    setDirection(card, Direction::rightToLeft);
    auto *text = new QLabel(u"שלחנו קוד אימות בן 6 ספרות למספר %1. הזינו אותו כדי לאשר את שינוי הטלפון."_s.arg(phone),
                            card->box());
    text->setWordWrap(true);
    card->body()->addWidget(text);
    auto *field = new QLineEdit(card->box());
    field->setObjectName(u"PhoneCodeField"_s);
    field->setPlaceholderText(u"קוד אימות"_s);
    field->setAccessibleName(u"קוד אימות"_s);
    field->setMaxLength(6);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    setDirection(field, Direction::digits);
    card->body()->addWidget(field);
    auto *cancel = new QPushButton(u"ביטול"_s, card->box());
    cancel->setObjectName(u"DialogCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    auto *confirm = new QPushButton(u"אישור"_s, card->box());
    confirm->setObjectName(u"DialogConfirm"_s);
    confirm->setProperty("buttonStyle", u"text"_s);
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { close(card); });
    // Shared by the button and the Enter key. The input hint does not filter typed text, so the
    // digits are picked out here. Length is not checked: "123" closes the card with "123", while
    // text without a digit leaves it open.
    const auto accept = [card, field] {
        const QString code = codeDigits(field->text());
        if (!code.isEmpty())
            close(card, code);
    };
    QObject::connect(confirm, &QPushButton::clicked, card, accept);
    QObject::connect(field, &QLineEdit::returnPressed, card, accept);
    field->setFocus();
    const QVariant answer = co_await openPopup(context, card, u"/profile/phone-code"_s);
    if (!answer.isValid() || answer.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace nuvela
