#pragma once

// How complete the daycare's settings are, section by section: a status for
// each section id, the counts over the 22 rated sections that the meter on
// the settings screen and on the owner's dashboard shows, the searches that
// lead to the next section to fill, and the texts and colours of the meter.
// The rules read only stored settings (the record and the raw reply of the
// last load), never a screen's unsaved values, and never fail: a value of an
// unexpected kind counts as not set, and no record makes every section
// required.

#include "models/daycare_settings.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

enum class SectionStatus { filled, required, optional, readonly };

// "SectionStatus.filled", …
QString sectionStatusText(SectionStatus status);

struct OwnerSettingsCompletionResult {
    int requiredFilled = 0;
    int requiredTotal = 0;
    int optionalFilled = 0;
    int optionalTotal = 0;
    int requiredMissing = 0;

    bool operator==(const OwnerSettingsCompletionResult &) const = default;
};

// The meter's colours by how much of the required part is filled: 70 % or
// more green, 30 % to 69 % orange, below that red (ARGB).
struct SettingsMeterPalette {
    quint32 light = 0;
    quint32 middle = 0;
    quint32 dark = 0; // every text and icon of the meter

    bool operator==(const SettingsMeterPalette &) const = default;
};

// A row of the sheet of missing required sections.
struct MissingRequiredRow {
    QString id;
    QString label;
};

class OwnerSettingsCompletion {
public:
    using Record = std::optional<DaycareSettings>;
    using Raw = std::optional<QJsonObject>;

    // The 22 rated section ids, in order; the four required ones.
    static const QStringList &sectionOrder();
    static const QStringList &requiredIds();

    static SectionStatus statusOf(const QString &id, const Record &record, const Raw &raw, bool appLockSet);
    static OwnerSettingsCompletionResult compute(const Record &record, const Raw &raw, bool appLockSet);
    // The first rated id after `id` that is required or optional; none when
    // there is none or `id` is not rated.
    static std::optional<QString> nextIncomplete(const Record &record, const QString &id, const Raw &raw,
                                                 bool appLockSet);
    static std::optional<QString> firstIncompleteRequired(const Record &record, const Raw &raw, bool appLockSet);

    // ---- The meter ----
    static double requiredRatio(const OwnerSettingsCompletionResult &result);
    static int requiredPercent(const OwnerSettingsCompletionResult &result);
    static double optionalRatio(const OwnerSettingsCompletionResult &result);
    static int optionalPercent(const OwnerSettingsCompletionResult &result);
    static SettingsMeterPalette palette(const OwnerSettingsCompletionResult &result);
    // "3 מתוך 4 קטעים מולאו".
    static QString filledLine(const OwnerSettingsCompletionResult &result);
    // "חובה אחת חסרה", "2 חובה חסרים"; none while nothing required is missing.
    static std::optional<QString> missingChip(const OwnerSettingsCompletionResult &result);
    // "5 / 18 · 28%".
    static QString optionalLine(const OwnerSettingsCompletionResult &result);

    // Whether the owner's dashboard shows its settings card: not without a
    // record, nor once every required section is filled.
    static bool dashboardShowsCard(const Record &record, const OwnerSettingsCompletionResult &result);

    // ---- The sheet of missing required sections ----
    // Of basic_info, working_hours and gps (in this order) those required.
    static QList<MissingRequiredRow> missingRequiredRows(const Record &record, const Raw &raw, bool appLockSet);
    // The line under the sheet's title.
    static QString missingRequiredHint(const QList<MissingRequiredRow> &rows);
};

} // namespace nuvela
