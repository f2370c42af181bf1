#pragma once

// The program's one look: a light theme on a muted blue-grey main colour,
// a dusty pink second colour, white surfaces and the bundled typeface for
// every text. It never follows the system's dark setting.
//
// Text styles are chosen by the widget property "textStyle" (for example
// label->setProperty("textStyle", "titleLarge")); the style sheet sizes
// them by the current text scale, so changing the scale resizes every text
// at once.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringView>

#include <optional>

class QApplication;
class QPalette;
class QWidget;

namespace nuvela {

// Makes sure the bundled fonts, icons and images are available as
// ":/<path below assets>" (safe to call again).
void ensureBundledAssets();

// The bundled logo ("assets/images/nuvela_logo.jpeg") drawn to fit a square
// of `side` pixels, decoded at that size and kept for the run. The sides the
// screens show (100 and 120) come bundled beside it as the pixels that
// decoding makes (assets/images/nuvela_logo_<side>.rgb32).
QPixmap nuvelaLogo(int side);

// The 100-pixel logo cut to a square with rounded corners (radius 20,
// transparent outside them): the sign-in screen's picture above its title.
// It comes bundled ready as the pixels drawnRoundedLogo() paints
// (assets/images/nuvela_logo_100_rounded.argb32), so the sign-in screen
// paints no clipped picture; it is drawn when they cannot be read.
QPixmap nuvelaRoundedLogo();
QPixmap drawnRoundedLogo();

class AppTheme {
public:
    // Colour tokens.
    static constexpr QRgb kMain = 0xFF7C9EB2;
    static constexpr QRgb kSecond = 0xFFE8B4B8;
    static constexpr QRgb kError = 0xFFE8A8A8;
    static constexpr QRgb kSurface = 0xFFFFFFFF;
    static constexpr QRgb kPageBackground = 0xFFF8F9FA;
    static constexpr QRgb kText = 0xFF4A5568;
    static constexpr QRgb kSecondaryText = 0xFF718096;
    static constexpr QRgb kMuted = 0xFF8896A6;
    static constexpr QRgb kBorder = 0xFFE2E8F0;
    static constexpr QRgb kDivider = 0xFFEDF2F7;
    static constexpr QRgb kChipSelected = 0xFFA8C5D8;
    // The soft yellow of warnings and pending states, the light blue of
    // notes and personal days, an amber for warning icons, the deeper ends
    // of the clock card's gradients and the ink of a warning banner.
    static constexpr QRgb kWarning = 0xFFF5D89A;
    static constexpr QRgb kInfo = 0xFFA8C5E8;
    static constexpr QRgb kAmber = 0xFFFFB300;
    static constexpr QRgb kSuccessDeep = 0xFF86BF9C;
    static constexpr QRgb kMainDeep = 0xFF5B7A8C;
    static constexpr QRgb kWarningInk = 0xFF8A5A00;
    // A grey placeholder circle, the tint of a contact card, the border of
    // a chosen medical chip, a set app lock, the snack bar's dark surface.
    static constexpr QRgb kGreyTint = 0xFFEEEEEE;
    static constexpr QRgb kCardTint = 0xFFF5F6F8;
    static constexpr QRgb kMedicalBadgeBorder = 0xFFFFB74D;
    static constexpr QRgb kLockSet = 0xFF38A169;
    static constexpr QRgb kSnackBar = 0xFF323232;
    // The location recovery sheet: the location-off icon and its message
    // box, the QR and verified-route options.
    static constexpr QRgb kLocationOff = 0xFFED8936;
    static constexpr QRgb kLocationTint = 0xFFFFF4E5;
    static constexpr QRgb kRecoveryQr = 0xFF4290E2;
    static constexpr QRgb kRecoveryVerified = 0xFF805AD5;
    // Door QR marks: the scan line and its glow, the recorded, pending and
    // offline views (icon, background, note box) and the red error banner.
    static constexpr QRgb kSuccessGreen = 0xFF4CAF50;
    static constexpr QRgb kScanGlow = 0xFF69F0AE;
    static constexpr QRgb kSuccessTint = 0xFFE8F5E9;
    static constexpr QRgb kPendingAmber = 0xFFFFA000;
    static constexpr QRgb kPendingTint = 0xFFFFF8E1;
    static constexpr QRgb kPendingBox = 0xFFFFECB3;
    static constexpr QRgb kOfflineBlue = 0xFF1976D2;
    static constexpr QRgb kOfflineTint = 0xFFE3F2FD;
    static constexpr QRgb kOfflineBox = 0xFFBBDEFB;
    static constexpr QRgb kErrorStrong = 0xFFD32F2F;
    // Compliance states of the capacity calculator (passes, warnings and
    // failures: text on tint), and the dark red of destructive controls.
    static constexpr QRgb kSuccessDark = 0xFF2E7D32;
    static constexpr QRgb kPendingDark = 0xFFB26A00;
    static constexpr QRgb kErrorTint = 0xFFFFEBEE;
    static constexpr QRgb kDestructive = 0xFF8B1414;
    // Staff lists and monthly hours: status colours (approved, pending, signed by the staff member, rejected), the
    // counters of a month, the note of a signature.
    static constexpr QRgb kStatusGreen = 0xFF2D5B3F;
    static constexpr QRgb kStatusAmber = 0xFF8B6914;
    static constexpr QRgb kStatusBlue = 0xFF1E4A7B;
    static constexpr QRgb kStatusRed = 0xFF8B1414;
    static constexpr QRgb kCounterLate = 0xFFF57C00;
    static constexpr QRgb kCounterSick = 0xFFE53935;
    static constexpr QRgb kCounterVacation = 0xFF1976D2;
    static constexpr QRgb kCounterAbsent = 0xFF616161;
    static constexpr QRgb kCounterHolidayWorked = 0xFF7B1FA2;
    static constexpr QRgb kCounterHolidayTotal = 0xFF388E3C;
    static constexpr QRgb kSignatureNote = 0xFFA8C5E8;
    // The sending sheet of a report: its channels, the border of a channel that is off, the sheet's gradient and title.
    static constexpr QRgb kChannelBlue = 0xFF1565C0;
    static constexpr QRgb kChannelWhatsapp = 0xFF25D366;
    static constexpr QRgb kChannelEmail = 0xFFFF9800;
    static constexpr QRgb kChannelOff = 0xFF90CAF9;
    static constexpr QRgb kSendSheetTop = 0xFFE3F2FD;
    static constexpr QRgb kSendSheetBottom = 0xFFBBDEFB;
    static constexpr QRgb kSendSheetTitle = 0xFF0D47A1;
    // A timesheet day's save state: waiting, saving, saved, failed (text and box).
    static constexpr QRgb kSavePendingText = 0xFF92400E;
    static constexpr QRgb kSavePendingBox = 0xFFFEF3C7;
    static constexpr QRgb kSaveSavingText = 0xFF1E40AF;
    static constexpr QRgb kSaveSavingBox = 0xFFDBEAFE;
    static constexpr QRgb kSaveDoneText = 0xFF065F46;
    static constexpr QRgb kSaveDoneBox = 0xFFD1FAE5;
    static constexpr QRgb kSaveErrorText = 0xFF991B1B;
    static constexpr QRgb kSaveErrorBox = 0xFFFEE2E2;
    // The emergency buttons and their sheets: the alarm red (also of failed
    // switches), the video-call button, the sheet's title and its notices,
    // the folded tab, the three other services' cells and the photo record.
    static constexpr QRgb kAlarm = 0xFFD32F2F;
    static constexpr QRgb kEmergencyVideo = 0xFFCC0000;
    static constexpr QRgb kEmergencyTitle = 0xFFB71C1C;
    static constexpr QRgb kEmergencyTab = 0xFFC62828;
    static constexpr QRgb kEmergencyNotice = 0xFFE65100;
    static constexpr QRgb kDialPolice = 0xFF1976D2;
    static constexpr QRgb kDialFire = 0xFFEF6C00;
    static constexpr QRgb kDialRescue = 0xFF2E7D32;
    static constexpr QRgb kEmergencyRecord = 0xFF00796B;
    // The allergy warnings for caregivers (deep orange), the vacation and
    // sickness notes of a child, the success snack bar's green, and the
    // gate list's "on the way" box and medical badge.
    static constexpr QRgb kAllergySurface = 0xFFFBE9E7;
    static constexpr QRgb kAllergyBorder = 0xFFFF8A65;
    static constexpr QRgb kAllergyText = 0xFFBF360C;
    static constexpr QRgb kVacationSurface = 0xFFE3F2FD;
    static constexpr QRgb kVacationText = 0xFF1565C0;
    static constexpr QRgb kSickSurface = 0xFFF3E5F5;
    static constexpr QRgb kSickText = 0xFF6A1B9A;
    static constexpr QRgb kSuccess = 0xFFA8D5BA;
    static constexpr QRgb kOnTheWaySurface = 0xFFE0F2F1;
    static constexpr QRgb kOnTheWayText = 0xFF00695C;
    static constexpr QRgb kMedicalBadge = 0xFFFFE0B2;
    static constexpr QRgb kMedicalBadgeText = 0xFFE65100;
    // Messages, boxes and states of the sign-in, first-run and security screens.
    static constexpr QRgb kErrorText = 0xFFC53030;
    static constexpr QRgb kErrorTextDark = 0xFF9B2C2C;
    static constexpr QRgb kErrorBoxTint = 0xFFFDECEC;
    static constexpr QRgb kDisabledText = 0xFFA0AEC0;
    static constexpr QRgb kInfoTint = 0xFFEAF1F5;
    static constexpr QRgb kMainTint = 0xFFEEF3F6;
    static constexpr QRgb kHeading = 0xFF2D3748;
    static constexpr QRgb kDanger = 0xFFE53E3E;
    static constexpr QRgb kHandle = 0xFFCBD5E0;
    static constexpr QRgb kSuccessText = 0xFF2F855A;
    static constexpr QRgb kSuccessChip = 0xFFE6F6EC;
    static constexpr QRgb kSuccessNote = 0xFFE6F4EA;
    static constexpr QRgb kWarningIcon = 0xFFB7791F;
    static constexpr QRgb kNoticeTint = 0xFFFFF4D6;
    static constexpr QRgb kHoverGrey = 0xFFF5F5F5;
    static constexpr QRgb kInactive = 0xFFB0B8C4;
    static constexpr QRgb kDiscouraged = 0xFF4A4A4A;
    static constexpr QRgb kLockBackdrop = 0xFF0F1923;
    static constexpr QRgb kOfflineBanner = 0xFFF59E0B;
    // Role accents: the sign-in role cards and the linked-role buttons.
    static constexpr QRgb kTabletAccent = 0xFFA8C5E8;
    static constexpr QRgb kTabletTint = 0xFFEEF4FB;
    static constexpr QRgb kTabletBorder = 0xFFC9DAF0;
    static constexpr QRgb kSupportAccent = 0xFF673AB7;
    static constexpr QRgb kParentRole = 0xFFEC407A;
    static constexpr QRgb kEmployeeRole = 0xFF7E57C2;
    static constexpr QRgb kManagerRole = 0xFF26A69A;
    // The support administrator's acting-for frame, the drawer header band and the rating stars.
    static constexpr QRgb kImpersonationButton = 0xFFFFCA28;
    static constexpr QRgb kImpersonationInk = 0xFF5D4037;
    static constexpr QRgb kDrawerDarkBand = 0xFF5A6B7A;
    static constexpr QRgb kRatingAmber = 0xFFF6AD55;
    static constexpr QRgb kRatingGreen = 0xFF48BB78;
    // The first-run pages: consent cards, onboarding gradients; avatars and image placeholders.
    static constexpr QRgb kHoverTint = 0xFFF1F5F8;
    static constexpr QRgb kPlaceholderIcon = 0xFFBDBDBD;
    static constexpr QRgb kPlaceholderText = 0xFF9E9E9E;
    static constexpr QRgb kAvatarBackground = 0xFFE0E0E0;
    static constexpr QRgb kAvatarInk = 0xFF424242;
    static constexpr QRgb kAccentBlue = 0xFF3B82F6;
    static constexpr QRgb kAccentGreen = 0xFF22A06B;
    static constexpr QRgb kOnboardingVioletFrom = 0xFF8B5CF6;
    static constexpr QRgb kOnboardingVioletTo = 0xFF6D28D9;
    static constexpr QRgb kOnboardingGreenFrom = 0xFF34D399;
    static constexpr QRgb kOnboardingGreenTo = 0xFF059669;
    static constexpr QRgb kOnboardingBlueFrom = 0xFF60A5FA;
    static constexpr QRgb kOnboardingBlueTo = 0xFF2563EB;
    static constexpr QRgb kOnboardingOrangeFrom = 0xFFFDBA74;
    static constexpr QRgb kOnboardingOrangeTo = 0xFFEA580C;
    // Staff messages and incident reports.
    static constexpr QRgb kWhatsApp = 0xFF25D366;
    static constexpr QRgb kChannelPush = 0xFF7B1FA2;
    static constexpr QRgb kParentMessage = 0xFFEF6C00;
    static constexpr QRgb kParentMessageTint = 0xFFFFF3E0;
    static constexpr QRgb kParentMessageBorder = 0xFFFFCC80;
    static constexpr QRgb kIncidentBehavioral = 0xFFF5D89A;
    static constexpr QRgb kIncidentSafety = 0xFFA8C5E8;
    // The staff member's attendance history and monthly report: the yellow
    // of a late day, a pending report and a sent dispute.
    static constexpr QRgb kStaffHoursYellow = 0xFFF5D89A;

