/*
 * Opens URLs through QDesktopServices and decides beforehand whether a telephone link has anywhere
 * to go. For that it reads the desktop's association files as INI-like text: entriesFor collects
 * the .desktop names listed for a scheme, and entryExists checks that such a name is really on
 * disk. Other schemes skip this search and count as handled. One launcher object, registered by
 * the install function, serves the whole run.
 */
#include "widgets/platform/desktop_url_launcher.h"

#include "services/platform/url_launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {
namespace {

// The entries (".desktop" names) an INI-like file lists for `key` in the
// sections `sections`.
QStringList entriesFor(const QString &path, const QString &key, const QStringList &sections)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    QString section;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        if (!sections.contains(section))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Drops lines without "=" (indexOf gives -1) and lines with an empty key (0); the
        // remaining key must match exactly, including case.
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        // The value is a list closed by semicolons: "a.desktop;b.desktop;" gives two entries, and
        // the empty piece after the last one is skipped.
        for (const QString &entry : line.mid(eq + 1).split(u';', Qt::SkipEmptyParts))
            if (!entry.trimmed().isEmpty())
                out.append(entry.trimmed());
    }
    return out;
}

bool entryExists(const QString &entry, const QStringList &applicationDirs)
{
    // "org-example-dialer.desktop" may live as org/example/dialer.desktop too.
    QString nested = entry;
    nested.replace(u'-', u'/');
    for (const QString &dir : applicationDirs) {
        if (QFileInfo::exists(QDir(dir).filePath(entry)) || QFileInfo::exists(QDir(dir).filePath(nested)))
            return true;
    }
    return false;
}

class DesktopUrlLauncher final : public UrlLauncher {
protected:
    bool isAvailable() const override
    {
        // The cast also yields null when no application object exists yet or when it is a plain
        // QCoreApplication without a GUI.
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    }
    // The desktop opens web and mail addresses through its own fallbacks;
    // a telephone address only reaches a dialler that is registered.
    bool hasHandler(const QUrl &url) const override
    {
        if (url.scheme().compare(u"tel"_s, Qt::CaseInsensitive) != 0)
            return true;
        return xdgHasSchemeHandler(u"tel"_s);
    }
    bool launch(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

bool xdgHasSchemeHandler(const QString &scheme, QStringList configDirs, QStringList applicationDirs)
{
    if (configDirs.isEmpty())
        configDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (applicationDirs.isEmpty())
        applicationDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // entriesFor compares keys exactly, so "TEL" has to become "x-scheme-handler/tel" here.
    const QString key = u"x-scheme-handler/"_s + scheme.toLower();
    const QStringList listed{u"Default Applications"_s, u"Added Associations"_s};
    QStringList candidates;
    for (const QString &dir : configDirs + applicationDirs)
        candidates += entriesFor(QDir(dir).filePath(u"mimeapps.list"_s), key, listed);
    for (const QString &dir : applicationDirs)
        candidates += entriesFor(QDir(dir).filePath(u"mimeinfo.cache"_s), key, {u"MIME Cache"_s});
    // A listed name alone proves nothing, since the list can outlive the application. One existing
    // entry is enough, so the order of the candidates does not affect the answer.
    for (const QString &entry : candidates)
        if (entryExists(entry, applicationDirs))
            return true;
    return false;
}

void installDesktopUrlLauncher()
{
    // Static because setInstance is given a bare pointer, which has to stay valid after this
    // function returns.
    static DesktopUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
}

} // namespace nuvela
