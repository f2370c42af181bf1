/*
 * Turns a set of design constants into what Qt draws with: logo pictures, a palette, fonts, and
 * style sheets for the application and for single widgets. AppTheme::apply() is the central step:
 * it stores the text scale in g_textScale, installs the style, palette, font and application
 * sheet, then expands again the sheets that setStyle() left on widgets. Sheet text passes through
 * css(), which swaps tokens for colours, sizes, sides and font weights. An expanded sheet holds
 * fixed numbers, so a new scale reaches it when its template is expanded again. Pictures and fonts
 * depend on the bundled resources being registered first. The scale and the pixmap cache are
 * shared across the process without a lock, so this is code for the GUI thread.
 */
#include "theme/theme.h"

#include "theme/fonts.h"
#include "theme/reading_direction_style.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmapCache>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

// The bundled assets live in a static library; naming their initialiser
// keeps them in every program that uses the theme or its icons.
static void initBundledAssets()
{
    // Q_INIT_RESOURCE declares the initialiser as a function in the enclosing scope, so it cannot
    // be used inside a namespace: the linker would look for a nuvela:: function that does not
    // exist. That is why this helper stands outside and ensureBundledAssets() calls it.
    Q_INIT_RESOURCE(nuvela_assets);
}

namespace nuvela {

// Call this before opening a ":/" path of the bundled assets. It costs next to nothing after the
// first call, so each function here that needs a picture or a font calls it itself instead of
// relying on a start-up order.
void ensureBundledAssets()
{
    // The initialiser of a static local runs once, on the first pass, and C++ makes a second
    // thread wait until it has finished. The value itself carries nothing.
    static const bool done = [] {
        initBundledAssets();
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// A square picture bundled ready as its pixels: its rows in `format` (four
// bytes a pixel). Reading them takes no image reader, so nothing is decoded
// and no image plug-in is looked for (Qt's first reader asks every installed
// plug-in for its formats, even for a format it reads itself). The rows are
// bundled as they are (the resource compiler is told not to pack them), so
// reading them is a copy. Null when the file is missing or not that picture.
QPixmap readySquare(const QString &path, int side, QImage::Format format)
{
    // The opening and size checks turn a missing or wrong file into a null pixmap, which callers
    // take as the signal to decode or paint the picture instead.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pixels = file.readAll();
    // Widened to qsizetype before multiplying, so the product is not computed in int. A side of
    // 100 gives rows of 400 bytes and a file of 40000.
    const qsizetype row = qsizetype(side) * 4;
    // The length must match exactly, since the copy below reads side rows without further checks.
    // A file made for another side stops here, while one of the right length but another pixel
    // format would pass.
    if (pixels.size() != row * side)
        return {};
    QImage image(side, side, format);
    // QImage is null when its memory cannot be allocated or the side is not positive; scanLine()
    // must not be used on it.
    if (image.isNull())
        return {};
    // Each row goes to the address scanLine() reports, so the copy does not depend on how the
    // image spaces its rows. The bytes are taken as the machine's own 32-bit pixels, so the
    // bundled file has to be in that byte order.
    for (int y = 0; y < side; ++y)
        std::memcpy(image.scanLine(y), pixels.constData() + row * y, size_t(row));
    return QPixmap::fromImage(std::move(image));
}

// The sides the screens show, exactly as the decoding in nuvelaLogo makes
// them, as Format_RGB32 rows.
QPixmap readyLogo(int side)
{
    // The side is part of the file name: 100 looks for ":/images/nuvela_logo_100.rgb32". A side
    // without such a file gives a null pixmap, and nuvelaLogo() goes on to the JPEG.
    return readySquare(u":/images/nuvela_logo_%1.rgb32"_s.arg(side), side, QImage::Format_RGB32);
}

} // namespace

// Tries three sources, cheapest first: the pixmap cache, the ready rows, the JPEG. The result is
// `side` pixels on its longer edge with no device pixel ratio set, and it is null if the JPEG
// cannot be read either, so callers check for that as drawnRoundedLogo() does.
QPixmap nuvelaLogo(int side)
{
    // The side belongs in the key, or the first size asked for would be handed out for every other
    // one.
    const QString key = u"nuvela-logo:"_s + QString::number(side);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Needed on a cache miss alone, but before both reads below, as each opens a ":/" path.
    ensureBundledAssets();
    pixmap = readyLogo(side);
    if (pixmap.isNull()) {
        // The decoder scales while it reads, far cheaper than the full image.
        QImageReader reader(u":/images/nuvela_logo.jpeg"_s);
        // size() asks for the dimensions without decoding the pixels. The scaled size has to be
        // set before read() and keeps the proportions: a 1000x500 picture asked for at 100 would
        // come out 100x50. If the dimensions are unknown, the picture is read at its own size.
        const QSize full = reader.size();
        if (full.isValid())
            reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
        pixmap = QPixmap::fromImage(reader.read());
    }
    // The cache may drop an entry whenever it needs room, so a later call can run the whole path
    // again; nothing may count on the pixmap staying there.
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

namespace {

// The file name in readyRoundedLogo() repeats this number. Changing it here without new rows makes
// the length check in readySquare() fail (120 would need 57600 bytes, not 40000), and the logo is
// then painted at run time.
constexpr int kRoundedLogoSide = 100;

// The rounded logo as drawnRoundedLogo() paints it: the rows of a
// Format_ARGB32_Premultiplied picture. Clipping the logo to the rounded
// corners hands Qt's painter a few hundred spans, which it shares out over
// new threads of the global pool and waits for; the ready rows start no
// thread.
QPixmap readyRoundedLogo()
{
    // The format must say premultiplied, because the rows hold colours already multiplied by their
    // alpha. Read as plain ARGB, the half-transparent pixels along the rounded corners would come
    // out too dark.
    return readySquare(u":/images/nuvela_logo_100_rounded.argb32"_s, kRoundedLogoSide,
                       QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Paints the picture that the ready rows are a copy of, so a change to the radius, the side or the
// logo here needs those rows made anew, or the two paths will differ. It neither reads nor fills
// the cache entry of the rounded logo, though the square logo it draws comes through nuvelaLogo().
QPixmap drawnRoundedLogo()
{
    QPixmap out(kRoundedLogoSide, kRoundedLogoSide);
    // A new QPixmap holds undefined pixels. The fill clears them and gives the pixmap an alpha
    // channel, which the area outside the rounded corners needs.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, kRoundedLogoSide, kRoundedLogoSide), 20, 20);
    const QPixmap logo = nuvelaLogo(kRoundedLogoSide);
    // The clip applies to what is drawn after it. The logo is then stretched to the full square,
    // so one that is not square would lose its proportions here; without a logo the same shape is
    // filled with the main colour, so the result is never an empty picture.
    p.setClipPath(rounded);
    if (!logo.isNull())
        p.drawPixmap(QRect(0, 0, kRoundedLogoSide, kRoundedLogoSide), logo);
    else
        p.fillPath(rounded, QColor::fromRgba(AppTheme::kMain));
    // The painter has to let go of the pixmap before it is returned; otherwise it would still be
    // active on it while the return value is made.
    p.end();
    return out;
}

// Follows the same order as nuvelaLogo(): cache, ready rows, then painting. The key has no side in
// it because this picture has a single size.
QPixmap nuvelaRoundedLogo()
{
    const QString key = u"nuvela-logo-rounded"_s;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    ensureBundledAssets();
    pixmap = readyRoundedLogo();
    if (pixmap.isNull())
        pixmap = drawnRoundedLogo();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

namespace {

// Sizes are pixels at scale 1.0, and the scale is applied where they are used. styleSheet() writes
// one rule for each row and textStyle() searches the same rows, so a row added here reaches both.
// The name becomes the value of a widget's "textStyle" property and is put between quotes in the
// sheet unescaped, so it must not contain a quote.
constexpr AppTheme::TextStyle kStyles[] = {
    {"displayLarge", 32, QFont::Bold, AppTheme::kText},
    {"displayMedium", 28, QFont::Bold, AppTheme::kText},
    {"displaySmall", 24, QFont::Bold, AppTheme::kText},
    {"headlineMedium", 20, QFont::DemiBold, AppTheme::kText},
    {"headlineSmall", 18, QFont::DemiBold, AppTheme::kText},
    {"titleLarge", 16, QFont::DemiBold, AppTheme::kText},
    {"titleMedium", 14, QFont::Medium, AppTheme::kText},
    {"titleSmall", 14, QFont::Medium, AppTheme::kText},
    {"bodyLarge", 16, QFont::Normal, AppTheme::kText},
    {"bodyMedium", 14, QFont::Normal, AppTheme::kText},
    {"bodySmall", 12, QFont::Normal, AppTheme::kSecondaryText},
};

// Set by AppTheme::apply() and read by scaledPx(), font() and, through them, css(). Until the
// first apply() it is 1.0, so sheets and fonts made earlier have their base sizes.
double g_textScale = 1.0;

// The property that keeps a widget's style sheet template.
constexpr char kStyleTemplateProperty[] = "nuvelaStyleTemplate";

// Maps the word after "@" in a sheet template to its colour. css() reads a token as an ASCII
// letter followed by ASCII letters and digits, so a name with a dash or an underscore could not be
// reached. "leading" and "trailing" are taken as sides before this table is asked, so they cannot
// name colours. Lookup is case-sensitive, and the table is built on the first call.
const QHash<QString, QRgb> &colorTokens()
{
    static const QHash<QString, QRgb> tokens{
        {u"main"_s, AppTheme::kMain},
        {u"second"_s, AppTheme::kSecond},
        {u"error"_s, AppTheme::kError},
        {u"surface"_s, AppTheme::kSurface},
        {u"page"_s, AppTheme::kPageBackground},
        {u"text"_s, AppTheme::kText},
        {u"secondaryText"_s, AppTheme::kSecondaryText},
        {u"muted"_s, AppTheme::kMuted},
        {u"border"_s, AppTheme::kBorder},
        {u"divider"_s, AppTheme::kDivider},
        {u"chipSelected"_s, AppTheme::kChipSelected},
        {u"warning"_s, AppTheme::kWarning},
        {u"info"_s, AppTheme::kInfo},
        {u"amber"_s, AppTheme::kAmber},
        {u"successDeep"_s, AppTheme::kSuccessDeep},
        {u"mainDeep"_s, AppTheme::kMainDeep},
        {u"warningInk"_s, AppTheme::kWarningInk},
        {u"greyTint"_s, AppTheme::kGreyTint},
        {u"cardTint"_s, AppTheme::kCardTint},
        {u"medicalBadgeBorder"_s, AppTheme::kMedicalBadgeBorder},
        {u"lockSet"_s, AppTheme::kLockSet},
        {u"snackBar"_s, AppTheme::kSnackBar},
        {u"locationOff"_s, AppTheme::kLocationOff},
        {u"locationTint"_s, AppTheme::kLocationTint},
        {u"recoveryQr"_s, AppTheme::kRecoveryQr},
        {u"recoveryVerified"_s, AppTheme::kRecoveryVerified},
        {u"successGreen"_s, AppTheme::kSuccessGreen},
        {u"scanGlow"_s, AppTheme::kScanGlow},
        {u"successTint"_s, AppTheme::kSuccessTint},
        {u"pendingAmber"_s, AppTheme::kPendingAmber},
        {u"pendingTint"_s, AppTheme::kPendingTint},
        {u"pendingBox"_s, AppTheme::kPendingBox},
        {u"offlineBlue"_s, AppTheme::kOfflineBlue},
        {u"offlineTint"_s, AppTheme::kOfflineTint},
        {u"offlineBox"_s, AppTheme::kOfflineBox},
        {u"errorStrong"_s, AppTheme::kErrorStrong},
        {u"successDark"_s, AppTheme::kSuccessDark},
        {u"pendingDark"_s, AppTheme::kPendingDark},
        {u"errorTint"_s, AppTheme::kErrorTint},
        {u"destructive"_s, AppTheme::kDestructive},
        {u"statusGreen"_s, AppTheme::kStatusGreen},
        {u"statusAmber"_s, AppTheme::kStatusAmber},
        {u"statusBlue"_s, AppTheme::kStatusBlue},
        {u"statusRed"_s, AppTheme::kStatusRed},
        {u"counterLate"_s, AppTheme::kCounterLate},
        {u"counterSick"_s, AppTheme::kCounterSick},
        {u"counterVacation"_s, AppTheme::kCounterVacation},
        {u"counterAbsent"_s, AppTheme::kCounterAbsent},
        {u"counterHolidayWorked"_s, AppTheme::kCounterHolidayWorked},
        {u"counterHolidayTotal"_s, AppTheme::kCounterHolidayTotal},
        {u"signatureNote"_s, AppTheme::kSignatureNote},
        {u"channelBlue"_s, AppTheme::kChannelBlue},
        {u"channelWhatsapp"_s, AppTheme::kChannelWhatsapp},
        {u"channelEmail"_s, AppTheme::kChannelEmail},
        {u"channelOff"_s, AppTheme::kChannelOff},
        {u"sendSheetTop"_s, AppTheme::kSendSheetTop},
        {u"sendSheetBottom"_s, AppTheme::kSendSheetBottom},
        {u"sendSheetTitle"_s, AppTheme::kSendSheetTitle},
        {u"savePendingText"_s, AppTheme::kSavePendingText},
        {u"savePendingBox"_s, AppTheme::kSavePendingBox},
        {u"saveSavingText"_s, AppTheme::kSaveSavingText},
        {u"saveSavingBox"_s, AppTheme::kSaveSavingBox},
        {u"saveDoneText"_s, AppTheme::kSaveDoneText},
        {u"saveDoneBox"_s, AppTheme::kSaveDoneBox},
        {u"saveErrorText"_s, AppTheme::kSaveErrorText},
        {u"saveErrorBox"_s, AppTheme::kSaveErrorBox},
        {u"alarm"_s, AppTheme::kAlarm},
        {u"emergencyVideo"_s, AppTheme::kEmergencyVideo},
        {u"emergencyTitle"_s, AppTheme::kEmergencyTitle},
        {u"emergencyTab"_s, AppTheme::kEmergencyTab},
        {u"emergencyNotice"_s, AppTheme::kEmergencyNotice},
        {u"dialPolice"_s, AppTheme::kDialPolice},
        {u"dialFire"_s, AppTheme::kDialFire},
        {u"dialRescue"_s, AppTheme::kDialRescue},
        {u"emergencyRecord"_s, AppTheme::kEmergencyRecord},
        // The owner's emergency sheet: its location action; the quick
        // search's "show all" row (style sheets only).
        {u"emergencyLocation"_s, 0xFF7B1FA2},
        {u"searchHeaderTint"_s, 0xFFE3F2FD},
        {u"allergySurface"_s, AppTheme::kAllergySurface},
        {u"allergyBorder"_s, AppTheme::kAllergyBorder},
        {u"allergyText"_s, AppTheme::kAllergyText},
        {u"vacationSurface"_s, AppTheme::kVacationSurface},
        {u"vacationText"_s, AppTheme::kVacationText},
        {u"sickSurface"_s, AppTheme::kSickSurface},
        {u"sickText"_s, AppTheme::kSickText},
        {u"success"_s, AppTheme::kSuccess},
        {u"onTheWaySurface"_s, AppTheme::kOnTheWaySurface},
        {u"onTheWayText"_s, AppTheme::kOnTheWayText},
        {u"medicalBadge"_s, AppTheme::kMedicalBadge},
        {u"medicalBadgeText"_s, AppTheme::kMedicalBadgeText},
        {u"errorText"_s, AppTheme::kErrorText},
        {u"errorTextDark"_s, AppTheme::kErrorTextDark},
        {u"errorBoxTint"_s, AppTheme::kErrorBoxTint},
        {u"disabledText"_s, AppTheme::kDisabledText},
        {u"infoTint"_s, AppTheme::kInfoTint},
        {u"mainTint"_s, AppTheme::kMainTint},
        {u"heading"_s, AppTheme::kHeading},
        {u"danger"_s, AppTheme::kDanger},
        {u"handle"_s, AppTheme::kHandle},
        {u"successText"_s, AppTheme::kSuccessText},
        {u"successChip"_s, AppTheme::kSuccessChip},
        {u"successNote"_s, AppTheme::kSuccessNote},
        {u"warningIcon"_s, AppTheme::kWarningIcon},
        {u"noticeTint"_s, AppTheme::kNoticeTint},
        {u"hoverGrey"_s, AppTheme::kHoverGrey},
        {u"inactive"_s, AppTheme::kInactive},
        {u"discouraged"_s, AppTheme::kDiscouraged},
        {u"lockBackdrop"_s, AppTheme::kLockBackdrop},
        {u"offlineBanner"_s, AppTheme::kOfflineBanner},
        {u"tabletAccent"_s, AppTheme::kTabletAccent},
        {u"tabletTint"_s, AppTheme::kTabletTint},
        {u"tabletBorder"_s, AppTheme::kTabletBorder},
        {u"supportAccent"_s, AppTheme::kSupportAccent},
        {u"parentRole"_s, AppTheme::kParentRole},
        {u"employeeRole"_s, AppTheme::kEmployeeRole},
        {u"managerRole"_s, AppTheme::kManagerRole},
        {u"impersonationButton"_s, AppTheme::kImpersonationButton},
        {u"impersonationInk"_s, AppTheme::kImpersonationInk},
        {u"drawerDarkBand"_s, AppTheme::kDrawerDarkBand},
        {u"ratingAmber"_s, AppTheme::kRatingAmber},
        {u"ratingGreen"_s, AppTheme::kRatingGreen},
        {u"hoverTint"_s, AppTheme::kHoverTint},
        {u"placeholderIcon"_s, AppTheme::kPlaceholderIcon},
        {u"placeholderText"_s, AppTheme::kPlaceholderText},
        {u"avatarBackground"_s, AppTheme::kAvatarBackground},
        {u"avatarInk"_s, AppTheme::kAvatarInk},
        {u"accentBlue"_s, AppTheme::kAccentBlue},
        {u"accentGreen"_s, AppTheme::kAccentGreen},
        {u"onboardingVioletFrom"_s, AppTheme::kOnboardingVioletFrom},
        {u"onboardingVioletTo"_s, AppTheme::kOnboardingVioletTo},
        {u"onboardingGreenFrom"_s, AppTheme::kOnboardingGreenFrom},
        {u"onboardingGreenTo"_s, AppTheme::kOnboardingGreenTo},
        {u"onboardingBlueFrom"_s, AppTheme::kOnboardingBlueFrom},
        {u"onboardingBlueTo"_s, AppTheme::kOnboardingBlueTo},
        {u"onboardingOrangeFrom"_s, AppTheme::kOnboardingOrangeFrom},
        {u"onboardingOrangeTo"_s, AppTheme::kOnboardingOrangeTo},
        {u"whatsApp"_s, AppTheme::kWhatsApp},
        {u"channelPush"_s, AppTheme::kChannelPush},
        {u"parentMessage"_s, AppTheme::kParentMessage},
        {u"parentMessageTint"_s, AppTheme::kParentMessageTint},
        {u"parentMessageBorder"_s, AppTheme::kParentMessageBorder},
        {u"incidentBehavioral"_s, AppTheme::kIncidentBehavioral},
        {u"incidentSafety"_s, AppTheme::kIncidentSafety},
        {u"staffHoursYellow"_s, AppTheme::kStaffHoursYellow},
        {u"dashBlue"_s, AppTheme::kDashBlue},
        {u"dashBlueSurface"_s, AppTheme::kDashBlueSurface},
        {u"dashGreen"_s, AppTheme::kDashGreen},
        {u"dashGreenSurface"_s, AppTheme::kDashGreenSurface},
        {u"dashRed"_s, AppTheme::kDashRed},
        {u"dashRedSurface"_s, AppTheme::kDashRedSurface},
        {u"dashTeal"_s, AppTheme::kDashTeal},
        {u"dashTealSurface"_s, AppTheme::kDashTealSurface},
        {u"dashAmber"_s, AppTheme::kDashAmber},
        {u"dashAmberSurface"_s, AppTheme::kDashAmberSurface},
        {u"dashOrange"_s, AppTheme::kDashOrange},
        {u"dashOrangeSurface"_s, AppTheme::kDashOrangeSurface},
        {u"dashPurple"_s, AppTheme::kDashPurple},
        {u"dashPurpleSurface"_s, AppTheme::kDashPurpleSurface},
        {u"dashPink"_s, AppTheme::kDashPink},
        {u"dashDeepOrange"_s, AppTheme::kDashDeepOrange},
        {u"dashDarkBlue"_s, AppTheme::kDashDarkBlue},
        {u"dashAttentionBox"_s, AppTheme::kDashAttentionBox},
        // The staff member's personal pages.
        {u"declinedOrange"_s, AppTheme::kDeclinedOrange},
        {u"turnCompleted"_s, AppTheme::kTurnCompleted},
        {u"turnManual"_s, AppTheme::kTurnManual},
        {u"turnOther"_s, AppTheme::kTurnOther},
        {u"rotaBoy"_s, AppTheme::kRotaBoy},
        {u"rotaGirl"_s, AppTheme::kRotaGirl},
        {u"rotaCurrentDate"_s, AppTheme::kRotaCurrentDate},
        {u"rotaCurrentStar"_s, AppTheme::kRotaCurrentStar},
        {u"medicalNoteBox"_s, AppTheme::kMedicalNoteBox},
        {u"medicalPhotoBox"_s, AppTheme::kMedicalPhotoBox},
        // Morning board and smart alerts.
        {u"boardChildren"_s, AppTheme::kBoardChildren},
        {u"boardStaff"_s, AppTheme::kBoardStaff},
        {u"boardAbsence"_s, AppTheme::kBoardAbsence},
        {u"boardDebts"_s, AppTheme::kBoardDebts},
        {u"boardMessages"_s, AppTheme::kBoardMessages},
        {u"boardClasses"_s, AppTheme::kBoardClasses},
        {u"boardShortText"_s, AppTheme::kBoardShortText},
        {u"boardOkText"_s, AppTheme::kBoardOkText},
        {u"alertOrange"_s, AppTheme::kAlertOrange},
        {u"alertDeepPurple"_s, AppTheme::kAlertDeepPurple},
        {u"alertRed"_s, AppTheme::kAlertRed},
        {u"alertDarkAmber"_s, AppTheme::kAlertDarkAmber},
        {u"alertTeal"_s, AppTheme::kAlertTeal},
        {u"alertDarkRed"_s, AppTheme::kAlertDarkRed},
        {u"alertIndigo"_s, AppTheme::kAlertIndigo},
        {u"alertBlue"_s, AppTheme::kAlertBlue},
        {u"greyText"_s, AppTheme::kGreyText},
        {u"inkDark"_s, AppTheme::kInkDark},
        {u"unreadText"_s, AppTheme::kUnreadText},
        {u"rowTint"_s, AppTheme::kRowTint},
        {u"amberBorder"_s, AppTheme::kAmberBorder},
        {u"amberInk"_s, AppTheme::kAmberInk},
        {u"noteAmberInk"_s, AppTheme::kNoteAmberInk},
        {u"buttonDisabled"_s, AppTheme::kButtonDisabled},
        {u"emergencyPage"_s, AppTheme::kEmergencyPage},
        {u"emptyBox"_s, AppTheme::kEmptyBox},
        {u"photoPlaceholder"_s, AppTheme::kPhotoPlaceholder},
        {u"indigo"_s, AppTheme::kIndigo},
        {u"indigoTint"_s, AppTheme::kIndigoTint},
        {u"indigoBorder"_s, AppTheme::kIndigoBorder},
        {u"indigoBorderStrong"_s, AppTheme::kIndigoBorderStrong},
        {u"restDayTint"_s, AppTheme::kRestDayTint},
        {u"femaleChip"_s, AppTheme::kFemaleChip},
        {u"blueGrey"_s, AppTheme::kBlueGrey},
        {u"overCapacity"_s, AppTheme::kOverCapacity},
        {u"withinCapacity"_s, AppTheme::kWithinCapacity},
        {u"validTint"_s, AppTheme::kValidTint},
        {u"expiringTint"_s, AppTheme::kExpiringTint},
        {u"inactiveTint"_s, AppTheme::kInactiveTint},
        {u"allergyOutline"_s, AppTheme::kAllergyOutline},
        {u"slateHover"_s, AppTheme::kSlateHover},
        {u"slateTint"_s, AppTheme::kSlateTint},
        {u"slate"_s, AppTheme::kSlate},
        {u"noCentreInk"_s, AppTheme::kNoCentreInk},
        {u"tileIdle"_s, AppTheme::kTileIdle},
        {u"hardenedTint"_s, AppTheme::kHardenedTint},
        {u"hardenedBorder"_s, AppTheme::kHardenedBorder},
        {u"templateTile"_s, AppTheme::kTemplateTile},
        {u"templateTileBorder"_s, AppTheme::kTemplateTileBorder},
        {u"codeBadgeInk"_s, AppTheme::kCodeBadgeInk},
        {u"guidanceTint"_s, AppTheme::kGuidanceTint},
        {u"guidanceBorder"_s, AppTheme::kGuidanceBorder},
        {u"guidanceInk"_s, AppTheme::kGuidanceInk},
        {u"calloutInk"_s, AppTheme::kCalloutInk},
        {u"calloutTealBorder"_s, AppTheme::kCalloutTealBorder},
        {u"calloutTealInk"_s, AppTheme::kCalloutTealInk},
        {u"rejectedRed"_s, AppTheme::kRejectedRed},
        {u"waitingDeepOrange"_s, AppTheme::kWaitingDeepOrange},
        {u"activities"_s, AppTheme::kActivities},
        {u"activeDot"_s, AppTheme::kActiveDot},
    };
    return tokens;
}

// Gives "#rrggbb": 0xFFCBD5E0 becomes "#cbd5e0". The alpha byte is dropped, so a translucent
// colour passed through here ends up opaque in the sheet.
QString hex(QRgb rgb)
{
    return QColor(rgb).name();
}

} // namespace

// Compares names exactly and returns null for an unknown one, so callers need a fallback. The
// pointer leads into the constant table: it stays valid for the whole run and must not be deleted.
const AppTheme::TextStyle *AppTheme::textStyle(const QString &name)
{
    for (const TextStyle &style : kStyles) {
        if (name == QLatin1String(style.name))
            return &style;
    }
    return nullptr;
}

QPalette AppTheme::lightPalette()
{
    QPalette p;
    // setColor() without a group writes the active, inactive and disabled groups alike, so each
    // colour below also sets the disabled look until a later line changes it.
    const QColor text(kText);
    p.setColor(QPalette::Window, QColor(kPageBackground));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(kSurface));
    p.setColor(QPalette::AlternateBase, QColor(kPageBackground));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(kSurface));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(kMain));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Tooltips are inverted, the text colour serving as their background, to agree with the
    // QToolTip rule in styleSheet().
    p.setColor(QPalette::ToolTipBase, text);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(kMuted));
    p.setColor(QPalette::Link, QColor(kMain));
    // These must follow the calls without a group above, which would otherwise overwrite the muted
    // colour with the normal one.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(kMuted));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(kMuted));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(kMuted));
    return p;
}

// Builds the sheet from the top down, and the order counts: where two rules weigh the same, the
// later one wins. Sizes written with px() use the textScale argument, not g_textScale. The text
// goes through css() once at the end, so weights are written here as plain theme numbers and must
// not be mapped beforehand.
QString AppTheme::styleSheet(double textScale)
{
    const auto px = [textScale](int size) -> QString {
        // Rounds to whole pixels, halves upwards: 14 at a scale of 1.25 is 17.5 and becomes
        // "18px", while 16 becomes "20px".
        return QString::number(std::lround(size * textScale)) + u"px"_s;
    };
    QString css;
    // This has to stay the first rule. "QWidget" and "QPushButton" weigh the same in a sheet, so
    // placed later it would replace the white button text and the button and input font sizes with
    // these general values.
    css += u"QWidget { color: %1; font-size: %2; }\n"_s.arg(hex(kText), px(14));
    // A text style is written on the kinds that carry one (labels and check
    // boxes): Qt matches a rule of any kind ("*[textStyle=...]") against every
    // widget, reading the property of each by name through all the
    // properties its class declares.
    for (const TextStyle &style : kStyles) {
        // Writes one rule per row of kStyles: displayLarge at a scale of 1.5 gives 48px and weight
        // 700. Both selectors use %1, which arg() replaces wherever it occurs. The attribute makes
        // the rule outweigh the general QWidget rule.
        css += u"QLabel[textStyle=\"%1\"], QCheckBox[textStyle=\"%1\"] { font-size: %2; font-weight: %3;"
               u" color: %4; }\n"_s.arg(QLatin1String(style.name), px(style.pixelSize),
                                        QString::number(static_cast<int>(style.weight)), hex(style.color));
    }
    // App bar.
    css += u"QFrame#NuvelaAppBar { background: %1; border: none; }\n"
           u"QLabel#NuvelaAppBarTitle { font-size: %2; font-weight: 600; color: %3; }\n"_s.arg(hex(kSurface), px(18),
                                                                                               hex(kText));
    // Cards, by their class: a rule on a property ("QFrame[card=...]") would
    // have every frame, labels included, read it by name while styled.
    css += u"nuvela--CardFrame { background: %1; border-radius: 16px; border: none; }\n"_s.arg(hex(kSurface));
    // Filled, outlined and text buttons. Without a text-align of its own, a
    // style-sheeted button with an icon draws, right to left, the icon in the
    // middle and the text against the far edge; centred, the two stay
    // together. A button's own text-align still wins.
    css += u"QPushButton { background: %1; color: white; font-size: %2; font-weight: 600;"
           u" border: none; border-radius: 12px; padding: 14px 24px; text-align: center; }\n"
           u"QPushButton:disabled { background: %3; color: white; }\n"
           u"QPushButton:hover:!disabled { background: %4; }\n"_s.arg(
               hex(kMain), px(16), QColor(kMain).lighter(135).name(), QColor(kMain).darker(108).name());
    // The attribute outweighs plain "QPushButton", so this changes what it names and keeps the
    // filled button's radius, padding and font size. Its hover rule only ties with
    // "QPushButton:hover:!disabled", two qualifiers against two, so it must stay below the filled
    // rules or hovering would bring the filled colour back.
    css += u"QPushButton[buttonStyle=\"outlined\"] { background: transparent; color: %1;"
           u" font-weight: 500; border: 1px solid %2; }\n"
           u"QPushButton[buttonStyle=\"outlined\"]:hover { background: %3; }\n"_s.arg(hex(kMain), hex(kBorder),
                                                                                      hex(kPageBackground));
    // Shared by push buttons and tool buttons. The tool button rule further down is less specific,
    // so this padding, colour and hover background hold although that rule comes later; its 20px
    // radius still applies, as nothing here sets one for tool buttons.
    css += u"QPushButton[buttonStyle=\"text\"], QToolButton[buttonStyle=\"text\"] { background: transparent;"
           u" color: %1; font-size: %2; font-weight: 500; border: none; padding: 8px 12px; }\n"
           u"QPushButton[buttonStyle=\"text\"]:hover, QToolButton[buttonStyle=\"text\"]:hover"
           u" { background: %3; }\n"_s.arg(hex(kMain), px(14), hex(kPageBackground));
    // Light buttons: dark text on a pale background. A button that keeps a
    // light background of its own (a white chip, a tinted row) takes this
    // role for its text, which the filled look above makes white.
    css += u"QPushButton[buttonStyle=\"light\"] { background: %1; color: %2; font-weight: 500;"
           u" border: 1px solid %3; }\n"
           u"QPushButton[buttonStyle=\"light\"]:hover:!disabled { background: %4; }\n"
           u"QPushButton[buttonStyle=\"light\"]:disabled { background: %5; color: %6; }\n"_s.arg(
               hex(kMainTint), hex(kText), hex(kBorder), QColor(kMainTint).darker(106).name(), hex(kGreyTint),
               hex(kDisabledText));
    // A removal or a sign-out asked for in a dialog: dark text on pale red,
    // as plain to see as the way back beside it and not mistaken for it.
    css += u"QPushButton[buttonStyle=\"destructive\"] { background: %1; color: %2; font-weight: 500;"
           u" border: none; }\n"
           u"QPushButton[buttonStyle=\"destructive\"]:hover:!disabled { background: %3; }\n"
           u"QPushButton[buttonStyle=\"destructive\"]:disabled { background: %4; color: %5; }\n"_s.arg(
               hex(kError), hex(kText), QColor(kError).darker(108).name(), hex(kGreyTint), hex(kDisabledText));
    // The base for tool buttons without a buttonStyle. Its radius and padding are plain pixels, so
    // they stay put when the text scale grows.
    css += u"QToolButton { background: transparent; border: none; border-radius: 20px; padding: 6px; }\n"
           u"QToolButton:hover { background: %1; }\n"_s.arg(hex(kDivider));
    // Inputs.
    css += u"QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox { background: %1;"
           u" border: 1px solid %2; border-radius: 12px; padding: 12px; font-size: %3; }\n"
           u"QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus"
           u" { border: 2px solid %4; }\n"
           u"QComboBox::drop-down { border: none; width: 32px; }\n"
           u"QComboBox::down-arrow { image: url(:/icons/arrow_drop_down.svg); width: 20px; height: 20px; }\n"_s.arg(
               hex(kSurface), hex(kBorder), px(16), hex(kMain));
    // A number field drawn by the sheet above needs its step buttons drawn
    // too: Qt would leave them as thin lines too small to press. They stand
    // at the trailing edge, up over down.
    css += u"QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border; width: 28px;"
           u" border: none; background: transparent; }\n"
           u"QSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 12px; }\n"
           u"QSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: 12px; }\n"
           u"QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: %1; }\n"
           u"QSpinBox::up-button:pressed, QSpinBox::down-button:pressed { background: %2; }\n"
           u"QSpinBox::up-arrow { image: url(:/icons/arrow_drop_up.svg); width: 20px; height: 20px; }\n"
           u"QSpinBox::down-arrow { image: url(:/icons/arrow_drop_down.svg); width: 20px; height: 20px; }\n"
           u"QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off, QSpinBox::down-arrow:disabled,"
           u" QSpinBox::down-arrow:off { image: none; }\n"_s.arg(hex(kDivider), hex(kBorder));
    // Check boxes, dialogs, scroll areas, tooltips.
    css += u"QDialog { background: %1; border-radius: 20px; }\n"
           u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }\n"
           u"QToolTip { background: %2; color: white; border: none; padding: 6px; }\n"_s.arg(hex(kSurface), hex(kText));
    // Thin scroll bars without arrows, on whichever side the text direction puts them.
    css +=
        u"QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px; }\n"
        u"QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px 4px; }\n"
        u"QScrollBar::handle { background: %1; border-radius: 3px; min-height: 40px; min-width: 40px; }\n"
        u"QScrollBar::handle:hover { background: %2; }\n"
        u"QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }\n"
        u"QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"_s.arg(hex(0xFFCBD5E0), hex(0xFFA0AEC0));
    // The base for plain boxes and switches alike: the switch rules below carry an attribute, so
    // their 40x22 pill replaces this 22x22 square, while the 10px spacing stays. None of these
    // sizes follow the text scale.
    css += u"QCheckBox { spacing: 10px; }\n"
           u"QCheckBox::indicator { width: 22px; height: 22px; }\n"_s;
    // Switches: a pill with a white knob at the end that is on; a screen may
    // give the pill another size or colour. The knob's side follows the text
    // direction (the control policy marks a left-to-right switch).
    css += u"QCheckBox[toggleStyle=\"switch\"]::indicator { width: 40px; height: 22px; border-radius: 11px;"
           u" background: %1; image: url(:/icons/switch_knob_right.svg); }\n"
           u"QCheckBox[toggleStyle=\"switch\"]::indicator:checked { background: %2;"
           u" image: url(:/icons/switch_knob_left.svg); }\n"
           u"QCheckBox[toggleStyle=\"switch\"]::indicator:disabled { background: %3; }\n"
           u"QCheckBox[toggleStyle=\"switch\"]::indicator:checked:disabled { background: %4; }\n"
           u"QCheckBox[toggleStyle=\"switch\"][leftToRight=\"true\"]::indicator"
           u" { image: url(:/icons/switch_knob_left.svg); }\n"
           u"QCheckBox[toggleStyle=\"switch\"][leftToRight=\"true\"]::indicator:checked"
           u" { image: url(:/icons/switch_knob_right.svg); }\n"_s.arg(hex(kBorder), hex(kMain), hex(kDivider),
                                                                      QColor(kMain).lighter(135).name());
    // Its weights as the theme names them (the sheet has no other tokens).
    return AppTheme::css(css);
}

// Returns no value for an unknown name instead of a default colour, which lets css() tell a colour
// token from other text after an "@".
std::optional<QRgb> AppTheme::color(QStringView name)
{
    const auto &tokens = colorTokens();
    // The table is keyed by QString, so the view is copied into one for the lookup.
    const auto it = tokens.constFind(name.toString());
    if (it == tokens.constEnd())
        return std::nullopt;
    return *it;
}

int AppTheme::scaledPx(int basePx)
{
    return std::max(1, static_cast<int>(std::lround(basePx * g_textScale)));
}

// Takes the scale in force at the moment of the call. A font already handed out does not change
// when apply() sets another scale, so its owner has to ask again.
QFont AppTheme::font(int basePx, QFont::Weight weight)
{
    QFont f;
    f.setFamilies(fontFamilies());
    f.setPixelSize(scaledPx(basePx));
    // The weight goes through appFontWeight(), as numeric weights in sheets do in css(), so the
    // same theme weight looks alike whether it comes from a font or a sheet.
    f.setWeight(QFont::Weight(appFontWeight(weight)));
    return f;
}

namespace {

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit() would also accept digits of other scripts, which toInt() does not read;
    // css() passes it the run found with this test.
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(QChar c)
{
    // Limited to ASCII so that a token name ends at a Hebrew letter, which QChar::isLetter() would
    // take as part of it.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The blanks a style sheet may hold around a colon.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// The end of the digits that start at `from` (`from` itself when none do).
qsizetype digitsEnd(QStringView text, qsizetype from)
{
    // The bound is tested before the character is read, so a run that reaches the end of the text
    // returns its size, a position callers must check before reading there.
    while (from < text.size() && isAsciiDigit(text[from]))
        ++from;
    return from;
}

} // namespace

// Expands "@fs(N)", "@leading", "@trailing", "@colour" and numeric font weights; other text is
// copied unchanged. At a scale of 1.25, "margin-@trailing: @fs(14);" becomes "margin-right:
// 18px;". Expand a template, not an earlier result: the sizes are already fixed in the result, and
// its weights would be mapped a second time.
QString AppTheme::css(QStringView styleTemplate)
{
    // Every screen's sheets pass here as they are made: read in one pass,
    // without an expression.
    static constexpr QStringView kFontWeight = u"font-weight";
    const QStringView text = styleTemplate;
    QString out;
    out.reserve(text.size());
    // `from` is the start of the text not yet copied and `at` the character being examined, with
    // from <= at throughout. What lies between them is plain text waiting to be copied in one
    // piece.
    qsizetype from = 0;
    qsizetype at = 0;
    // Call this with `at` on the first character of the token and `end` just past its last. It
    // copies the waiting text, adds the replacement and moves both positions beyond the token, so
    // replacement text is never searched for tokens.
    const auto replace = [&](qsizetype end, const QString &with) {
        out += text.sliced(from, at - from);
        out += with;
        from = at = end;
    };
    while (at < text.size()) {
        const QChar c = text[at];
        if (c == u'@') {
            // "@fs(N)".
            if (text.sliced(at).startsWith(u"@fs(")) {
                // Four is the length of "@fs(".
                const qsizetype digits = at + 4;
                const qsizetype end = digitsEnd(text, digits);
                // Needs at least one digit and a closing bracket straight after. "@fs()" and
                // "@fs(1.5)" fail, fall through to the name branch as the name "fs", match no
                // colour and stay as written.
                if (end > digits && end < text.size() && text[end] == u')') {
                    // "@fs(14)" at a scale of 1.25 gives "18px". A number too large for int reads
                    // as 0, which scaledPx() raises to "1px".
                    replace(end + 1, QString::number(scaledPx(text.sliced(digits, end - digits).toInt())) + u"px"_s);
                    continue;
                }
            }
            // "@name".
            if (at + 1 < text.size() && isAsciiLetter(text[at + 1])) {
                // Takes the longest run of letters and digits, so "@mainTint" is one name and not
                // "@main" followed by "Tint". The first letter has been checked already, hence the
                // start at at + 2.
                qsizetype end = at + 2;
                while (end < text.size() && (isAsciiLetter(text[end]) || isAsciiDigit(text[end])))
                    ++end;
                const QStringView name = text.sliced(at + 1, end - at - 1);
                if (name == u"leading") {
                    // css() is given no widget, so "leading" is left and "trailing" is right
                    // whatever direction the widget has.
                    replace(end, u"left"_s);
                } else if (name == u"trailing") {
                    replace(end, u"right"_s);
                } else if (const std::optional<QRgb> rgb = color(name)) {
                    replace(end, hex(*rgb));
                } else {
                    // An unknown name stays in the sheet as written. `from` does not move, so the
                    // name is copied along with the plain text around it.
                    at = end;
                }
                // `at` already stands on the next unread character. Going on to the ++at below
                // would step over it and miss the second token in "@main@text".
                continue;
            }
        } else if (c == u'f' && text.sliced(at).startsWith(kFontWeight)) {
            // A numeric "font-weight: N".
            qsizetype end = at + kFontWeight.size();
            while (end < text.size() && isBlank(text[end]))
                ++end;
            if (end < text.size() && text[end] == u':') {
                ++end;
                while (end < text.size() && isBlank(text[end]))
                    ++end;
                // Everything from "font-weight" up to here, colon and blanks included, is put back
                // as it was written; the digits alone are replaced.
                const qsizetype digitsFrom = end;
                end = digitsEnd(text, digitsFrom);
                // A weight given as a word, such as "bold", has no digits here and is left alone.
                if (end > digitsFrom) {
                    replace(end,
                            text.sliced(at, digitsFrom - at).toString()
                                + QString::number(appFontWeight(text.sliced(digitsFrom, end - digitsFrom).toInt())));
                    continue;
                }
            }
        }
        // Moves by one character even after a "font-weight" that did not match, so a token
        // standing where its number would be is still found. An "@" without a letter after it also
        // ends up here as plain text.
        ++at;
    }
    // Copies what follows the last token. Without any token `from` is still 0 and the whole
    // template is copied; if the template ends in a token this adds nothing.
    out += text.sliced(from);
    return out;
}

// Use this instead of setStyleSheet() for a sheet with tokens: apply() finds the widgets to
// refresh by the property set here, and a sheet set directly keeps its old sizes. A second call
// replaces the template. A null widget is ignored.
void AppTheme::setStyle(QWidget *widget, const QString &styleTemplate)
{
    if (!widget)
        return;
    // The template is kept because the expanded sheet cannot be scaled again: "18px" no longer
    // shows that it came from "@fs(14)".
    widget->setProperty(kStyleTemplateProperty, styleTemplate);
    widget->setStyleSheet(css(styleTemplate));
}

// Sets the property that the switch rules in styleSheet() select on. Those rules name QCheckBox,
// so on another kind of widget the property has no effect in that sheet.
void AppTheme::setSwitchLook(QWidget *checkBox)
{
    if (!checkBox)
        return;
    checkBox->setProperty("toggleStyle", u"switch"_s);
    // Qt matches sheet rules when it polishes a widget and does not look again when a property
    // changes. A widget already polished must therefore be unpolished and polished once more; one
    // not yet polished will pick up the property at its first polish.
    if (checkBox->testAttribute(Qt::WA_WState_Polished)) {
        checkBox->style()->unpolish(checkBox);
        checkBox->style()->polish(checkBox);
    }
}

QString AppTheme::fontFamily()
{
    // The bundled resources have to be registered before the fonts can be read from them;
    // fontFamilies() keeps the same order.
    ensureBundledAssets();
    return registerBundledFonts();
}

QStringList AppTheme::fontFamilies()
{
    ensureBundledAssets();
    return appFontFamilies();
}

// An unknown name gives 14 pixels at normal weight, the values of bodyMedium, so a mistyped name
// shows as ordinary text and not as an error. The style's colour is not part of a QFont and has to
// come from the sheet or the palette.
QFont AppTheme::font(const QString &styleName)
{
    QFont f;
    f.setFamilies(fontFamilies());
    const TextStyle *style = textStyle(styleName);
    // Rounds as scaledPx() does but without its minimum of 1. titleLarge at a scale of 1.25 is 16
    // * 1.25 = 20 pixels.
    f.setPixelSize(std::lround((style ? style->pixelSize : 14) * g_textScale));
    f.setWeight(QFont::Weight(appFontWeight(style ? style->weight : QFont::Normal)));
    return f;
}

// Can be called again to change the text scale while windows are open. textScale must be positive,
// as the font sizes are multiplied by it. Fonts that widgets got from font() are not renewed here;
// sheets set through setStyle() are.
void AppTheme::apply(QApplication *app, double textScale)
{
    if (!app)
        return;
    // Comes first because the application sheet names ":/icons/" pictures and the font families
    // are loaded from the same resources.
    ensureBundledAssets();
    // Must be set before the loop at the end, whose css() calls read the scale from here and not
    // from the argument.
    g_textScale = textScale;
    if (!qobject_cast<ReadingDirectionStyle *>(QApplication::style()))
        QApplication::setStyle(new ReadingDirectionStyle);
    // Set after the style, so that these colours have the last word over any the style brings.
    QApplication::setPalette(lightPalette());
    QFont base;
    base.setFamilies(fontFamilies());
    // The same 14 pixels as the QWidget rule in styleSheet(), so text drawn from the application
    // font and text drawn through the sheet have one size.
    base.setPixelSize(std::lround(14 * textScale));
    QApplication::setFont(base);
    app->setStyleSheet(styleSheet(textScale));
    // Sheets written with the theme's tokens follow the new scale.
    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        const QVariant styleTemplate = w->property(kStyleTemplateProperty);
        // The property is invalid on widgets that never went through setStyle(), and their sheets
        // are left as they are. An empty template is still valid and simply sets an empty sheet
        // again.
        if (styleTemplate.isValid())
            w->setStyleSheet(css(styleTemplate.toString()));
    }
}

// For code that works out sizes of its own. Nothing here announces a change, so a stored copy goes
// stale at the next apply().
double AppTheme::currentTextScale()
{
    return g_textScale;
}

} // namespace nuvela