    // The owner dashboard's figure tiles, key figures and report cards: a
    // colour and its light surface each; the accountant card's dark blue.
    static constexpr QRgb kDashBlue = 0xFF1E88E5;
    static constexpr QRgb kDashBlueSurface = 0xFFE3F2FD;
    static constexpr QRgb kDashGreen = 0xFF43A047;
    static constexpr QRgb kDashGreenSurface = 0xFFE8F5E9;
    static constexpr QRgb kDashRed = 0xFFE53935;
    static constexpr QRgb kDashRedSurface = 0xFFFFEBEE;
    static constexpr QRgb kDashTeal = 0xFF00897B;
    static constexpr QRgb kDashTealSurface = 0xFFE0F2F1;
    static constexpr QRgb kDashAmber = 0xFFFF8F00;
    static constexpr QRgb kDashAmberSurface = 0xFFFFF8E1;
    static constexpr QRgb kDashOrange = 0xFFFB8C00;
    static constexpr QRgb kDashOrangeSurface = 0xFFFFF3E0;
    static constexpr QRgb kDashPurple = 0xFF8E24AA;
    static constexpr QRgb kDashPurpleSurface = 0xFFF3E5F5;
    static constexpr QRgb kDashPink = 0xFFD81B60;
    static constexpr QRgb kDashDeepOrange = 0xFFF4511E;
    static constexpr QRgb kDashDarkBlue = 0xFF1565C0;
    static constexpr QRgb kDashAttentionBox = 0xFFFFF8E1;

