/*
 * Builds the Hebrew crash message and delivers it in one of three ways. A file named in the
 * environment comes first, before the application object is made, so that way needs no display.
 * Otherwise the platform decides between the error stream and a message box.
 */
#include "host/crash_notice.h"

#include "host/gui_start.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace nuvela::host {

QString crashNoticeCaption()
{
    return QStringLiteral("Nuvela — שגיאה");
}

QString supportMailAddress()
{
    return QString::fromUtf8(NUVELA_SUPPORT_MAIL);
}

QString crashNoticeText(const QString &folder, const QString &dumpPath)
{
    const QString place = folder.isEmpty() ? dumpPath : folder;
    const QString text = QStringLiteral("Nuvela נתקלה בשגיאה ונסגרה.") + u'\n' + u'\n'
        + QStringLiteral("נשמרו קבצי דיאגנוסטיקה על שולחן העבודה בתיקייה:") + u'\n' + place + u'\n' + u'\n'
        + QStringLiteral("התיקייה נפתחה עבורך כעת. אנא גרור את כל הקבצים שבתוכה למייל לכתובת") + u' '
        + supportMailAddress() + u' ' + QStringLiteral("כדי שנוכל לאתר את הבעיה ולתקן.");
    // The cut takes from the end, so a very long path costs the closing words, not the opening
    // ones.
    return text.left(kMaxCrashNoticeLength);
}

int runCrashNotice(int argc, char **argv)
{
    // argv[1] is the option itself, so the paths start at 2; a missing one becomes an empty
    // string.
    const QString folder = argc > 2 ? QFile::decodeName(argv[2]) : QString();
    const QString dumpPath = argc > 3 ? QFile::decodeName(argv[3]) : QString();
    const QString caption = crashNoticeCaption();
    const QString text = crashNoticeText(folder, dumpPath);

    const QString noticeFile = qEnvironmentVariable(kCrashNoticeFileEnv);
    if (!noticeFile.isEmpty()) {
        QFile out(noticeFile);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write((caption + u'\n' + text + u'\n').toUtf8());
        return 0;
    }

    const std::unique_ptr<QApplication> app = startGuiOrExit(argc, argv, [] {});
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal") {
        // Nobody could close a box here; say it on the error stream instead.
        std::fputs(qPrintable(caption + u'\n' + text + u'\n'), stderr);
        return 0;
    }
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Opened before the box is shown, because the message says the folder is open already.
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));

    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    // show() returns at once, so closing the box has to end the event loop below. The box is
    // declared after the application and is thus destroyed before it.
    QObject::connect(&box, &QMessageBox::finished, app.get(), &QCoreApplication::quit);
    box.show();
    return app->exec() == 0 ? 0 : 1;
}

} // namespace nuvela::host
