// The lookup window as the program builds it (settings found as the program finds them, the
// database checked at start), reporting to the file REPORT what a test outside reads back:
//   settings FILE                 the settings file read ("none" without one)
//   database ... client ... cache ...  (--settings) the settings as read
//   qt TEXT                       (--settings) a text of Qt's own in the user's language
//   window WIDTHxHEIGHT "TITLE"   once it is shown
//   focus NAME                    each time another control takes the focus
//   loaded MS                     a UF's rows in, MS after the UF box named it
//   rows N                        the grid's row count, when it changes
//   copy CEP|STREET|DISTRICT|CITY|UF   the copy boxes, when they change
//   error MS GAP TEXT             an error box: MS after the last key, GAP the event loop's longest
//                                 pause (ms) meanwhile; TEXT on one line
//   wire COMPRESSED ENCRYPTED     (--wire) how the client library's link to the server runs
//   held                          (--hold) attached, the database file held open
// The test types into the window through the window system. A file named "send" appearing beside
// the program runs the window's send command (the hand-off, then the window closes).
//   window_check REPORT                 the window
//   window_check REPORT --load UF       loads UF's rows once, reports "loaded MS" and ends
//   window_check REPORT --settings      reports the settings and ends
//   window_check REPORT --wire          attaches once and reports "wire", then ends
//   window_check REPORT --hold          attaches and stays attached until a file named "release"
//                                       appears beside the program (at most two minutes)

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/Connection.h"
#include "addressdb/database/FbRef.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/database/Settings.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/DatabaseError.h"
#include "i18n/Translations.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "lookup/Program.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <firebird/Interface.h>

#include <cstring>
#include <vector>

namespace {

// The window's control that holds `widget` (the UF box for its line edit), by name.
QString controlName(const TCepTarnFor& window, QWidget* widget)
{
    for (QWidget* w = widget; w && w != &window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && w->parentWidget() != nullptr) return w->objectName();
    return QStringLiteral("none");
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String(" | "));
}

// Notes the time of each key the application gets; the event loop's longest pause is measured
// from the last key on.
class KeyClock : public QObject {
public:
    QElapsedTimer sinceKey;
    qint64 longestGap = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            sinceKey.start();
            longestGap = 0;
        }
        return false;
    }
};

// "compressed encrypted" of this connection's link, as the server sees it ("1 1", "0 1", ...).
QString wireOf(addressdb::Connection& connection)
{
    using namespace Firebird;
    addressdb::ClientLibrary& lib = connection.client();
    addressdb::FbStatus st(lib);
    const char* sql = "select iif(rdb$get_context('SYSTEM', 'WIRE_COMPRESSED') = 'TRUE', 1, 0), "
                      "iif(rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') = 'TRUE', 1, 0) from rdb$database";
    QString wire = QStringLiteral("unknown");
    try {
        addressdb::FbRef<ITransaction> tra(connection.attachment()->startTransaction(&st, 0, nullptr));
        addressdb::FbRef<IResultSet> rows(connection.attachment()->openCursor(
            &st, tra.get(), 0, sql, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr, 0));
        addressdb::FbRef<IMessageMetadata> meta(rows->getMetadata(&st));
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        if (rows->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            ISC_LONG compressed = 0, encrypted = 0;
            std::memcpy(&compressed, buffer.data() + meta->getOffset(&st, 0), sizeof compressed);
            std::memcpy(&encrypted, buffer.data() + meta->getOffset(&st, 1), sizeof encrypted);
            wire = QStringLiteral("%1 %2").arg(compressed).arg(encrypted);
        }
        meta.reset();
        rows->close(&st);
        rows.forget();
        tra->commit(&st);
        tra.forget();
    } catch (const FbException& e) {
        wire = QStringLiteral("unknown: ") + QString::fromStdString(lib.errorText(e.getStatus()));
    }
    return wire;
}

} // namespace