    // The staff member's personal pages: the orange of a rejected medical
    // document (also a swapped weekend turn), the states of a turn, the two
    // children's tiles and the current week of the rota, the note box and
    // photo placeholder of a medical document.
    static constexpr QRgb kDeclinedOrange = 0xFFF57C00;
    static constexpr QRgb kTurnCompleted = 0xFF388E3C;
    static constexpr QRgb kTurnManual = 0xFF1976D2;
    static constexpr QRgb kTurnOther = 0xFF9E9E9E;
    static constexpr QRgb kRotaBoy = 0xFF64B5F6;
    static constexpr QRgb kRotaGirl = 0xFFF06292;
    static constexpr QRgb kRotaCurrentDate = 0xFF9A6700;
    static constexpr QRgb kRotaCurrentStar = 0xFFFFB300;
    static constexpr QRgb kMedicalNoteBox = 0xFFFFF8E1;
    static constexpr QRgb kMedicalPhotoBox = 0xFFE3F2FD;
    // The dashboard's morning board (figure card accents) and smart alerts
    // (one colour per alert type; tints and borders are drawn lighter).
    static constexpr QRgb kBoardChildren = 0xFF1E88E5;
    static constexpr QRgb kBoardStaff = 0xFF43A047;
    static constexpr QRgb kBoardAbsence = 0xFFEF5350;
    static constexpr QRgb kBoardDebts = 0xFFFB8C00;
    static constexpr QRgb kBoardMessages = 0xFF8E24AA;
    static constexpr QRgb kBoardClasses = 0xFF00897B;
    static constexpr QRgb kBoardShortText = 0xFFB71C1C;
    static constexpr QRgb kBoardOkText = 0xFF424242;
    static constexpr QRgb kAlertOrange = 0xFFFB8C00;
    static constexpr QRgb kAlertDeepPurple = 0xFF5E35B1;
    static constexpr QRgb kAlertRed = 0xFFE53935;
    static constexpr QRgb kAlertDarkAmber = 0xFFFF8F00;
    static constexpr QRgb kAlertTeal = 0xFF00897B;
    static constexpr QRgb kAlertDarkRed = 0xFFC62828;
    static constexpr QRgb kAlertIndigo = 0xFF3949AB;
    static constexpr QRgb kAlertBlue = 0xFF1E88E5;
    // Small grey captions and unticked steps, dark and unread inks, a plain row tint.
    static constexpr QRgb kGreyText = 0xFF757575;
    static constexpr QRgb kInkDark = 0xFF212121;
    static constexpr QRgb kUnreadText = 0xFF1A1A1A;
    static constexpr QRgb kRowTint = 0xFFF2F2F2;
    // Pickup authorisations about to expire and the gate chain's pending banner.
    static constexpr QRgb kAmberBorder = 0xFFFFD54F;
    static constexpr QRgb kAmberInk = 0xFFFF6F00;
    static constexpr QRgb kNoteAmberInk = 0xFFE07B00;
    // A disabled filled button, the emergency page, an empty document box and a photo placeholder.
    static constexpr QRgb kButtonDisabled = 0xFFC5D4DD;
    static constexpr QRgb kEmergencyPage = 0xFFFFF5F5;
    static constexpr QRgb kEmptyBox = 0xFFF4F6F8;
    static constexpr QRgb kPhotoPlaceholder = 0xFFE3EBF0;
    // The employment calculator's indigo and its work-day and rest-day tiles.
    static constexpr QRgb kIndigo = 0xFF6366F1;
    static constexpr QRgb kIndigoTint = 0xFFEEF2FF;
    static constexpr QRgb kIndigoBorder = 0xFFC7D2FE;
    static constexpr QRgb kIndigoBorderStrong = 0xFFA5B4FC;
    static constexpr QRgb kRestDayTint = 0xFFF7F7F9;
    // Classes: a mother's or girl's chip, the default class colour, over and within capacity.
    static constexpr QRgb kFemaleChip = 0xFFF5D5D8;
    static constexpr QRgb kBlueGrey = 0xFF607D8B;
    static constexpr QRgb kOverCapacity = 0xFFDC3545;
    static constexpr QRgb kWithinCapacity = 0xFF28A745;
    // Staff records: a valid, expiring or inactive badge and an allergy outline.
    static constexpr QRgb kValidTint = 0xFFE8F5ED;
    static constexpr QRgb kExpiringTint = 0xFFFDF8E7;
    static constexpr QRgb kInactiveTint = 0xFFFDF2F2;
    static constexpr QRgb kAllergyOutline = 0xFFFFAB91;
    // The staff form: slate tints, the no-centre note, an idle tile, the hardened route box.
    static constexpr QRgb kSlateHover = 0xFFF1F5F9;
    static constexpr QRgb kSlateTint = 0xFFF8FAFC;
    static constexpr QRgb kSlate = 0xFF64748B;
    static constexpr QRgb kNoCentreInk = 0xFFDD6B20;
    static constexpr QRgb kTileIdle = 0xFFFAFAFA;
    static constexpr QRgb kHardenedTint = 0xFFF3E8FF;
    static constexpr QRgb kHardenedBorder = 0xFFD6BCFA;
    // Contract template tiles, a reply code badge, the medical clearance guidance box.
    static constexpr QRgb kTemplateTile = 0xFFF4F8FB;
    static constexpr QRgb kTemplateTileBorder = 0xFFD6E4EE;
    static constexpr QRgb kCodeBadgeInk = 0xFF1B5E20;
    static constexpr QRgb kGuidanceTint = 0xFFEFF4FF;
    static constexpr QRgb kGuidanceBorder = 0xFF93B0FF;
    static constexpr QRgb kGuidanceInk = 0xFF1F4ECF;
    // The class notice callouts, rejected and waiting invitations, the activities section, an active tablet.
    static constexpr QRgb kCalloutInk = 0xFF37474F;
    static constexpr QRgb kCalloutTealBorder = 0xFFB2DFDB;
    static constexpr QRgb kCalloutTealInk = 0xFF004D40;
    static constexpr QRgb kRejectedRed = 0xFFF44336;
    static constexpr QRgb kWaitingDeepOrange = 0xFFFF5722;
    static constexpr QRgb kActivities = 0xFFAB47BC;
    static constexpr QRgb kActiveDot = 0xFF81C784;

