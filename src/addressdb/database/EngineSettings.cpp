#include "EngineSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace addressdb {

namespace {

const QByteArray kPrivateConf =
    "# Written by CepTarnCon: several copies of the program may open one database file.\n"
    "ServerMode = SuperClassic\n";

// The engine's installation folder (with intl/ and firebird.msg) on this system.
QString engineRoot()
{
    QStringList candidates;
    for (const QString& arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << QStringLiteral("/usr/lib/%1/firebird/3.0").arg(arch);
    candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/usr/lib64/firebird")
               << QStringLiteral("/opt/firebird");
    for (const QString& root : candidates)
        if (QFileInfo::exists(root + QStringLiteral("/intl/libfbintl.so"))) return root;
    return {};
}

bool sameContents(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

// Puts a copy of `source` at `target` unless an equal one is there; another copy of the program
// may be doing the same, so the file appears whole or not at all.
bool placeCopy(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target) && sameContents(source, target)) return true;
    const QString temp = target + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    if (!QFile::copy(source, temp)) return false;
    QFile::remove(target);
    return QFile::rename(temp, target) || (QFile::remove(temp), QFileInfo::exists(target));
}

} // namespace

QString privateEngineSettings()
{
    const QString root = engineRoot();
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (root.isEmpty() || runtime.isEmpty()) return {};
    const QString folder = runtime + QStringLiteral("/ceptarncon-engine");
    if (!QDir().mkpath(folder + QStringLiteral("/intl"))) return {};

    const QString conf = folder + QStringLiteral("/firebird.conf");
    QFile current(conf);
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != kPrivateConf) {
        current.close();
        QSaveFile out(conf);
        if (!out.open(QIODevice::WriteOnly) || out.write(kPrivateConf) != kPrivateConf.size() ||
            !out.commit())
            return {};
    }
    // The character-set module must be a real file (the engine refuses a link), the messages too.
    if (!placeCopy(root + QStringLiteral("/intl/libfbintl.so"),
                   folder + QStringLiteral("/intl/libfbintl.so")))
        return {};
    const QString intlConf = QFileInfo::exists(root + QStringLiteral("/intl/fbintl.conf"))
                                 ? root + QStringLiteral("/intl/fbintl.conf")
                                 : QStringLiteral("/etc/firebird/3.0/fbintl.conf");
    if (QFileInfo::exists(intlConf)) placeCopy(intlConf, folder + QStringLiteral("/intl/fbintl.conf"));
    if (QFileInfo::exists(root + QStringLiteral("/firebird.msg")))
        placeCopy(root + QStringLiteral("/firebird.msg"), folder + QStringLiteral("/firebird.msg"));
    return folder;
}

QString engineSettingsFolder(const ConnectionParams& params)
{
    QStringList folders;
    if (params.vendorLib.contains(QLatin1Char('/')) || params.vendorLib.contains(QLatin1Char('\\')))
        folders << QFileInfo(params.vendorLib).absolutePath();
    if (!isServerPath(params.database)) folders << QFileInfo(params.database).absolutePath();
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("/firebird.conf"))) return folder;
#ifdef Q_OS_WIN
    return {}; // the installation keeps its firebird.conf beside fbclient.dll
#else
    return isServerPath(params.database) ? QString() : privateEngineSettings();
#endif
}

} // namespace addressdb