int main(int argc, char** argv)
{
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // The program's settings folders are named after it (its executable's name).
    QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
    if (argc < 2) return 2;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QFile report(QString::fromLocal8Bit(argv[1]));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return 2;
    auto say = [&report](const QString& line) { report.write((line + QLatin1Char('\n')).toUtf8()); };

    const addressdb::SettingsPlace place = addressdb::findSettings(QCoreApplication::applicationDirPath());
    say(QStringLiteral("settings ") +
        (place.file.isEmpty() ? QStringLiteral("none") : QDir::toNativeSeparators(place.file)));
    addressdb::AppSettings settings;
    try {
        settings = addressdb::loadSettings(place);
        if (mode == QLatin1String("--settings")) {
            const addressdb::ConnectionParams& c = settings.connection;
            say(QStringLiteral("database %1 charset %2 attach %3 load %4 client %5 cache %6")
                    .arg(c.database, c.characterSet.isEmpty() ? QStringLiteral("none") : c.characterSet)
                    .arg(c.attachTimeout.count() / 1000)
                    .arg(c.stallTimeout.count() / 1000)
                    .arg(c.vendorLib, QDir::toNativeSeparators(c.cacheFolder)));
            // Qt's own words as the program has them: its translations, and Qt's catalogue.
            i18n::installTranslations();
            say(QStringLiteral("qt ") + QCoreApplication::translate("QLineEdit", "&Undo"));
            return 0;
        }
        if (mode == QLatin1String("--hold")) {
            addressdb::Connection connection(settings.connection);
            connection.open();
            say(QStringLiteral("held"));
            const QString release = QCoreApplication::applicationDirPath() + QStringLiteral("/release");
            QElapsedTimer held;
            held.start();
            while (!QFileInfo::exists(release) && held.elapsed() < 120000)
                QThread::msleep(100);
            QFile::remove(release);
            return 0;
        }
        if (mode == QLatin1String("--wire")) {
            addressdb::Connection connection(settings.connection);
            connection.open();
            say(QStringLiteral("wire ") + wireOf(connection));
            return 0;
        }
    } catch (const std::exception& e) {
        say(QStringLiteral("error 0 0 ") + oneLine(QString::fromUtf8(e.what())));
        return 1;
    }

    KeyClock keys;
    keys.sinceKey.start();
    app.installEventFilter(&keys);
    QElapsedTimer beat;
    beat.start();
    lookup::setErrorBox([&](QWidget*, const QString&, const QString& text) {
        say(QStringLiteral("error %1 %2 ").arg(keys.sinceKey.elapsed()).arg(keys.longestGap) + oneLine(text));
    });

    std::unique_ptr<TCepTarnFor> window;
    try {
        lookup::checkDatabase(settings);
        window = std::make_unique<TCepTarnFor>(settings);
    } catch (const std::exception& e) {
        say(QStringLiteral("error 0 0 ") + oneLine(QString::fromUtf8(e.what())));
        return 1;
    }
    TCepTarnFor& w = *window;

    QElapsedTimer sinceUf;
    sinceUf.start();
    QObject::connect(w.UFTarn, &QComboBox::editTextChanged, &w, [&sinceUf] { sinceUf.start(); });
    if (auto* loader = w.findChild<addressdb::UfLoader*>()) {
        QObject::connect(loader, &addressdb::UfLoader::loaded, &w, [&] {
            say(QStringLiteral("loaded %1").arg(sinceUf.elapsed()));
            if (mode == QLatin1String("--load")) QTimer::singleShot(0, &app, &QApplication::quit);
        });
    }

    QString focused;
    QObject::connect(&app, &QApplication::focusChanged, &w, [&](QWidget*, QWidget* now) {
        const QString name = controlName(w, now);
        if (name == focused) return;
        say(QStringLiteral("focus ") + name);
        focused = name;
    });

    // What changed, looked at as often as a user could notice; the beat also measures how long
    // the event loop stays away.
    QString copied;
    int rows = -1;
    const QString sendFile = QCoreApplication::applicationDirPath() + QStringLiteral("/send");
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        keys.longestGap = std::max(keys.longestGap, beat.restart());
        const QString copy = QStringList{w.CepCop->text(), w.LougCop->text(), w.BaiCop->text(),
                                         w.CidCop->text(), w.UfCop->text()}
                                 .join(QLatin1Char('|'));
        if (copy != copied) say(QStringLiteral("copy ") + (copied = copy));
        if (w.DSCEP->rowCount() != rows) say(QStringLiteral("rows %1").arg(rows = w.DSCEP->rowCount()));
        if (QFileInfo::exists(sendFile)) {
            QFile::remove(sendFile);
            w.SpeedButton1Click();
        }
    });
    watch.start(50);

    w.show();
    say(QStringLiteral("window %1x%2 \"%3\"").arg(w.width()).arg(w.height()).arg(w.windowTitle()));
    if (mode == QLatin1String("--load") && argc > 3) w.UFTarn->setEditText(QString::fromLocal8Bit(argv[3]));
    const int status = QApplication::exec();
    window.reset();
    // A load still waiting on a silent server would hold the process's end: leave it behind.
    addressdb::UfLoader::exitNowIfStuck(status);
    return status;
}