    // Spacing steps and corner radii, in pixels.
    struct Space {
        static constexpr int xxs = 2, xs = 4, s = 8, m = 12, l = 16, xl = 20, xxl = 24, xxxl = 32;
    };
    struct Radius {
        static constexpr int s = 8, m = 12, l = 16, xl = 20, pill = 999;
    };

    // The colour token of that name ("main", "text", "secondaryText", …; the
    // names are listed in theme.cpp), or nothing.
    static std::optional<QRgb> color(QStringView name);
    // `basePx` pixels times the current text scale, rounded (at least 1).
    static int scaledPx(int basePx);
    // The bundled family at `basePx` times the current text scale.
    static QFont font(int basePx, QFont::Weight weight);
    // Expands a style sheet written with the theme's tokens: "@name" is the
    // colour token's #rrggbb (an unknown name stays as written), "@fs(N)" is
    // N pixels times the current text scale ("@fs(13)" → "13px" at scale 1),
    // "@leading" and "@trailing" are the edges a text begins and ends at, for
    // text-align: Qt mirrors a style sheet's "left" and "right" right to left,
    // so "text-align: right" puts a right-to-left button's text on the left.
    // A numeric font-weight becomes the weight it is drawn in (a weight drawn
    // with the same faces as another shares its name, see appFontWeight).
    static QString css(QStringView styleTemplate);
    // Gives `widget` the expanded style sheet and keeps the template, so the
    // sheet is expanded again whenever the text scale changes.
    static void setStyle(QWidget *widget, const QString &styleTemplate);

    // Gives a check box the look of a switch: a pill with a knob at the end
    // that is on (the style sheet's "switch" role). A screen may still give
    // the pill its own size or colour through its own style sheet.
    static void setSwitchLook(QWidget *checkBox);

    // Text styles, largest first: size in pixels before scaling and weight.
    struct TextStyle {
        const char *name;
        int pixelSize;
        QFont::Weight weight;
        QRgb color;
    };
    static const TextStyle *textStyle(const QString &name);

    // The light palette of the colour scheme.
    static QPalette lightPalette();
    // The style sheet of every component, with text sizes times `textScale`.
    static QString styleSheet(double textScale = 1.0);
    // The family of all text (the bundled one, registered on first use).
    static QString fontFamily();
    // The families of all text: the bundled one first, then the one for
    // Latin letters and digits. Fonts of the program's text use them all.
    static QStringList fontFamilies();
    // A font of the named style at the current scale, for painting code.
    static QFont font(const QString &styleName);

    // Applies palette, font and style sheet to the application; called by
    // the root at start and whenever the text scale changes.
    static void apply(QApplication *app, double textScale);
    static double currentTextScale();
};

} // namespace nuvela
