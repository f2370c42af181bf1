/*
 * Writes an export into a folder restricted to its owner, checking the name, then the folder, then
 * what already lies at the target, before any byte is written. Each failed step returns an error
 * text, and success returns the final path.
 */
#include "services/shell/private_export_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr QFileDevice::Permissions kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions kOwnerFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

// Only builds the path; writePrivateFile makes the folder and sets its access.
QString privateExportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/exports"_s;
}

std::variant<WrittenFile, QString> writePrivateFile(const QString &folder, const QString &fileName,
                                                    const QByteArray &bytes)
{
    // "a/b.pdf" becomes "b.pdf", while "a/" leaves nothing and is refused below, as are the two
    // dot names.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty() || name == u"." || name == u"..")
        return u"שם קובץ לא תקין"_s;
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return u"לא ניתן ליצור את תיקיית הדוחות"_s;
    // The folder must be a real folder of this user, closed to others.
    const QFileInfo info(folder);
    // isDir() follows links, so a link to a folder has to be ruled out separately.
    if (info.isSymLink() || !info.isDir())
        return u"תיקיית הדוחות אינה תקינה"_s;
    if (!QFile::setPermissions(folder, kOwnerFolder))
        return u"לא ניתן להגן על תיקיית הדוחות"_s;
    const QString path = dir.filePath(name);
    // QSaveFile writes through a link to its target, so a link at this name is removed first.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return u"לא ניתן להחליף את הקובץ הקיים"_s;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Set before the write, so the content goes into a file already narrowed to its owner.
    file.setPermissions(kOwnerFile);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return WrittenFile{path};
}

} // namespace nuvela
