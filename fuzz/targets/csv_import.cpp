// The owner's spreadsheet import of the local backend: the input is the
// sheet sent as the form's `file` part (the first byte picks the children's
// preview, the children's import or the staff import, and whether a column
// mapping goes with it). Each input is read as the import's routes read it,
// called directly with what they read of the store (the daycare's classes,
// who signs in with which phone) read once: the rows matched to the fields
// and made into records, or refused with the Hebrew reasons of each row, or
// the whole sheet refused (400 with a code and a message). A preview shows
// the rows asked for (at most 50, 5 when not asked) and no more rows than
// the sheet has; every data row of an import is taken or refused with its
// reasons; no text of a child taken would run as a formula in the cells
// of a CSV export. For one input in 64 the form also goes through the
// route (token, multipart form, store writes, rolled back after), its
// answer passes the backend's checks and is the one read directly, and
// after a children's import the children export holds no formula cell.

#include "areas/owner/owner_import_handlers.h"
#include "core/api_error.h"
#include "core/auth/phone_identity.h"
#include "core/handler_support.h"
#include "support/backend_fuzz.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::fuzz::backend_fuzz;
using nuvela::backend::ApiError;
using nuvela::backend::PhoneHolders;
using nuvela::fuzz::require;
namespace owner_import = nuvela::backend::owner_import;

namespace {

bool runsAsFormula(QStringView cell)
{
    qsizetype first = 0;
    while (first < cell.size() && cell.at(first).isSpace())
        ++first;
    return (first < cell.size() && QStringView(u"=+-@\uFF1D\uFF0B\uFF0D\uFF20").contains(cell.at(first)))
        || cell.startsWith(u'\t') || cell.startsWith(u'\r');
}

// The cells of a CSV text (after the byte-order mark a spreadsheet reads
// as the encoding's) that a spreadsheet would run as formulas: none. Each
// cell is read as a spreadsheet reads it into one buffer, used again for
// the next cell, and checked as it ends.
void requireNoFormula(const QString &csv, const char *what)
{
    const QStringView text = csv.startsWith(QChar(0xFEFF)) ? QStringView(csv).sliced(1) : QStringView(csv);
    QString cell;
    bool quoted = false;
    bool rowOpen = false; // a cell of the row has ended, or the row's first cell holds text
    const auto endCell = [&] {
        require(!runsAsFormula(cell), what, cell);
        cell.truncate(0);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            endCell();
            rowOpen = true;
        } else if (c == u'\n') {
            if (cell.endsWith(u'\r'))
                cell.chop(1);
            endCell();
            rowOpen = false;
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty() || rowOpen)
        endCell();
}

// The form an input makes: its sheet, the file's name and the text fields.
struct Form {
    std::uint8_t mode = 0;
    QByteArray sheet;
    QString fileName;
    QString columnMapping;
    QString maxPreview;
    bool flexible = false;

