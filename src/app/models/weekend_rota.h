#pragma once

// The weekend-parent rota of a class: the week's two weekend parents at a
// ceremony (ShabbatSchedule) and each child's place in the rotation
// (ShabbatRotationEntry).

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

struct ShabbatSchedule {
    qint64 id = 0;
    std::optional<QString> className;
    QString ceremonyDate;
    std::optional<QString> boyName;
    std::optional<QString> girlName;
    QString boyStatus = QStringLiteral("scheduled");
    QString girlStatus = QStringLiteral("scheduled");
    std::optional<QString> boyReplacementName;
    std::optional<QString> girlReplacementName;
    std::optional<QString> certificateBoyUrl;
    std::optional<QString> certificateGirlUrl;
    std::optional<QString> notes;

    static ShabbatSchedule fromJson(const QJsonObject &json);
};

struct ShabbatRotationEntry {
    qint64 id = 0;
    QString name; // the child's name
    qint64 sortOrder = 0;
    std::optional<QString> lastCeremonyDate;
    qint64 timesServed = 0;
    qint64 timesSkipped = 0;
    bool isNextInLine = false;

    static ShabbatRotationEntry fromJson(const QJsonObject &json);
};

} // namespace nuvela
