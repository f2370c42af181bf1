#pragma once

// The daycare's suppliers with their contact people, documents and
// monthly budgets per class; supplier categories; a supplier's order
// template.

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

struct SupplierContact {
    qint64 id = 0;
    std::optional<QString> role; // the person's role at the supplier
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> phone;
    std::optional<QString> email;
    bool isPrimary = false;

    static SupplierContact fromJson(const QJsonObject &json);
    // id only when greater than 0; the texts always (null when absent);
    // is_primary as 1/0.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // First and last name joined by a blank, leaving out empty parts.
    QString fullName() const;
};

struct SupplierDocument {
    qint64 id = 0;
    QString docType = QStringLiteral("other");
    QString docTypeLabel; // `doc_type_label`, else `doc_type`, else empty
    std::optional<QString> url;
    std::optional<QString> fileName;
    std::optional<QDateTime> expiresOn;

    static SupplierDocument fromJson(const QJsonObject &json);

    // The expiry lies before now (the program's clock).
    bool isExpired() const;
    // The expiry is 0 to 30 whole days from now, counted toward zero, so
    // one that passed a few hours ago still counts.
    bool isExpiringSoon() const;
};

struct SupplierClassBudget {
    qint64 id = 0;
    qint64 classId = 0;
    std::optional<QString> className;
    std::optional<double> monthlyBudget;

    static SupplierClassBudget fromJson(const QJsonObject &json);
};

struct Supplier {
    qint64 id = 0;
    qint64 supplierNumber = 0; // the supplier's number within the daycare
    std::optional<qint64> categoryId;
    std::optional<QString> categoryName;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> businessName;
    std::optional<QString> mobile;
    std::optional<QString> fax;
    std::optional<QString> officePhone;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> addressStreet;
    std::optional<QString> addressHouse;
    std::optional<QString> addressCity;
    QList<int> deliveryDays; // 0 (Sunday) to 6 (Saturday), repeats kept
    std::optional<qint64> deliveryLeadDays;
    std::optional<QString> deliveryEtaWindow;
    std::optional<double> minOrderAmount;
    // "cash", "check", "net30", "net60", "net90", "monthly_subscription",
    // "monthly_payment"
    QString paymentMethod = QStringLiteral("cash");
    std::optional<double> recurringAmount;
    std::optional<QString> notes;
    std::optional<qint64> rating;
    bool isActive = true;
    bool isChainShared = false;
    QList<SupplierContact> contacts;
    QList<SupplierDocument> documents;
    QList<SupplierClassBudget> classBudgets;

    static Supplier fromJson(const QJsonObject &json);

    // The business name; else the first and last name; else "ספק #" and
    // the supplier number.
    QString displayName() const;
    // "street house, city", leaving out empty parts.
    QString fullAddress() const;
};

struct SupplierCategory {
    qint64 id = 0;
    QString name;

    static SupplierCategory fromJson(const QJsonObject &json);
};

struct SupplierOrderTemplate {
    qint64 id = 0;
    QStringList items; // text elements, and the `label` of object elements
    std::optional<QString> whatsappTemplate;

    static SupplierOrderTemplate fromJson(const QJsonObject &json);
};

} // namespace nuvela
