// The owner's agreements and templates over HTTP: who may call them, a
// draft from a template, editing and sending it (to a child of the
// caller's daycare only), the file import, and the template's schema.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

// The tests share one backend and there is no init() to reset it, so what one test stores is there
// for the next. Qt Test runs them in the order they are declared, and some counts rest on that:
// templateSchema expects the four fields of template 5002 before any save to it. A new test that
// writes should put back what it changed. Tests that need other old HTML than the seed's start a
// backend of their own on an edited copy of the seed.
class TestOwnerContractRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    qint64 draftFrom(qint64 templateId)
    {
        const BackendReply reply =
            backend.send("POST", u"/owner/contracts/from-template/%1"_s.arg(templateId), {}, owner());
        // A refused request has no contract_id and gives 0 here, which the caller's check for id >
        // 0 catches.
        return reply.json().value(u"contract_id"_s).toInteger();
    }

    // A copy of the seed in `dir` whose templates are those `edit` makes of the seed's.
    static bool seedWithTemplates(const QString &dir, const std::function<void(QJsonArray &)> &edit)
    {
        // The seed is copied first, so the edit only ever touches the copy in `dir`.
        if (!nuvela::test::copyBackendSeed(dir))
            return false;
        QFile file(QDir(dir).filePath(u"contract_templates.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QJsonArray templates = QJsonDocument::fromJson(file.readAll()).array();
        // QFile can't be opened while it is open, so the reading has to be closed before the file
        // is opened for writing below.
        file.close();
        edit(templates);
        // A failed write gives -1 and so false. The file is closed, and its last bytes written
        // out, when it goes out of scope; a backend that is to read this seed must be started
        // after the function has returned.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(QJsonDocument(templates).toJson()) > 0;
    }

    // A backend of its own whose templates 5901 on hold the given old HTML
    // texts (each otherwise as the seed's old template), and its owner's token.
    struct OldHtmlTemplates {
        // Declared before the backend on purpose of order: members are destroyed last to first, so
        // the backend is gone before its seed directory is removed.
        QTemporaryDir dir;
        // Empty until start() has written the seed, as the backend takes the directory when it is
        // made.
        std::optional<nuvela::test::LocalBackend> backend;
        QString token;

        // Writes the seed, starts the backend on it and signs the owner in, in that order. False
        // means that one of the steps failed, and then neither backend nor token may be used.
        bool start(const QStringList &texts)
        {
            const bool seeded = seedWithTemplates(dir.path(), [&](QJsonArray &templates) {
                // A copy of the first template, taken before anything is appended; the documents
                // below are made from it and differ only in id and old HTML.
                const QJsonObject legacy = templates.first().toObject();
                for (qsizetype i = 0; i < texts.size(); ++i) {
                    QJsonObject doc = legacy;
                    // Text i becomes template 5901 + i, so the third text is 5903. The tests build
                    // their paths from the same sum.
                    doc.insert(u"id"_s, 5901 + i);
                    doc.insert(u"legacy_html"_s, texts.at(i));
                    templates.append(doc);
                }
            });
            if (!seeded)
                return false;
            nuvela::test::LocalBackend::Options options = nuvela::test::demoBackendOptions();
            options.seedDir = dir.path();
            backend.emplace(options);
            if (!backend->isRunning())
                return false;
            // A refused sign-in has no token, which makes the string empty and start() false.
            token = backend->signIn(nuvela::test::kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
            return !token.isEmpty();
        }
    };

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // One row for each method and path. The number 5001 is a contract in the first three paths and
    // a template in the others: the two are numbered apart.
    void onlyTheOwnerOfTheDaycare_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("get") << "GET"_ba << u"/owner/contracts/5001"_s;
        QTest::newRow("update") << "PUT"_ba << u"/owner/contracts/5001"_s;
        QTest::newRow("send") << "POST"_ba << u"/owner/contracts/5001/send"_s;
        QTest::newRow("draft") << "POST"_ba << u"/owner/contracts/from-template/5001"_s;
        QTest::newRow("schema") << "GET"_ba << u"/owner/contracts/templates/5002/schema"_s;
        QTest::newRow("save schema") << "PUT"_ba << u"/owner/contracts/templates/5002/schema"_s;
        QTest::newRow("preview") << "POST"_ba << u"/owner/contracts/templates/5002/preview"_s;
        QTest::newRow("logo") << "DELETE"_ba << u"/owner/contracts/templates/5002/logo"_s;
        QTest::newRow("suggest") << "POST"_ba << u"/owner/contracts/templates/5001/suggest-from-legacy"_s;
    }
    void onlyTheOwnerOfTheDaycare()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // One body serves all the rows: the schema save reads fields_json, the sending reads
        // child_ids.
        const QJsonObject body{{u"fields_json"_s, QJsonArray()}, {u"child_ids"_s, QJsonArray{3}}};
        // The role is refused with 403, while an owner of another daycare has the right role and
        // gets 404, as if the contract or template didn't exist.
        QCOMPARE(backend.send(method, path, body, staff()).status, 403);
        QCOMPARE(backend.send(method, path, body, northOwner()).status, 404);
        // The catalog has no id in its path and belongs to no daycare, so only the role can be
        // refused here.
        QCOMPARE(backend.send("GET", u"/owner/contracts/form-builder/catalog"_s, {}, staff()).status, 403);
    }

    void draftEditAndSend()
    {
        const qint64 id = draftFrom(5001);
        QVERIFY(id > 0);
        QJsonObject contract =
            backend.send("GET", u"/owner/contracts/%1"_s.arg(id), {}, owner()).json()[u"contract"].toObject();
        QCOMPARE(contract.value(u"status"_s).toString(), u"draft"_s);
        QCOMPARE(contract.value(u"template_id"_s).toInteger(), 5001);
        QVERIFY(contract.value(u"filled_content"_s).toString().contains(u"<script>"_s)); // the old HTML, as stored

        // The text is sent as `content` and read back as `filled_content`.
        const BackendReply edited =
            backend.send("PUT", u"/owner/contracts/%1"_s.arg(id),
                         QJsonObject{{u"title"_s, u"חדש"_s}, {u"content"_s, u"<p>x</p>"_s}}, owner());
        QCOMPARE(edited.status, 200);
        contract = backend.send("GET", u"/owner/contracts/%1"_s.arg(id), {}, owner()).json()[u"contract"].toObject();
        QCOMPARE(contract.value(u"title"_s).toString(), u"חדש"_s);
        QCOMPARE(contract.value(u"filled_content"_s).toString(), u"<p>x</p>"_s);

        // Another daycare's child (עומרי of daycare 2) is refused; one of ours is taken.
        const QString send = u"/owner/contracts/%1/send"_s.arg(id);
        QCOMPARE(backend.send("POST", send, QJsonObject{{u"child_ids"_s, QJsonArray{14}}}, owner()).status, 404);
        // An empty list of children is a bad request, not a sending to nobody. Both refusals have
        // to leave the contract a draft, or the good request after them would get 409.
        QCOMPARE(backend.send("POST", send, QJsonObject{{u"child_ids"_s, QJsonArray()}}, owner()).status, 400);
        const BackendReply sent = backend.send("POST", send, QJsonObject{{u"child_ids"_s, QJsonArray{1}}}, owner());
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.json().value(u"sent_count"_s).toInt(), 1);
        contract = backend.send("GET", u"/owner/contracts/%1"_s.arg(id), {}, owner()).json()[u"contract"].toObject();
        QCOMPARE(contract.value(u"status"_s).toString(), u"sent"_s);
        // The sending ties this very contract to the child.
        QCOMPARE(contract.value(u"child_id"_s).toInteger(), 1);
        // Sent: no longer edited or sent again.
        QCOMPARE(
            backend.send("PUT", u"/owner/contracts/%1"_s.arg(id), QJsonObject{{u"title"_s, u"y"_s}}, owner()).status,
            409);
        QCOMPARE(backend.send("POST", send, QJsonObject{{u"child_ids"_s, QJsonArray{1}}}, owner()).status, 409);

        // The list shows the library: the two global templates and the daycare's own.
        const QJsonArray templates =
            backend.send("GET", u"/owner/contracts"_s, {}, owner()).json()[u"templates"].toArray();
        // Two global templates and two of the daycare's own make 4.
        QCOMPARE(templates.size(), 4);
        QVERIFY(!templates.at(2).toObject().contains(u"legacy_html"_s));
    }

    void addAndImport()
    {
        // The spaces around a title do no harm, but a title of nothing but a space is refused just
        // below.
        const BackendReply added = backend.send(
            "POST", u"/owner/contracts"_s,
            QJsonObject{{u"title"_s, u" הסכם "_s}, {u"template"_s, u"<p>t</p>"_s}, {u"parent_name"_s, u"דנה"_s}},
            owner());
        QCOMPARE(added.status, 201);
        QCOMPARE(backend.send("POST", u"/owner/contracts"_s, QJsonObject{{u"title"_s, u" "_s}}, owner()).status, 400);

        // Both the file's name and its content carry markup, since both could find their way into
        // the HTML that the import answers with. The second part sends smart_ai as the text 1.
        const QByteArray form = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"<i>x.docx\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n<script>alert(1)</script>\r\n"
                                "--XyZ\r\nContent-Disposition: form-data; name=\"smart_ai\"\r\n\r\n1\r\n--XyZ--\r\n";
        const BackendReply imported = upload(u"/owner/contracts/import-file"_s, form, owner());
        QCOMPARE(imported.status, 200);
        const QString html = imported.json().value(u"template_html"_s).toString();
        // The name shows up in the HTML, with its tag escaped to plain text.
        QVERIFY(html.contains(u"&lt;i&gt;x"_s));
        QVERIFY(!html.contains(u"<script"_s));
        // The form's text 1 has come back as a JSON true; toBool() would give false for a string
        // or a number.
        QVERIFY(imported.json().value(u"smart_ai"_s).toBool());
        // A body with the closing boundary alone has no parts, and so no file.
        const BackendReply none = upload(u"/owner/contracts/import-file"_s, "--XyZ--\r\n", owner());
        QCOMPARE(none.status, 400);
    }

    void templateSchema()
    {
        const QString path = u"/owner/contracts/templates/5002/schema"_s;
        QJsonObject schema = backend.send("GET", path, {}, owner()).json();
        QCOMPARE(schema.value(u"success"_s).toBool(), true);
        QCOMPARE(schema.value(u"editor_mode"_s).toString(), u"form_builder"_s);
        QCOMPARE(schema.value(u"fields"_s).toArray().size(), 4);
        // fields_json has to be an array: the text "[]" is refused even though it reads as one,
        // and so, below, is an array holding a number instead of an object.
        QCOMPARE(backend.send("PUT", path, QJsonObject{{u"fields_json"_s, u"[]"_s}}, owner()).status, 400);
        QCOMPARE(backend.send("PUT", path, QJsonObject{{u"fields_json"_s, QJsonArray{3}}}, owner()).status, 400);
        // The member `extra` is no known part of a field, yet it has to survive: the read below is
        // compared with the whole array.
        const QJsonArray fields{QJsonObject{{u"id"_s, u"f_text_1"_s}, {u"type"_s, u"text"_s}, {u"extra"_s, 5}}};
        const BackendReply saved = backend.send(
            "PUT", path, QJsonObject{{u"fields_json"_s, fields}, {u"editor_mode"_s, u"form_builder"_s}}, owner());
        QCOMPARE(saved.json().value(u"fields_count"_s).toInt(), 1);
        schema = backend.send("GET", path, {}, owner()).json();
        QCOMPARE(schema.value(u"fields"_s).toArray(), fields);
        // Texts at any depth (values and member names) are kept as they are up
        // to the stored length; one past it anywhere refuses the whole schema.
        const auto nested = [](const QString &value, const QString &name) {
            // Puts the two texts deep inside a select field, the name as a member of an object
            // among the options and the value in an array under it, so a check of the top members
            // alone would miss them.
            return QJsonArray{
                QJsonObject{{u"id"_s, u"f_select_1"_s},
                            {u"type"_s, u"select"_s},
                            {u"options"_s, QJsonArray{u"א"_s, QJsonObject{{name, QJsonArray{1, true, value}}}}}}};
        };
        // Each of these letters takes two bytes in UTF-8, so 2,000 of them are 4,000 bytes; a
        // bound counted in bytes would refuse them.
        const QString longest(2000, u'א');
        const QJsonArray kept = nested(longest, longest);
        QCOMPARE(backend.send("PUT", path, QJsonObject{{u"fields_json"_s, kept}}, owner()).status, 200);
        QCOMPARE(backend.send("GET", path, {}, owner()).json().value(u"fields"_s).toArray(), kept);
        // One letter more than the bound, 2,001, first in a value and then in a member's name.
        for (const QJsonArray &tooLong : {nested(longest + u'א', u"n"_s), nested(u"v"_s, longest + u'א')}) {
            const BackendReply refused = backend.send("PUT", path, QJsonObject{{u"fields_json"_s, tooLong}}, owner());
            QCOMPARE(refused.status, 400);
            QCOMPARE(refused.json().value(u"code"_s).toString(), u"text_too_long"_s);
        }
        // The refused saves have changed nothing: the fields are still those saved before them.
        QCOMPARE(backend.send("GET", path, {}, owner()).json().value(u"fields"_s).toArray(), kept);
        // Puts a short schema back in place of the long texts, as later tests go on with template
        // 5002.
        QCOMPARE(backend.send("PUT", path, QJsonObject{{u"fields_json"_s, fields}}, owner()).status, 200);

        // The old template: in legacy mode, with suggestions; a global one is read only.
        const QJsonObject legacy = backend.send("GET", u"/owner/contracts/templates/5001/schema"_s, {}, owner()).json();
        QCOMPARE(legacy.value(u"editor_mode"_s).toString(), u"html_legacy"_s);
        QVERIFY(legacy.value(u"has_legacy_html"_s).toBool());
        const QJsonArray suggested =
            backend.send("POST", u"/owner/contracts/templates/5001/suggest-from-legacy"_s, {}, owner())
                .json()[u"suggested_fields"]
                .toArray();
        QVERIFY(suggested.size() >= 3);
        for (const QJsonValue &field : suggested)
            QVERIFY(!field[u"html"].toString().contains(u"script"_s));
        // The answer is 403 and not 404, because the owner may see a global template but not
        // change it.
        QCOMPARE(backend
                     .send("PUT", u"/owner/contracts/templates/101/schema"_s,
                           QJsonObject{{u"fields_json"_s, QJsonArray()}}, owner())
                     .status,
                 403);
        const QJsonObject preview =
            backend.send("POST", u"/owner/contracts/templates/5002/preview"_s, QJsonObject(), owner()).json();
        // The preview fills the placeholder with the name of the caller's daycare.
        QCOMPARE(preview.value(u"placeholder_values"_s)[u"DAYCARE_NAME"].toString(), u"גן נובלה הדגמה"_s);
        const QJsonObject catalog = backend.send("GET", u"/owner/contracts/form-builder/catalog"_s, {}, owner()).json();
        QVERIFY(catalog.value(u"field_types"_s).toArray().size() >= 10);
        QVERIFY(catalog.value(u"auto_placeholders"_s).toObject().contains(u"CHILD_NAME"_s));
    }

    // A template whose old HTML holds a heading or a body longer than one
    // stored text (a data file may hold one) gets fields that its schema
    // save takes as they stand, with all of its text.
    void longOldHtmlIsSuggestedInStorablePieces()
    {
        // Grows past 5,000 units, so it can't fit in two texts of 2,000 each. The quotes, the &
        // and the angle brackets make it longer still once escaped, so a cut measured on the plain
        // text would overrun.
        QString body;
        for (int i = 0; body.size() < 5000; ++i)
            body += u"סעיף %1: \"שכר\" & <תנאים> "_s.arg(i);
        // Drops the space that the last round left at the end, which no paragraph would give back.
        body = body.trimmed();
        // A heading without a space, cut between two characters: never
        // between the two halves of one emoji.
        const QString heading = QString(1990, u'כ') + u"😀"_s.repeated(100);
        QTemporaryDir dir;
        // Edits the seed's old template 5001 in place instead of adding one. The body is escaped
        // because it is text inside HTML; the heading has nothing to escape.
        QVERIFY(seedWithTemplates(dir.path(), [&](QJsonArray &templates) {
            for (qsizetype i = 0; i < templates.size(); ++i) {
                QJsonObject doc = templates.at(i).toObject();
                if (doc.value(u"id"_s).toInt() == 5001)
                    doc.insert(u"legacy_html"_s, u"<h1>%1</h1><p>%2</p>"_s.arg(heading, body.toHtmlEscaped()));
                // toObject() gave a copy, so the changed template has to be written back into the
                // array.
                templates.replace(i, doc);
            }
        }));
        nuvela::test::LocalBackend::Options options = nuvela::test::demoBackendOptions();
        options.seedDir = dir.path();
        // Declared after the directory it reads, and so destroyed before it.
        nuvela::test::LocalBackend own(options);
        QVERIFY2(own.isRunning(), qPrintable(own.errorString()));
        const QString token = own.signIn(nuvela::test::kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();

        const BackendReply suggested =
            own.send("POST", u"/owner/contracts/templates/5001/suggest-from-legacy"_s, {}, token);
        QCOMPARE(suggested.status, 200);
        const QJsonArray fields = suggested.json().value(u"suggested_fields"_s).toArray();
        QStringList headings;
        QStringList paragraphs;
        QSet<QString> ids;
        for (const QJsonValue &field : fields) {
            // The bound holds for the whole html, its tags and entities included; a field without
            // html gives an empty string and passes.
            QVERIFY(field[u"html"].toString().size() <= 2000);
            ids.insert(field[u"id"].toString());
            if (field[u"type"].toString() == u"header"_s) {
                headings.append(field[u"label"].toString());
                // The tags <h2> and </h2> take 9 of the 2,000 units and leave 1,991 for the text.
                // The heading is 1,990 letters followed by emoji of two units each, so a plain cut
                // at 1,991 would fall inside the first emoji and has to move back to 1,990.
                QVERIFY(!headings.last().back().isHighSurrogate() && !headings.last().front().isLowSurrogate());
            }
            // Takes off <p> (3 units) and </p> (4), then undoes one level of escaping. The & goes
            // last: the old HTML's &lt; arrives as &amp;lt; and must come out as &lt;, whereas
            // undoing &amp; first would turn it into a bare <.
            if (field[u"type"].toString() == u"paragraph"_s)
                paragraphs.append(field[u"html"]
                                      .toString()
                                      .chopped(4)
                                      .mid(3)
                                      .replace(u"&lt;"_s, u"<"_s)
                                      .replace(u"&gt;"_s, u">"_s)
                                      .replace(u"&quot;"_s, u"\""_s)
                                      .replace(u"&amp;"_s, u"&"_s));
        }
        // A repeated id would be lost in the set and make it smaller than the list.
        QCOMPARE(ids.size(), fields.size());
        // The heading has no spaces, so its pieces join with nothing between them and not a unit
        // may be lost or doubled.
        QCOMPARE(headings.join(QString()), heading);
        QVERIFY(paragraphs.size() > 1);
        // Paragraphs are cut at spaces, and the space at a cut is dropped; joining with one space
        // restores the text.
        QCOMPARE(paragraphs.join(u' '), body.toHtmlEscaped()); // the old HTML's text, entities as written
        // The suggested fields are saved just as they came, which is what the pieces are cut for.
        QCOMPARE(
            own.send("PUT", u"/owner/contracts/templates/5001/schema"_s, QJsonObject{{u"fields_json"_s, fields}}, token)
                .status,
            200);
    }

    // Old HTML with more headings than a schema takes fields: the first
    // headings become header fields, the others stay in the text where
    // they stand, and the suggestion is saved as it is with every word.
    void manyHeadingsAreSuggestedWithinTheSchemasFields()
    {
        // A schema takes 200 fields. With 197 headings, one paragraph, the child's name and the
        // signature the sum is exactly 200; with 198 it would be 201, so at least one heading has
        // to stay in the text. The other two counts are past the limit with the headings alone.
        const QList<int> counts{197, 198, 201, 400};
        QStringList texts;
        QList<QStringList> wordsOf;
        for (const int count : counts) {
            QString html;
            QStringList words;
            for (int i = 1; i <= count; ++i) {
                html += u"<h1>כותרת%1</h1>"_s.arg(i);
                words.append(u"כותרת%1"_s.arg(i));
                // After each fiftieth heading comes a paragraph with a word of its own, so the
                // text has something in it even where all the headings become fields, and the
                // order of headings and text can be checked.
                if (i % 50 == 0) {
                    html += u"<p>סעיף%1</p> "_s.arg(i);
                    words.append(u"סעיף%1"_s.arg(i));
                }
            }
            texts.append(html);
            wordsOf.append(words);
        }
        OldHtmlTemplates own;
        QVERIFY(own.start(texts));
        for (qsizetype t = 0; t < texts.size(); ++t) {
            const QString path = u"/owner/contracts/templates/%1/"_s.arg(5901 + t);
            const BackendReply suggested = own.backend->send("POST", path + u"suggest-from-legacy"_s, {}, own.token);
            QCOMPARE(suggested.status, 200);
            const QJsonArray fields = suggested.json().value(u"suggested_fields"_s).toArray();
            // The number of fields is printed on failure, as it tells how far the limit was
            // missed.
            QVERIFY2(fields.size() <= 200, qPrintable(QString::number(fields.size())));
            // Every word of the old HTML, in its order: the headers' first,
            // then the text with the headings that stayed in it.
            QStringList headers;
            QString text;
            // The fields for the child's name and the signature are passed over, as their labels
            // aren't words of the old HTML. The space added after each paragraph keeps the last
            // word of one from running into the first of the next.
            for (const QJsonValue &field : fields) {
                if (field[u"type"].toString() == u"header"_s)
                    headers.append(field[u"label"].toString());
                else if (field[u"type"].toString() == u"paragraph"_s)
                    text += field[u"html"].toString().chopped(4).mid(3) + u' ';
            }
            QStringList words = wordsOf.at(t);
            // However many header fields there are, they have to be the first headings in their
            // order. The filter leaves out the paragraphs' words, which don't contain the
            // headings' word.
            QCOMPARE(headers, words.filter(u"כותרת"_s).mid(0, headers.size()));
            // removeOne compares whole strings, so taking out heading 1 leaves headings 10 and 100
            // alone. What remains are the words that must be found in the text.
            for (const QString &header : std::as_const(headers))
                words.removeOne(header);
            // Headings that stay in the text have to be set apart by spaces, though the old HTML
            // has none between their tags: two run together would make one word and fail here.
            QCOMPARE(text.simplified().split(u' ', Qt::SkipEmptyParts), words);
            // The signature must not be the field that is dropped to stay within the limit.
            QCOMPARE(fields.last()[u"type"].toString(), u"signature"_s);
            QCOMPARE(
                own.backend->send("PUT", path + u"schema"_s, QJsonObject{{u"fields_json"_s, fields}}, own.token).status,
                200);
        }
    }

    // What a suggestion keeps of old HTML's markup: a tag is `<` up to the
    // first `>` with something between ("<>" and an unclosed `<` are text),
    // headings of any case and attributes (their own tags dropped, an
    // empty one kept as a header), scripts gone; the rest, spaces
    // simplified, in paragraphs.
    void oldHtmlMarkupIsReadAsText()
    {
        // Each case is an old HTML and the fields it gives, in the form built below: "h", the
        // label and the html for a header, "p" and the html for a paragraph. Headers come first
        // and the text after them: in the case with <br>, the empty heading gives an empty label
        // and <h2></h2>, then "a > b" follows, and "rest" comes last although it stood between the
        // two. In the case with a title attribute the opening tag ends at the first >, inside the
        // quotes, so the label begins with what is left of them.
        const QList<std::pair<QString, QStringList>> cases{
            {u"a<>b<i>c</i>  d<"_s, {u"p <p>a&lt;&gt;bc d&lt;</p>"_s}},
            {u"x<b\n class=\"y\">\"z\"</b>&amp; <"_s, {u"p <p>x&quot;z&quot;&amp;amp; &lt;</p>"_s}},
            {u"<H1 class=\"t\">Title <b>bold</b></H1>\n<p>one\ntwo</p>"_s,
             {u"h Title bold <h2>Title bold</h2>"_s, u"p <p>one two</p>"_s}},
            {u"<h3><br></h3>rest<h2>a > b</h2>"_s,
             {u"h  <h2></h2>"_s, u"h a > b <h2>a &gt; b</h2>"_s, u"p <p>rest</p>"_s}},
            {u"<h1>no end<script src=x>alert(1)</SCRIPT> tail"_s, {u"p <p>no end tail</p>"_s}},
            {u"<h2>one\ntwo</h2>"_s, {u"p <p>one two</p>"_s}}, // a heading ends on its own line
            // A heading whose line ends first is text, and the next on the line is one.
            {u"<h1>a\n</h1><h2>b</h2>"_s, {u"h b <h2>b</h2>"_s, u"p <p>a</p>"_s}},
            // Only h1 to h3, closed by any of them exactly; a tag ends at its first `>`.
            {u"<h4>x</h4><h2 id=1>y</h3><h1>z</h1 >w"_s, {u"h y <h2>y</h2>"_s, u"p <p>xzw</p>"_s}},
            {u"<h1 title=\"</h1>\">t</h1><h3>a<h2>b</h2>"_s, {u"h \">t <h2>&quot;&gt;t</h2>"_s, u"h ab <h2>ab</h2>"_s}},
            // A line of many headings that never close on it, and a tag that
            // many heading openings share: text.
            {u"<h1>a"_s.repeated(1000) + u"\n</h1><h2>b</h2>"_s,
             {u"h b <h2>b</h2>"_s, u"p <p>"_s + QString(1000, u'a') + u"</p>"_s}},
            {u"<h2 "_s.repeated(2000) + u">x\n</h2>y"_s, {u"p <p>x y</p>"_s}},
        };
        // The texts go in by position, so case i is template 5901 + i.
        QStringList texts;
        for (const auto &[html, fields] : cases)
            texts.append(html);
        OldHtmlTemplates templates;
        QVERIFY(templates.start(texts));
        nuvela::test::LocalBackend &own = *templates.backend;
        const QString &token = templates.token;

        for (qsizetype i = 0; i < cases.size(); ++i) {
            const BackendReply suggested =
                own.send("POST", u"/owner/contracts/templates/%1/suggest-from-legacy"_s.arg(5901 + i), {}, token);
            QCOMPARE(suggested.status, 200);
            // Shadows the list of old HTML above; from here to the comparison it holds the fields
            // of this one answer.
            QStringList texts;
            for (const QJsonValue &field : suggested.json().value(u"suggested_fields"_s).toArray()) {
                if (field[u"type"].toString() == u"header"_s)
                    texts.append(u"h "_s + field[u"label"].toString() + u' ' + field[u"html"].toString());
                else if (field[u"type"].toString() == u"paragraph"_s)
                    texts.append(u"p "_s + field[u"html"].toString());
            }
            // The whole lists are compared, so a field too many, a missing one or another order
            // fails as well.
            QCOMPARE(texts, cases.at(i).second);
        }
    }

    // The suggestion's answer to the byte, for texts that JSON and HTML
    // both escape: quotes, backslashes, control characters (a 0 among
    // them), characters beyond the first plane, non-characters and, in a
    // text that is not valid UTF-16, lone halves of a surrogate pair (whose
    // tags then stay text). Each field as the header and paragraph fields
    // are: an id of its kind and number, its order, full width, optional;
    // then the child's name and a signature. A heading one character too
    // long for a field is two header fields, one at the bound is one.
    void suggestionAnswersTextsAsTheyStand()
    {
        // The length is given, so a 0 among the units doesn't end the string, and a lone half of a
        // surrogate pair can be made, which a string literal can't hold.
        const auto text = [](std::initializer_list<char16_t> units) {
            return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
        };
        // An empty heading has an empty label too, so the label doesn't tell the kinds apart; the
        // html does.
        struct Case {
            QString html;
            QList<std::pair<QString, QString>> fields; // a header's label, or "" for a paragraph; its html
        };
        // Whatever its level, a heading's html uses h2. Entities in the old HTML aren't decoded:
        // &amp; stays so in the label and becomes &amp;amp; in the html. One lone half is enough
        // to keep the tags of the whole text as text, so the third case is a single paragraph with
        // its <h1> escaped. In the last case the tags leave 1,991 units of a field's 2,000, so
        // 1,992 letters give a header of 1,991 and another of 1, while the heading of exactly
        // 1,991 stays whole.
        const QList<Case> cases{
            {u"<h1>\"q\" \\ back</h1>a\"b\\c"_s,
             {{u"\"q\" \\ back"_s, u"<h2>&quot;q&quot; \\ back</h2>"_s}, {{}, u"<p>a&quot;b\\c</p>"_s}}},
            {u"<h2>t"_s + text({1, 0x1f, 0}) + u"z</h2>"_s + text({2}) + u"p"_s + text({0x7f}),
             {{u"t"_s + text({1, 0x1f, 0}) + u"z"_s, u"<h2>t"_s + text({1, 0x1f, 0}) + u"z</h2>"_s},
              {{}, u"<p>"_s + text({2}) + u"p"_s + text({0x7f}) + u"</p>"_s}}},
            {u"<h1>a"_s + text({0xd800}) + u"b</h1>c"_s + text({0xdc00}) + u"d"_s + text({1}) + u"e"_s,
             {{{},
               u"<p>&lt;h1&gt;a"_s + text({0xd800}) + u"b&lt;/h1&gt;c"_s + text({0xdc00}) + u"d"_s + text({1})
                   + u"e</p>"_s}}},
            {u"<h3>😀"_s + text({0xffff, 0xfdd0}) + u"</h3>עברית & <b>x</b>"_s,
             {{u"😀"_s + text({0xffff, 0xfdd0}), u"<h2>😀"_s + text({0xffff, 0xfdd0}) + u"</h2>"_s},
              {{}, u"<p>עברית &amp; x</p>"_s}}},
            {u"<h2>a &amp; <i>b</i> \"c\" ></h2>d > e<h1></h1>"_s,
             {{u"a &amp; b \"c\" >"_s, u"<h2>a &amp;amp; b &quot;c&quot; &gt;</h2>"_s},
              {QString(), u"<h2></h2>"_s},
              {{}, u"<p>d &gt; e</p>"_s}}},
            {u"<h1>"_s + QString(1992, u'x') + u"</h1><h3>"_s + QString(1991, u'y') + u"</h3>tail"_s,
             {{QString(1991, u'x'), u"<h2>"_s + QString(1991, u'x') + u"</h2>"_s},
              {u"x"_s, u"<h2>x</h2>"_s},
              {QString(1991, u'y'), u"<h2>"_s + QString(1991, u'y') + u"</h2>"_s},
              {{}, u"<p>tail</p>"_s}}},
        };
        QStringList texts;
        for (const Case &c : cases)
            texts.append(c.html);
        OldHtmlTemplates templates;
        QVERIFY(templates.start(texts));
        nuvela::test::LocalBackend &own = *templates.backend;
        const QString &token = templates.token;

        for (qsizetype i = 0; i < cases.size(); ++i) {
            // Builds the complete expected answer from the short form of the case; order counts
            // the fields from 1.
            QJsonArray expected;
            int order = 0;
            int paragraph = 0;
            for (const auto &[label, html] : cases.at(i).fields) {
                ++order;
                // Told by the html, as an empty heading and a paragraph both come with an empty
                // label.
                const bool header = html.startsWith(u"<h2>"_s);
                // A header's id takes its place among the fields, a paragraph's id a count of its
                // own: two headers and a paragraph are f_header_1, f_header_2 and f_paragraph_1,
                // the last with order 3. The paragraph count only goes up in the branch that uses
                // it.
                expected.append(
                    QJsonObject{{u"id"_s, header ? u"f_header_%1"_s.arg(order) : u"f_paragraph_%1"_s.arg(++paragraph)},
                                {u"type"_s, header ? u"header"_s : u"paragraph"_s},
                                {u"label"_s, header ? label : u"נוסח"_s},
                                {u"required"_s, false},
                                {u"width"_s, u"full"_s},
                                {u"order"_s, order},
                                {u"html"_s, html}});
            }
            // These two fields follow in any case, whatever the old HTML holds, and carry the
            // order on. They have no html, and only the signature is required.
            expected.append(QJsonObject{{u"id"_s, u"f_auto_1"_s},
                                        {u"type"_s, u"auto"_s},
                                        {u"label"_s, u"שם הילד/ה"_s},
                                        {u"required"_s, false},
                                        {u"width"_s, u"full"_s},
                                        {u"order"_s, ++order},
                                        {u"auto_placeholder"_s, u"CHILD_NAME"_s}});
            expected.append(QJsonObject{{u"id"_s, u"f_signature_1"_s},
                                        {u"type"_s, u"signature"_s},
                                        {u"label"_s, u"חתימת הורה"_s},
                                        {u"required"_s, true},
                                        {u"width"_s, u"full"_s},
                                        {u"order"_s, ++order}});
            const BackendReply suggested =
                own.send("POST", u"/owner/contracts/templates/%1/suggest-from-legacy"_s.arg(5901 + i), {}, token);
            QCOMPARE(suggested.status, 200);
            // Compares bytes and not parsed JSON, so the escaping counts too. QJsonObject keeps
            // its members sorted by name, so the order they are written in above doesn't matter,
            // but the answer has to be sorted and compact as well.
            QCOMPARE(suggested.body,
                     QJsonDocument(QJsonObject{{u"success"_s, true}, {u"suggested_fields"_s, expected}})
                         .toJson(QJsonDocument::Compact));
            // The control characters, the 0 and the lone halves have to pass the save too, not
            // only the suggestion.
            QCOMPARE(own.send("PUT", u"/owner/contracts/templates/%1/schema"_s.arg(5901 + i),
                              QJsonObject{{u"fields_json"_s, expected}}, token)
                         .status,
                     200);
        }
    }

    // The schema save's bound on every text at any depth: a member's name
    // and a text value of up to 2,000 UTF-16 units are kept (a character
    // beyond the first plane is two), and the first one over it, in the
    // order of names (a name before its value) and items, refuses the save
    // with its own length.
    void schemaTextsHoldTheirBound_data()
    {
        QTest::addColumn<QJsonArray>("fields");
        QTest::addColumn<int>("refusedLength"); // 0: taken
        // A single field with a short id and one more member, so the text under test is the only
        // long one.
        const auto field = [](const QString &name, const QJsonValue &value) {
            return QJsonArray{QJsonObject{{u"id"_s, u"f_1"_s}, {name, value}}};
        };
        // Makes n copies of one UTF-16 unit, so the size of the string is n whatever the letter.
        const auto units = [](qsizetype n, char16_t c = u'a') { return QString(n, QChar(c)); };
        const QString emoji = u"😀"_s;
        QTest::newRow("value under") << field(u"v"_s, units(1999)) << 0;
        QTest::newRow("value at") << field(u"v"_s, units(2000, u'א')) << 0;
        QTest::newRow("value over") << field(u"v"_s, units(2001, u'א')) << 2001;
        QTest::newRow("name at") << field(units(2000), 1) << 0;
        QTest::newRow("name over") << field(units(2001), 1) << 2001;
        QTest::newRow("Hebrew name at") << field(units(2000, u'א'), 1) << 0;
        QTest::newRow("Hebrew name over") << field(units(2001, u'א'), 1) << 2001;
        // 1,000 emoji of two units each are 2,000 and just fit; counted as characters they would
        // be far below the bound, and in UTF-8 bytes twice over it.
        QTest::newRow("pairs at") << field(u"v"_s, emoji.repeated(1000)) << 0;
        // One more letter makes 2,001, the smallest length that is refused.
        QTest::newRow("pairs over") << field(u"v"_s, QString(emoji.repeated(1000) + u'a')) << 2001;
        // A lone half counts as one unit like any other: 1,999 and 1 make 2,000.
        QTest::newRow("lone half at") << field(u"v"_s, QString(units(1999) + QChar(0xd800))) << 0;
        QTest::newRow("lone half over") << field(u"v"_s, QString(units(2000) + QChar(0xdc00))) << 2001;
        // The id has no bound of its own here: it is refused like other texts.
        QTest::newRow("id over") << QJsonArray{QJsonObject{{u"id"_s, units(2001)}}} << 2001;
        // The name and the value under it are 2,000 each and both pass, so the bound is on each
        // text and not on their sum.
        QTest::newRow("nested at") << field(
            u"o"_s, QJsonArray{1, true, QJsonValue::Null, QJsonObject{{units(2000), QJsonArray{units(2000)}}}})
                                   << 0;
        // The refusal gives the text's full length of 3,000, not the point where the bound was
        // passed.
        QTest::newRow("nested over") << field(u"o"_s,
                                              QJsonArray{QJsonObject{{u"k"_s, QJsonArray{QJsonArray{units(3000)}}}}})
                                     << 3000;
        // The member b is written first, but members are gone through by name, so a and its 2,005
        // are what the refusal reports.
        QTest::newRow("first name in order")
            << field(u"o"_s, QJsonObject{{u"b"_s, units(2003)}, {u"a"_s, units(2005)}}) << 2005;
        // Both are too long, and the name's 2,002 is reported because it is looked at before its
        // value.
        QTest::newRow("name before its value") << field(units(2002), units(2004)) << 2002;
        // An array is gone through in its own order, so 2,004 is reported, neither the shortest
        // nor the last.
        QTest::newRow("first item in order") << field(u"o"_s, QJsonArray{units(2004), units(2003)}) << 2004;
        // A good first field doesn't end the check. first() takes the field out of the one-item
        // array that the helper returns.
        QTest::newRow("second field") << QJsonArray{field(u"v"_s, units(10)).first(),
                                                    field(u"w"_s, units(2010)).first()}
                                      << 2010;
    }
    void schemaTextsHoldTheirBound()
    {
        QFETCH(QJsonArray, fields);
        QFETCH(int, refusedLength);
        const QString path = u"/owner/contracts/templates/5002/schema"_s;
        // Kept for both outcomes: a taken schema is replaced by it again, and a refused one must
        // have left it as it was.
        const QJsonArray before = backend.send("GET", path, {}, owner()).json().value(u"fields"_s).toArray();
        const BackendReply saved = backend.send("PUT", path, QJsonObject{{u"fields_json"_s, fields}}, owner());
        if (refusedLength == 0) {
            QCOMPARE(saved.status, 200);
            QCOMPARE(backend.send("GET", path, {}, owner()).json().value(u"fields"_s).toArray(), fields);
            // The rows share one backend, so the old fields are put back for the next row.
            QCOMPARE(backend.send("PUT", path, QJsonObject{{u"fields_json"_s, before}}, owner()).status, 200);
            return;
        }
        QCOMPARE(saved.status, 400);
        QCOMPARE(saved.json().value(u"code"_s).toString(), u"text_too_long"_s);
        // The answer's data carries the length of the refused text beside the bound itself, so a
        // caller can tell how much is too much.
        QCOMPARE(saved.json()[u"data"_s][u"length"_s].toInt(), refusedLength);
        QCOMPARE(saved.json()[u"data"_s][u"max_length"_s].toInt(), 2000);
        // The check comes before the storing: a refused save leaves no part of the new fields.
        QCOMPARE(backend.send("GET", path, {}, owner()).json().value(u"fields"_s).toArray(), before);
    }

    void templateLogo()
    {
        // A one-pixel PNG.
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        const QString path = u"/owner/contracts/templates/5002/logo"_s;
        // Refused although it is named a.png. The upload after it has the same name and is taken,
        // so the content decides.
        QCOMPARE(backend
                     .send("POST", path,
                           QJsonObject{{u"image_base64"_s, u"bm90IGFuIGltYWdl"_s}, {u"filename"_s, u"a.png"_s}},
                           owner())
                     .status,
                 400);
        const BackendReply uploaded = backend.send(
            "POST", path,
            QJsonObject{{u"image_base64"_s, QString::fromLatin1(png.toBase64())}, {u"filename"_s, u"a.png"_s}},
            owner());
        QCOMPARE(uploaded.status, 200);
        const QString url = uploaded.json().value(u"logo_url"_s).toString();
        QVERIFY(!url.isEmpty());
        // The logo's address is part of the template's schema answer, the same one that the upload
        // gave.
        QCOMPARE(backend.send("GET", u"/owner/contracts/templates/5002/schema"_s, {}, owner())
                     .json()
                     .value(u"logo_url"_s)
                     .toString(),
                 url);
        QCOMPARE(backend.send("DELETE", path, {}, owner()).json().value(u"success"_s).toBool(), true);
        // After the removal the member is gone from the answer altogether, not left as an empty
        // text or a null.
        QVERIFY(!backend.send("GET", u"/owner/contracts/templates/5002/schema"_s, {}, owner())
                     .json()
                     .contains(u"logo_url"_s));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's code for it has to be included after
// it.
NUVELA_TEST_GUILESS_MAIN(TestOwnerContractRoutes)
#include "tst_owner_contract_routes.moc"
