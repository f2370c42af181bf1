/*
 * Checks OwnerProvider against a running local backend, so requests, replies and parsing are
 * exercised together. The backend, the widget sync service and one signed-in token are set up once
 * and shared by both tests, while each test builds its own provider. The expected counts come from
 * the backend's seed, so a change to that seed has to be matched here.
 */
#include "providers/owner_provider.h"
#include "services/api/api_core.h"
#include "services/shell/widget_sync_service.h"

#include "support/local_backend_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// The owner holder against the local backend's seed.
class TestOwnerProviderLocalBackend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startUpLoadsAndLists();
    void layoutSaveAndReset();
    void cleanupTestCase();

private:
    std::unique_ptr<LocalBackend> backend;
    std::unique_ptr<WidgetSyncService> tiles;
    QString token;
};

void TestOwnerProviderLocalBackend::initTestCase()
{
    backend = std::make_unique<LocalBackend>();
    QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    ApiCore::setSiteUrl(backend->siteUrl());
    tiles = std::make_unique<WidgetSyncService>();
    // The service is registered by raw pointer while this class keeps ownership, so the object has
    // to outlive the registration.
    WidgetSyncService::setInstance(tiles.get());
    token = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
    QVERIFY(!token.isEmpty());
}

void TestOwnerProviderLocalBackend::cleanupTestCase()
{
    // Unregister before freeing, otherwise the global instance would point at a destroyed object.
    WidgetSyncService::setInstance(nullptr);
    tiles.reset();
    backend.reset();
}

void TestOwnerProviderLocalBackend::startUpLoadsAndLists()
{
    OwnerProvider owner;
    owner.setToken(token);
    QVERIFY(runTask(owner.loadAllData()).ok());
    QVERIFY2(!owner.error().has_value(), qPrintable(owner.error().value_or(QString())));
    QVERIFY(owner.dashboard().has_value());
    QVERIFY(!owner.employees().isEmpty());
    // Ties the count to the loaded list without fixing a number: every listed employee has to be
    // counted as active.
    QCOMPARE(owner.employmentStatusCounts().value(u"active"_s), qint64(owner.employees().size()));
    // Thirteen children in classes, five without one and six registered for a later entry.
    QCOMPARE(owner.children().size(), 24);
    QCOMPARE(owner.classes().size(), 4);
    QCOMPARE(owner.registeredUnassignedCount(), std::optional<qint64>(1));
    QCOMPARE(owner.registeredPipelineChildren().size(), 6);
    QVERIFY(owner.settingsRaw().has_value());
    QVERIFY(owner.ownerUiLayoutEffective().has_value());
    QVERIFY(owner.ownerUiModuleCatalog()->contains(u"children"_s));

    // Loading by class replaces the full list of 24 rather than adding to it.
    QVERIFY(runTask(owner.loadChildren(1)).ok());
    // Some of them, not none and not all.
    QVERIFY(!owner.children().isEmpty());
    // Thirteen is the total over all classes, so a single class has to stay below it; an ignored
    // filter would give 24.
    QVERIFY(owner.children().size() < 13);
    for (const Child &child : owner.children())
        QCOMPARE(child.classId, std::optional<qint64>(1));
    QVERIFY(runTask(owner.loadEvents()).ok());
    QCOMPARE(owner.events().size(), 7);
    QVERIFY(runTask(owner.loadMessages()).ok());
    QCOMPARE(owner.messages().size(), 8);
    QVERIFY(runTask(owner.loadLeaveRequests()).ok());
    QCOMPARE(owner.leaveRequests().size(), 5);
    QVERIFY(runTask(owner.loadContracts(u"signed"_s)).ok());
    QCOMPARE(owner.contracts().size(), 1);
    QCOMPARE(owner.libraryContractTemplates().size(), 4);
    QVERIFY(!owner.error().has_value());
}

void TestOwnerProviderLocalBackend::layoutSaveAndReset()
{
    OwnerProvider owner;
    owner.setToken(token);
    QJsonObject layout{
        {u"version"_s, 1},
        {u"meta"_s, QJsonObject{{u"interaction"_s, QJsonObject{{u"edit_requires_long_press"_s, false}}}}}};
    // An empty optional means the save succeeded; a failure would come back as text.
    QCOMPARE(*runTask(owner.saveOwnerUiLayout(layout)).value, std::optional<QString>());
    QVERIFY(!owner.ownerUiLayoutEditRequiresLongPress());

    // A second provider holds nothing from the first, so reading false here shows that the backend
    // stored the layout.
    OwnerProvider again;
    again.setToken(token);
    QVERIFY(runTask(again.loadOwnerUiLayout()).ok());
    QVERIFY(!again.ownerUiLayoutEditRequiresLongPress());

    QCOMPARE(*runTask(again.resetOwnerUiLayoutOwner()).value, std::optional<QString>());
    // The flag is true again without another load, so the reset also updates the provider's own
    // layout.
    QVERIFY(again.ownerUiLayoutEditRequiresLongPress());
}

NUVELA_TEST_GUILESS_MAIN(TestOwnerProviderLocalBackend)
#include "tst_owner_provider_local_backend.moc"
