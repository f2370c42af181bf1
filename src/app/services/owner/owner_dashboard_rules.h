#pragma once

// What the owner's dashboard derives from its data without any widget: the
// greeting, the order and values of the figure tiles, the needs-attention
// rows, the key-figure cards with their colours and trends, the layout
// document its edit mode saves, and how a report export reply becomes a
// file to share. The dashboard's widgets only show these.

#include "models/dashboard_data.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::owner_dashboard {

// ---- Greeting ----

// "בוקר טוב" before 12, "צהריים טובים" from 12 to 16, "ערב טוב" from 17.
QString greetingForHour(int hour);
// "יום שלישי, 15 דצמבר 2026": the weekday and month names in Hebrew.
QString greetingDateLine(const QDate &date);

// ---- Figure tiles ----

// Where a tile or a key-figure card leads.
enum class Target {
    attendanceChildren,
    attendanceStaff,
    attendanceSick, // the children page with the filter "sick"
    classes,
    openDebts,
    leaveRequests,
    messages,
    certificates,
};

// The seven tile ids in their default order.
const QStringList &defaultTileIds();
// The tile ids in the layout's grid order (visible nodes of tile ids, each
// once, in list order), then the others in default order: always all seven.
QStringList dashGridOrderFromLayout(const std::optional<QJsonObject> &effective);

struct TileView {
    QString id;
    QString label;
    QString value;
    QString iconKey;
    QString surfaceToken; // colour tokens of the theme
    QString colorToken;
    Target target;
};
// The tile of `id` (one of the seven) for the dashboard record; without a
// record every value is 0 ("0/0" on the two ratio tiles).
TileView tileView(const QString &id, const std::optional<DashboardData> &data);

// A figure of `additional_stats` as shown: a present value as it came, an
// absent map or key as "0".
QString statText(const std::optional<DashboardData> &data, const QString &key);

struct PendingItem {
    QString text;
    Target target;
};
// The rows of the needs-attention box: leave requests, then expiring
// certificates, each only above 0. Empty: no box.
QList<PendingItem> pendingItems(const std::optional<DashboardData> &data);

// ---- Key figures ----

enum class Trend { up, down, neutral };
enum class KpiColor { green, orange, red, blue, amber };

struct KpiCardView {
    QString label;
    QString value;
    std::optional<QString> subtitle;
    KpiColor color;
    Trend trend;
    Target target;
    QString iconKey;
};
// The five cards of a `kpis` object; absent keys read 0. Colour and trend
// follow the value before rounding.
QList<KpiCardView> kpiCards(const QJsonObject &kpis);
// "week" → "month" → "year" → "week"; anything else → "week".
QString nextKpiPeriod(const QString &period);
// "שבוע", "חודש", "שנה"; any other key as it is.
QString kpiPeriodLabel(const QString &period);
inline const QString kKpiVisibleKey = QStringLiteral("nuvela_kpi_visible");

// ---- Edit mode ----

struct Section {
    QString key;
    QString label;
    QString iconKey;
};
// "stats", "actions", "insights", "attendance", "pending" with their labels.
const QList<Section> &defaultSections();

// Moves the item at `from` to `to` (both counted before the move; a move
// down lands before the item that stood at `to`). Out-of-range positions
// leave the list unchanged.
void moveItem(QStringList &items, int from, int to);

// The version a save sends: the layout's `layout_version` cut to a whole
// number when it is a number (text and anything else count as 1), at least 2.
int layoutVersionForSave(const std::optional<QJsonObject> &effective);
// {id: "node_<id>", node_type: "module", module_id, order: 10, 20 …, visible: true}.
QJsonArray nodesFromModuleIds(const QStringList &ids);
// The document a save sends: a copy of the effective layout whose strip and
// grid nodes are replaced and whose `layout_version` is set; everything else
// it holds (the drawer, other surfaces, `meta`, other keys) is kept.
QJsonObject layoutSaveDocument(const std::optional<QJsonObject> &effective, const QStringList &tabOrder,
                               const QStringList &tileOrder);

// The tab label of the edit list: the catalogue entry's `label_he` when it
// is text, else the module id.
QString editTabLabel(const QString &moduleId, const std::optional<QJsonObject> &catalog);

// ---- Report export ----

struct ExportFormat {
    QString value;
    QString label;
};
// The formats offered for "attendance" (four) and for any other kind (the
// two spreadsheet formats).
QList<ExportFormat> exportFormats(const QString &kind);
QString exportFormatSheetTitle(const QString &kind);

// The attendance export's range: the month's first day to today.
struct DateRange {
    QString start;
    QString end;
};
DateRange attendanceExportRange(const QDate &today);

// The last path component of `filename`; "report.txt" when that is empty,
// "." or "..", or when the reply's value is not text.
QString exportFileName(const QJsonValue &filename);

struct ExportFile {
    QString fileName;
    QByteArray bytes;
    QString mimeType;
};
// The file a successful reply carries: CSV, else the base64 spreadsheet,
// else HTML; none when no content key holds text. A spreadsheet that is not
// valid base64 gives none too.
std::optional<ExportFile> exportFileFromReply(const QJsonObject &reply);

} // namespace nuvela::owner_dashboard
