#include "screens/common/cloud_connect_screen.h"

#include "providers/app_scope.h"
#include "providers/cloud_provider.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/layout_icons.h"
#include "widgets/base/screen_a11y.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A line of the right-to-left page; one that opens with a Latin word
// ("Nuvela …") still reads from the right.
QLabel *line(const QString &text, const char *style, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text.isRightToLeft() ? text : QString(QChar(0x200F) + text), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setProperty("textStyle", QLatin1String(style));
    if (bold)
        AppTheme::setStyle(label, u"font-weight: 600;"_s);
    return label;
}

QLabel *iconLabel(const QString &name, int size, QRgb colour, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(appIcon(name, QColor::fromRgb(colour)).pixmap(size, size));
    icon->setFixedSize(size, size);
    return icon;
}

} // namespace

CloudConnectScreen::CloudConnectScreen(std::function<void()> onContinue, std::function<void()> onSkip,
                                       CloudProvider *cloud, QWidget *parent)
    : QWidget(parent),
      m_onContinue(std::move(onContinue)),
      m_onSkip(std::move(onSkip)),
      m_cloud(cloud)
{
    setObjectName(u"CloudConnectScreen"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"חיבור אחסון ענן"_s);
    if (!m_cloud) {
        if (AppScope *scope = AppScope::current())
            m_cloud = scope->cloud();
    }

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    page->addWidget(scroll);
    auto *holder = new QWidget;
    scroll->setWidget(holder);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    // On a wide window the prompt keeps a readable width in the middle.
    auto *content = new QWidget(holder);
    content->setMaximumWidth(640);
    centre->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(16);

    column->addWidget(iconLabel(u"cloud"_s, 64, AppTheme::kMain, content), 0, Qt::AlignHCenter);
    auto *title = new QLabel(u"חברו את האחסון שלכם"_s, content);
    title->setObjectName(u"CloudConnectTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("textStyle", u"headlineSmall"_s);
    column->addWidget(title);

    auto *info = new QFrame(content);
    info->setObjectName(u"CloudInfoBox"_s);
    info->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(info, u"#CloudInfoBox { background: @mainTint; border-radius: 12px; }"_s);
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(16, 14, 16, 14);
    infoColumn->setSpacing(6);
    infoColumn->addWidget(line(u"Nuvela לא שומרת את הקבצים שלכם בשרתים שלנו."_s, "bodyMedium", info, true));
    infoColumn->addWidget(
        line(u"כל תמונה, מסמך, חשבונית או קובץ שתעלו — יישמר בענן האישי שלכם בלבד."_s, "bodyMedium", info));
    infoColumn->addWidget(line(u"אנחנו רק מנהלים ומארגנים את המידע עבורכם."_s, "bodyMedium", info));
    auto *warningRow = new QHBoxLayout;
    warningRow->setSpacing(8);
    warningRow->addWidget(iconLabel(u"warning_2"_s, 20, AppTheme::kWarningIcon, info), 0, Qt::AlignTop);
    auto *warningColumn = new QVBoxLayout;
    warningColumn->setSpacing(2);
    warningColumn->addWidget(line(u"שימו לב: אם תמחקו קובץ מהענן שלכם — הוא ייעלם גם מ-Nuvela."_s, "bodySmall", info));
    warningColumn->addWidget(line(u"המידע הוא שלכם, האחריות היא שלכם."_s, "bodySmall", info));
    warningRow->addLayout(warningColumn, 1);
    infoColumn->addLayout(warningRow);
    column->addWidget(info);

    m_moreNote = new QLabel(u"ניתן לחבר ענן נוסף מההגדרות"_s, content);
    m_moreNote->setObjectName(u"CloudMoreNote"_s);
    m_moreNote->setAlignment(Qt::AlignCenter);
    m_moreNote->setProperty("textStyle", u"bodySmall"_s);
    column->addWidget(m_moreNote);

    m_acknowledge = new QCheckBox(content);
    m_acknowledge->setObjectName(u"CloudAcknowledge"_s);
    auto *ackRow = new QHBoxLayout;
    ackRow->setSpacing(8);
    ackRow->addWidget(m_acknowledge, 0, Qt::AlignTop);
    QLabel *ackText = line(u"אני מבין/ה שהמידע נשמר בענן שלי בלבד, ושמחיקת קבצים מהענן תגרום להיעלמותם גם "
                           u"מ-Nuvela. Nuvela מנהלת את המידע עבורי ואינה אחראית לגיבוי או שחזור."_s,
                           "bodySmall", content);
    ackRow->addWidget(ackText, 1);
    column->addLayout(ackRow);
    connect(m_acknowledge, &QCheckBox::toggled, this, &CloudConnectScreen::refresh);

    m_continue = new CustomButton(u"המשך"_s, content);
    m_continue->setObjectName(u"CloudContinue"_s);
    m_continue->setIcon(appIcon(u"arrow_back"_s, Qt::white));
    column->addWidget(m_continue);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_onContinue)
            m_onContinue();
    });

    m_skip = new QPushButton(u"דלג בינתיים"_s, content);
    m_skip->setObjectName(u"CloudSkip"_s);
    m_skip->setProperty("buttonStyle", u"text"_s);
    m_skip->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_skip, 0, Qt::AlignHCenter);
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (m_onSkip)
            m_onSkip();
    });
    column->addStretch();

    if (m_cloud) {
        connect(m_cloud, &CloudProvider::changed, this, &CloudConnectScreen::refresh);
        // After the first frame: the list may have changed since the router's check.
        QTimer::singleShot(0, this, [this] {
            if (m_cloud)
                m_cloud->loadConnections();
        });
    }
    refresh();
}

void CloudConnectScreen::refresh()
{
    const bool connected = m_cloud && m_cloud->hasCloud();
    m_moreNote->setVisible(connected);
    m_continue->setDisabledFlag(!(connected && m_acknowledge->isChecked()));
}

} // namespace nuvela

#include "moc_cloud_connect_screen.cpp"
