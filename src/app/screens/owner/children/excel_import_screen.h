#pragma once

// The owner's spreadsheet import (xlsx, xls or csv). Children go through the
// server's preview: the owner completes the columns it could not match in
// two dialogs, sees up to five parsed rows and confirms; staff members are
// imported in one step. With the flexible switch on, the server matches
// files that do not follow the fixed template and the owner's corrections
// are relayed to it. Every request goes through the owner's data holder.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "widgets/frame/fitted_modal_card.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace nuvela {

class OwnerProvider;

namespace excel_import {

// The target fields of a child, in the order the dialogs offer them.
struct ImportField {
    QString key;
    QString label;
};
const QList<ImportField> &childFields();
// The label of a field key, or the key itself when it is not a known field.
QString childFieldLabel(const QString &key);

// What an import reply's `results` says: the rows imported and refused,
// and for each refused row its sheet row and reasons ("שורה 3: חסר שם משפחה").
struct ImportOutcome {
    qint64 imported = 0;
    qint64 failed = 0;
    QStringList refusedRows;
};
ImportOutcome importOutcome(const QJsonValue &results);

} // namespace excel_import

// "מיפוי עמודות (S14)": a column for each field the server did not match.
// "המשך" closes with {field: column} only once every field has a column.
class ExcelColumnMappingDialog : public FittedModalCard {
    Q_OBJECT
public:
    ExcelColumnMappingDialog(const QJsonArray &headers, const QStringList &fields, QWidget *parent = nullptr);
    // The drop-down of a field, or nullptr.
    QComboBox *pickerFor(const QString &field) const;
    QPushButton *continueButton() const { return m_continue; }

private:
    void confirm();

    QList<QPair<QString, QComboBox *>> m_pickers;
    QPushButton *m_continue = nullptr;
};

// "עמודות ללא זיהוי (S14)": a field (or "— התעלם —") for each file column
// the server did not recognise. "המשך" closes with {field: column} of the
// columns given a field, possibly empty.
class ExcelUnmappedColumnsDialog : public FittedModalCard {
    Q_OBJECT
public:
    ExcelUnmappedColumnsDialog(const QJsonArray &headers, const QJsonArray &entries, QWidget *parent = nullptr);
    // The drop-down of a column index, or nullptr.
    QComboBox *pickerFor(int column) const;
    QPushButton *continueButton() const { return m_continue; }

    // A column entry's index (0 for an entry that is not an object or has
    // no index) and caption (its label, else the header cell, else empty).
    static int entryIndex(const QJsonValue &entry);
    static QString entryLabel(const QJsonValue &entry, const QJsonArray &headers);

private:
    QList<QPair<int, QComboBox *>> m_pickers; // one per column index, in first-seen order
    QPushButton *m_continue = nullptr;
};

// "תצוגה מקדימה — עד 5 שורות": the parsed rows, under what the server noted
// of its columns (phones read back with their leading zero); closes true on
// "אשר וייבא".
class ExcelPreviewDialog : public FittedModalCard {
    Q_OBJECT
public:
    explicit ExcelPreviewDialog(const QJsonArray &rows, const QStringList &notes = {}, QWidget *parent = nullptr);
    // The texts of one row's block, as shown.
    static QStringList rowLines(const QJsonValue &row, int position);
    // The preview's `column_notes` as lines: "{label}: {note}" (the note
    // alone for a column without a caption).
    static QStringList noteLines(const QJsonValue &notes);
};

class ExcelImportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExcelImportScreen(OwnerProvider *owner, QWidget *parent = nullptr);

    QCheckBox *flexibleSwitch() const { return m_flexible; }
    QPushButton *bulkButton() const { return m_bulk; }
    QPushButton *childrenButton() const { return m_children; }
    QPushButton *employeesButton() const { return m_employees; }
    QLabel *resultLabel() const { return m_result; }

    // The two imports, from the file dialog to the result line.
    QCoro::Task<> importChildren();
    QCoro::Task<> importEmployees();

Q_SIGNALS:
    // An import ended (whatever its outcome).
    void importEnded();

private:
    void render();
    QCoro::Task<std::optional<QString>> pickFile();
    // The preview again with `mapping`; none (after the failure's snack bar) when it fails.
    QCoro::Task<std::optional<QJsonObject>> previewAgain(QString path, QJsonObject mapping, QString fallback);
    void showOutcome(const std::optional<QJsonObject> &reply);

    QPointer<OwnerProvider> m_owner;
    QCheckBox *m_flexible = nullptr;
    QPushButton *m_bulk = nullptr;
    QPushButton *m_children = nullptr;
    QPushButton *m_employees = nullptr;
    QWidget *m_busy = nullptr;
    QLabel *m_result = nullptr;
    std::optional<QString> m_resultLine;
};

} // namespace nuvela