    QList<FormPart> parts() const
    {
        QList<FormPart> out{{"file", fileName.toUtf8(), sheet}};
        if (flexible)
            out.append({"flexible_import", {}, "1"});
        if (!columnMapping.isEmpty())
            out.append({"column_mapping", {}, columnMapping.toUtf8()});
        if (!maxPreview.isEmpty())
            out.append({"max_preview", {}, maxPreview.toUtf8()});
        return out;
    }
};

// What the store holds that the import reads, as every run starts: read
// once for each backend made (each one over the same seed).
struct StoreAsRead {
    int backend = 0;
    QHash<QString, qint64> classes;
    std::optional<PhoneHolders> holders;
};

const StoreAsRead &storeAsRead()
{
    static StoreAsRead kept;
    Service &s = service();
    if (kept.backend != s.backends) {
        const qint64 daycare = people().value("owner").daycareId;
        kept.backend = s.backends;
        kept.classes = owner_import::classesByName(*s.backend, daycare);
        kept.holders.emplace(*s.backend);
    }
    return kept;
}

// What the import answers: its status, the refusal's code, and for an
// answer of 200 the preview or the import's results.
struct Answer {
    int status = 200;
    QString code;
    QJsonObject preview;
    int imported = 0;
    QJsonArray errors;
};

void requireRowsAccountedFor(qsizetype rows, const owner_import::ImportOutcome &outcome)
{
    require(outcome.imported + outcome.errors.size() == rows, "an import's row that is neither taken nor refused");
    for (const QJsonValue &refused : outcome.errors) {
        const QJsonArray reasons = refused.toObject().value(u"errors"_s).toArray();
        require(refused.toObject().value(u"sheet_row"_s).toInt() > 0 && !reasons.isEmpty(),
                "an import's row refused without its row or reasons",
                [&]() -> QString { return fuzz::jsonText(refused); });
        for (const QJsonValue &reason : reasons)
            require(!reason.toString().isEmpty(), "an import's row refused with an empty reason");
    }
}

// A child as the import would store it: named, and no text of it a
// formula once in an export's cells.
void requireChildTaken(const QJsonObject &child)
{
    require(!child.value(u"first_name"_s).toString().isEmpty() && !child.value(u"last_name"_s).toString().isEmpty(),
            "a child taken without a first and last name", [&]() -> QString { return fuzz::jsonText(child); });
    QStringList texts;
    for (auto it = child.begin(); it != child.end(); ++it)
        if (it.value().isString())
            texts.append(it.value().toString());
    requireNoFormula(backend::csvText({texts}), "a text of a child taken runs as a formula in a CSV cell");
}

Answer readDirectly(const Form &form)
{
    const StoreAsRead &store = storeAsRead();
    Answer answer;
    try {
        const backend::sheets::Sheet sheet = owner_import::sheetOf(form.sheet, form.fileName);
        switch (form.mode % 3) {
        case 0: {
            answer.preview = owner_import::childrenPreview(
                owner_import::readRows(sheet, owner_import::Subject::children, form.columnMapping), store.classes,
                form.maxPreview, form.flexible);
            const qsizetype shown = answer.preview.value(u"preview"_s).toArray().size();
            const qsizetype asked = form.maxPreview.isEmpty() ? 5 : std::clamp(form.mode % 60, 1, 50);
            require(shown <= asked, "a preview of more rows than asked for");
            require(shown == std::min<qsizetype>(asked, answer.preview.value(u"total_rows"_s).toInteger()),
                    "a preview of fewer rows than asked for, or more than the sheet has");
            break;
        }
        case 1: {
            owner_import::ReadSheet rows =
                owner_import::rowsToImport(sheet, owner_import::Subject::children, form.columnMapping);
            const qsizetype read = rows.rows.size();
            const owner_import::ImportOutcome outcome = owner_import::takeChildren(
                std::move(rows), store.classes, u"2026-12-01 08:00:00"_s, &requireChildTaken);
            requireRowsAccountedFor(read, outcome);
            answer.imported = outcome.imported;
            answer.errors = outcome.errors;
            break;
        }
        default: {
            const owner_import::ReadSheet rows =
                owner_import::rowsToImport(sheet, owner_import::Subject::staff, form.columnMapping);
            PhoneHolders holders = *store.holders;
            qint64 nextId = 1'000'000;
            const owner_import::ImportOutcome outcome = owner_import::takeStaff(
                rows, holders, people().value("owner").daycareId, u"2026-12-01 08:00:00"_s, [&](QJsonObject &doc) {
                    require(!doc.value(u"first_name"_s).toString().isEmpty()
                                && !doc.value(u"last_name"_s).toString().isEmpty(),
                            "a staff member taken without a first and last name",
                            [&]() -> QString { return fuzz::jsonText(doc); });
                    return nextId++;
                });
            requireRowsAccountedFor(rows.rows.size(), outcome);
            answer.imported = outcome.imported;
            answer.errors = outcome.errors;
            break;
        }
        }
    } catch (const ApiError &refused) {
        require(refused.status() >= 400 && refused.status() < 500 && !refused.code().isEmpty()
                    && !refused.message().isEmpty(),
                "a sheet refused without a status of 4xx, a code and a message",
                [&]() -> QString { return fuzz::jsonText(refused.body()); });
        answer.status = refused.status();
        answer.code = refused.code();
    }
    return answer;
}

void checkExport()
{
    const RouteReply reply =
        send(requestOf(u"GET"_s, u"/owner/reports/children/export?format=csv&year=2026&month=12"_s, "owner"));
    require(reply.status == 200, "the children export fails after an import",
            [&]() -> QString { return fuzz::jsonText(reply.body); });
    requireNoFormula(reply.body.toObject().value(u"export_csv"_s).toString(),
                     "a cell of the children export runs as a formula");
}

// The form through the route the mode picks, with the answer it must give.
void importThroughRoute(const Form &form, const Answer &direct)
{
    static const QString kRoutes[] = {u"/owner/children/import/preview"_s, u"/owner/children/import"_s,
                                      u"/owner/employees/import"_s};
    const RouteReply reply = send(formRequestOf(u"POST"_s, kRoutes[form.mode % 3], "owner", form.parts()));
    const QJsonObject body = reply.body.toObject();
    // An empty file part is refused before the sheet is read.
    const int status = form.sheet.isEmpty() ? 400 : direct.status;
    require(reply.status == status, "the route answers another status than its reading of the sheet",
            [&]() -> QString { return QString::number(reply.status) + u" ≠ "_s + QString::number(status); });
    if (reply.status != 200) {
        require(form.sheet.isEmpty() || body.value(u"code"_s).toString() == direct.code,
                "the route refuses the sheet with another code than its reading of it",
                [&]() -> QString { return fuzz::jsonText(body); });
        return;
    }
    if (form.mode % 3 == 0) {
        require(body.value(u"preview"_s).toObject() == direct.preview,
                "the route's preview is not its reading of the sheet",
                [&]() -> QString { return fuzz::jsonText(body); });
        return;
    }
    const QJsonObject results = body.value(u"results"_s).toObject();
    require(results.value(u"success"_s).toInt() == direct.imported && results.value(u"errors"_s) == direct.errors,
            "the route's import is not its reading of the sheet", [&]() -> QString { return fuzz::jsonText(body); });
    if (form.mode % 3 == 1)
        checkExport();
}

constexpr uint kRoutedOneIn = 64;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return startBackend();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    Form form;
    form.mode = data[0];
    form.sheet = fuzz::bytesOf(data + 1, size - 1);
    form.fileName = (form.mode & 8) ? u"children.txt"_s : u"children.csv"_s;
    form.flexible = form.mode & 4;
    if (form.mode & 16)
        form.columnMapping = uR"({"first_name":0,"last_name":1,"notes":2})"_s;
    if (form.mode & 32)
        form.maxPreview = QString::number(form.mode % 60);

    // The route refuses an empty file part before reading it.
    const Answer direct = form.sheet.isEmpty() ? Answer{} : readDirectly(form);
    if (sampled(form.sheet, kRoutedOneIn)) {
        // What the route's import adds is undone after the run; the backend
        // is made again about as often as when every input went through it.
        backendForRun(100'000 / kRoutedOneIn);
        undone([&] { importThroughRoute(form, direct); });
    }
    return 0;
}
