// The media library as the program loads it: the library the build put next
// to the application file loads into a program that did not link Qt
// Multimedia, and its player takes a bundled sound (this machine has no
// sound device, so either it starts or it tells why); without the library
// a player plays nothing and reports its sources invalid.

#include "widgets/media/audio_player.h"
#include "widgets/media/media_engine.h"
#include "widgets/media/media_player.h"

#include "support/test_main.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

class TstMediaLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void libraryPlaysABundledSound()
    {
        media_engine::Engine *engine = media_engine::engine();
        QVERIFY2(engine, "the media library did not load");
        QCOMPARE(engine->version(), media_engine::kVersion);
        QCOMPARE(media_engine::engine(), engine);

        MediaPlayer player;
        QSignalSpy statuses(&player, &MediaPlayer::statusChanged);
        QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
        player.setVolume(0.25);
        player.setSource(QUrl(u"qrc:/sounds/bell.mp3"_s));
        if (!player.play())
            QTRY_VERIFY(!errors.isEmpty() && !errors.constFirst().constFirst().toString().isEmpty());
        // Whatever the device, the sound is never reported unplayable for itself.
        QTest::qWait(200);
        for (const QList<QVariant> &status : std::as_const(statuses))
            QVERIFY(status.constFirst().value<MediaPlayer::Status>() != MediaPlayer::Status::invalid
                    || !errors.isEmpty());
        player.stop();
        QCOMPARE(player.volume(), 0.25);

        // The program's audio player over it: an address that is none does not start.
        std::unique_ptr<AudioPlayer> audio(AudioPlayer::create(nullptr));
        QVERIFY(!audio->play(QUrl()));
    }

    void withoutTheLibraryNothingPlays()
    {
        MediaPlayer player(nullptr, nullptr);
        QSignalSpy statuses(&player, &MediaPlayer::statusChanged);
        QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
        player.setVolume(0.5);
        player.setSource(QUrl(u"qrc:/sounds/bell.mp3"_s));
        // Reported once the caller has returned, as a player would.
        QCOMPARE(statuses.count(), 0);
        QVERIFY(!player.play());
        player.pause();
        player.stop();
        QTRY_COMPARE(statuses.count(), 1);
        QCOMPARE(statuses.constFirst().constFirst().value<MediaPlayer::Status>(), MediaPlayer::Status::invalid);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(player.volume(), 0.5);
    }
};

NUVELA_TEST_MAIN(TstMediaLibrary)
#include "tst_media_library.moc"
