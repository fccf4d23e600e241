// The program in its users' language: which translation a locale gets, a catalogue that covers
// every text the sources pass to Qt's translation, and the window's errors in Portuguese.

#include "basewindow/BaseWindow.h"
#include "i18n/Translations.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "lookup/FoundCount.h"
#include "lookup/MaskEdit.h"
#include "lookup/Program.h"
#include "lookup/UfRows.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Entry {
    QString context;
    QString source;
    QStringList translations; // one, or each plural form
    bool unfinished = false;
};

// The messages of a Qt translation catalogue (.ts), obsolete ones left out.
QList<Entry> readCatalogue(const QString& path)
{
    QList<Entry> entries;
    QFile file(path);
    // A file that cannot be opened gives an empty list. The callers check for that, otherwise a
    // missing catalogue would pass as one without mistakes.
    if (!file.open(QIODevice::ReadOnly)) return entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    // atEnd() is also true after a parse error, so a malformed file ends the loop with the entries
    // read up to there.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        // A context gives its name ahead of its messages, so the name is kept and applies to each
        // message until the next one.
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starting from a fresh entry keeps the translations of the message before from
            // leaking into this one.
            entry = Entry{context, {}, {}, false};
        } else if (name == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // Left before the entry is appended, so it is dropped when the next message starts.
            if (type == QLatin1String("obsolete") || type == QLatin1String("vanished")) continue;
            entry.unfinished = type == QLatin1String("unfinished");
            // Plural forms are <numerusform> children; a plain translation is the element's text.
            QString text;
            // Read by hand because readElementText() raises an error on child elements, which a
            // plural translation has. With plural forms, `text` gathers just the white space
            // between them and is not used.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters()) text += xml.text();
                if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    entry.translations << xml.readElementText();
                if (xml.isEndElement() && xml.name() == QLatin1String("translation")) break;
            }
            // An empty translation is stored as one empty string rather than as no translations,
            // which is what catalogueCoversEveryText looks for.
            if (entry.translations.isEmpty()) entry.translations << text;
            entries << entry;
        }
    }
    return entries;
}

// The %1...%99 a text holds, sorted, repeats kept.
QStringList placeholders(const QString& text)
{
    // Takes %1 to %99, the same with an L for localized numbers, and the plural count %n, and
    // captures what follows the percent sign. "%2 of %L1, %n left" gives 1, 2, n.
    static const QRegularExpression marker(QStringLiteral("%L?([0-9]{1,2}|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& m : marker.globalMatch(text))
        found << m.captured(1);
    // Sorted because a translation may put its placeholders in another order; repeats stay, so
    // using %1 twice differs from using it once.
    found.sort();
    return found;
}

// Keeps a message to one line of a failure list: 100 characters of the source, line breaks as
// spaces. Both values go through a single arg() call, so a %1 in the source is printed as it
// stands.
QString describe(const Entry& e)
{
    return QStringLiteral("  [%1] %2")
        .arg(e.context, e.source.left(100).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

} // namespace

class TestI18n : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        // Must come before the tests make any window or note, as texts are looked up in the
        // installed translation when they are asked for. The result is the translation's name,
        // empty when the program stays in English.
        m_installed = i18n::installTranslations();
    }

    // The languages stand in order of preference. One without a translation is passed over, so
    // French then Portuguese gives pt_BR; English ends the search, since the program's own texts
    // are English, so en-GB then pt-BR gives none. European Portuguese gets the Brazilian texts.
    void translationFollowsTheLocale_data()
    {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QString>("translation");
        QTest::newRow("Brazil") << QStringList{"pt-BR"} << "pt_BR";
        QTest::newRow("Portuguese alone") << QStringList{"pt"} << "pt_BR";
        QTest::newRow("Portugal") << QStringList{"pt-PT", "pt"} << "pt_BR";
        QTest::newRow("underscore form") << QStringList{"pt_BR"} << "pt_BR";
        QTest::newRow("US English") << QStringList{"en-US", "en"} << "";
        QTest::newRow("C locale") << QStringList{"C"} << "";
        QTest::newRow("German") << QStringList{"de-DE", "de"} << "";
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("French, then Portuguese") << QStringList{"fr-FR", "pt-BR"} << "pt_BR";
        QTest::newRow("English before Portuguese") << QStringList{"en-GB", "pt-BR"} << "";
    }

    void translationFollowsTheLocale()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QString, translation);
        QCOMPARE(i18n::translationFor(uiLanguages), translation);
    }

    // The locale the test runs under (CTest runs it once in English, once under LANG=pt_BR.UTF-8)
    // is the one installed, and the built-in catalogue is complete.
    void translationInstalledAtStart()
    {
        // The expectation comes straight from the environment, not from the code under test:
        // pt_BR.UTF-8 expects pt_BR, C.UTF-8 expects an empty name.
        const bool portuguese = qEnvironmentVariable("LANG").startsWith(QLatin1String("pt"));
        QCOMPARE(m_installed, portuguese ? QStringLiteral("pt_BR") : QString());
        QVERIFY(QFile::exists(QStringLiteral(":/i18n/ceptarncon_pt_BR.qm")));
        // Qt's own words too: a text box's context menu, as the user opens it. The package depends on
        // their catalogue (qt6-translations-l10n), so it is there wherever the program is installed.
        if (!portuguese) return;
        const QString qtOwn =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_pt_BR.qm");
        QVERIFY2(QFile::exists(qtOwn), qPrintable(qtOwn + QStringLiteral(" is missing")));
        QLineEdit box(QStringLiteral("01310-100"));
        // createStandardContextMenu() leaves the menu to its caller to delete.
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList words;
        // An action's text can carry its shortcut after a tab, so "&Copiar\tCtrl+C" is cut to
        // "&Copiar". The ampersand marks the access key and stays in the comparison.
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) words << action->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(words.contains(QStringLiteral("&Copiar")) && words.contains(QStringLiteral("C&olar")),
                 qPrintable(words.join(QStringLiteral(", "))));
    }

    // lupdate reads the sources into a copy of the catalogue: a text passed to tr()/translate()
    // and not yet in the catalogue, or one in it left untranslated, comes out unfinished.
    void catalogueCoversEveryText()
    {
        // Without the tool the test is skipped, not failed; the placeholder check further down
        // reads the catalogue directly and still runs.
        if (QString(CEPTARN_LUPDATE).isEmpty()) QSKIP("lupdate is not installed (qt6-l10n-tools)");
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.ts"));
        // lupdate rewrites the file it is given, so it works on a copy and the catalogue in the
        // source tree stays as it is.
        QVERIFY(QFile::copy(QStringLiteral(CEPTARN_CATALOGUE), copy));
        // QFile::copy carries the permissions over, so the copy of a read-only catalogue could not
        // be written without this.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QProcess lupdate;
        // The folders src and tools in the arguments are relative to the source folder.
        lupdate.setWorkingDirectory(QStringLiteral(CEPTARN_SOURCE_DIR));
        // Texts no longer in the sources are dropped from the copy, so an old untranslated one
        // does not fail the test.
        lupdate.start(QStringLiteral(CEPTARN_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-no-obsolete"), QStringLiteral("src"), QStringLiteral("tools"),
                       QStringLiteral("-ts"), copy});
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

        const QList<Entry> entries = readCatalogue(copy);
        QVERIFY(!entries.isEmpty());
        QStringList unfinished;
        for (const Entry& e : entries) {
            // One empty plural form is enough to list a message, even when its other forms are
            // filled in.
            const bool empty = std::any_of(e.translations.begin(), e.translations.end(),
                                           [](const QString& t) { return t.isEmpty(); });
            if (e.unfinished || empty) unfinished << describe(e);
        }
        QVERIFY2(unfinished.isEmpty(),
                 qPrintable(QStringLiteral("Texts without a Portuguese translation in %1 (run lupdate, "
                                           "then translate them):\n%2")
                                .arg(QStringLiteral(CEPTARN_CATALOGUE), unfinished.join(QLatin1Char('\n')))));
    }

    // A translation that drops or adds a %1 shows the wrong words, or none, in its place.
    void translationsKeepTheirPlaceholders()
    {
        const QList<Entry> entries = readCatalogue(QStringLiteral(CEPTARN_CATALOGUE));
        QVERIFY(!entries.isEmpty());
        QStringList wrong;
        for (const Entry& e : entries) {
            QStringList wanted = placeholders(e.source);
            // %n is left out of the comparison because a plural form may spell its number out or
            // omit it, as a singular can. The numbered placeholders must match exactly.
            wanted.removeAll(QStringLiteral("n"));
            for (const QString& t : e.translations) {
                QStringList got = placeholders(t);
                got.removeAll(QStringLiteral("n"));
                if (got != wanted) wrong << describe(e) + QStringLiteral("\n    -> ") + t;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // A UF that cannot be loaded: the program's words in the user's language, the client
    // library's after them as it gave them.
    void windowErrorInTheUsersLanguage()
    {
        // Declared before the window, so it is destroyed after it and is there for the window's
        // whole life.
        testsupport::ErrorRecorder recorder;
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        TCepTarnFor w(testsupport::settingsFor(file));
        w.show();
        // The file goes after the window is built with its path and before a UF is asked for, so
        // it is the loading that meets the missing database.
        QVERIFY(QFile::remove(file));
        testsupport::typeUf(w, QStringLiteral("SP"));
        QVERIFY(testsupport::typeIn(w, w.EditCep, QStringLiteral("0")));
        // QTRY_COMPARE keeps the event loop running while it waits, since the error need not have
        // come by the time the key has been handled.
        QTRY_COMPARE(recorder.errors.size(), 1u);
        const QString text = recorder.errors[0].text;
        QCOMPARE(recorder.errors[0].title, QStringLiteral("CepTarnCon"));
        const QString prefix = m_installed == QLatin1String("pt_BR")
                                   ? QStringLiteral("Falha ao abrir o banco de dados de endereços \"%1\":\n")
                                   : QStringLiteral("Opening the address database \"%1\" failed:\n");
        QVERIFY2(text.startsWith(prefix.arg(file)), qPrintable(text));
        // What to do, then the client library's message, untranslated.
        const QString advice =
            m_installed == QLatin1String("pt_BR")
                ? QStringLiteral("Não há banco de dados de endereços em \"%1\". Crie um com o "
                                 "ceptarn-mkdb")
                : QStringLiteral("There is no address database at \"%1\". Make one with "
                                 "ceptarn-mkdb");
        // The advice must follow the first line directly. The shorter check above fails first when
        // the heading itself is wrong, which tells the two cases apart.
        QVERIFY2(text.startsWith(prefix.arg(file) + advice.arg(file)), qPrintable(text));
        // This part is English in both runs: it is the database client's own message, passed on
        // and not looked up in the catalogue.
        QVERIFY2(text.contains(QStringLiteral("I/O error during \"open\" operation for file")),
                 qPrintable(text));
    }

    // The count under the grid is the window's own words, as its captions: an invalid UF says so
    // in both languages. What it adds while the UF box names another UF tells what to do, and
    // translates.
    void invalidUfInTheCountsPlace()
    {
        testsupport::ErrorRecorder recorder;
        testsupport::TestDatabase db;
        TCepTarnFor w(testsupport::settingsFor(db.build(testsupport::sampleRows())));
        w.show();
        // XX is no UF. Choosing it and typing in the CEP box starts the search whose outcome is
        // checked below.
        testsupport::typeUf(w, QStringLiteral("XX"));
        QVERIFY(testsupport::typeIn(w, w.EditCep, QStringLiteral("0")));
        // The label is looked up by its object name, which must stay in step with the window's. A
        // label that is not found gives null, hence the test of the pointer before its use.
        const auto* count = w.findChild<QLabel*>(QStringLiteral("LabelEncontrados"));
        QVERIFY(count && count->isVisible());
        QCOMPARE(count->text(), QStringLiteral("UF inválida"));
        // Changing the UF box alone does not search: the note keeps the last outcome and adds what
        // to type for RJ.
        testsupport::typeUf(w, QStringLiteral("RJ"));
        QTRY_COMPARE(count->text(),
                     m_installed == QLatin1String("pt_BR")
                         ? QStringLiteral("UF inválida — RJ: digite um CEP ou um logradouro "
                                          "para buscar nela")
                         : QStringLiteral("UF inválida — RJ: type a CEP or a street to search it"));
        // An invalid UF is told in the count's place and brings up no error box.
        QCOMPARE(recorder.errors.size(), 0u);
    }

    // The loading note tells of the load and a lost link, so it translates, its numbers grouped as
    // the language groups them; the count under the grid stays the window's own words.
    void loadingNoteInTheUsersLanguage()
    {
        const bool portuguese = m_installed == QLatin1String("pt_BR");
        // 12,288 of 300,000 is 4.096 percent, shown as 4%. The 149,000 belongs to the attempt that
        // was cut off and takes no part in the percentage.
        QCOMPARE(lookup::UfRows::loadingNote(QStringLiteral("SP"), 12288, 300000, 149000, QTime(14, 3, 27)),
                 portuguese
                     ? QStringLiteral("Carregando os endereços de SP… A ligação caiu às 14:03:27 com "
                                      "149.000 recebidos; recomeçando: 12.288 de 300.000 (4%)")
                     : QStringLiteral("Loading the addresses of SP… The connection dropped at 14:03:27 "
                                      "with 149,000 received; starting again: 12,288 of 300,000 (4%)"));
        QCOMPARE(lookup::UfRows::preparingNote(QStringLiteral("SP"), 300850),
                 portuguese ? QStringLiteral("Endereços de SP recebidos (300.850); preparando a pesquisa…")
                            : QStringLiteral("Addresses of SP received (300,850); preparing the search…"));
        // The dot as thousands separator is expected in the English run too, unlike in the two
        // notes above, as the count is worded in Portuguese whatever the locale.
        QCOMPARE(lookup::FoundCount::textFor(300850, true), QStringLiteral("300.850 endereços"));
    }

    // A mistake in the settings file is called one, naming the file and the key, in each language.
    void settingsErrorInTheUsersLanguage()
    {
        testsupport::ErrorRecorder recorder;
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("CepTarnCon.ini"));
        // "sim" is Portuguese for yes, but the file's values are yes and no in both languages, so
        // it is refused.
        QVERIFY(testsupport::writeFile(ini, "[Search]\nForgiving=sim\n"));
        // A settings error makes the program's run return 1 after it has been shown, so the call
        // comes back without a main window to close.
        QCOMPARE(lookup::runCepTarnCon(ini), 1);
        QCOMPARE(recorder.errors.size(), 1u);
        const QString expected =
            m_installed == QLatin1String("pt_BR")
                ? QStringLiteral("Erro nas configurações: Forgiving em [Search] de %1 não é yes nem no")
                : QStringLiteral("Settings error: Forgiving in [Search] of %1 is not yes or no");
        QCOMPARE(recorder.errors[0].text, expected.arg(QDir::toNativeSeparators(ini)));
    }

    // Mistakes in the settings file that were ignored without a word, each a settings error in the
    // user's language naming the file, the line and what was meant; and a settings file saved with
    // a hidden extension, named wherever the program looks. `files`: name, then contents (%1: the
    // folder); a CepTarnCon.ini among them is the one read, else none is.
    void settingsMistakesInTheUsersLanguage_data()
    {
        // The first text in each language's list must begin the message and the others may stand
        // anywhere in it, so a row can give the opening alone or add later parts.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("english");
        QTest::addColumn<QStringList>("portuguese");
        const QString ini = QStringLiteral("CepTarnCon.ini");
        QTest::newRow("a key misspelt")
            << QStringList{ini, "[Search]\nForgivng=yes\n"}
            << QStringList{"Settings error: Forgivng in [Search] of %1/CepTarnCon.ini (line 2) is not a "
                           "setting of [Search], which has: Forgiving. Did you mean Forgiving?"}
            << QStringList{"Erro nas configurações: Forgivng em [Search] de %1/CepTarnCon.ini (linha 2) não "
                           "é uma configuração de [Search], que tem: Forgiving. Quis dizer Forgiving?"};
        QTest::newRow("a key under another section")
            << QStringList{ini, "[Database]\nUser_Name=SYSDBA\n[Cache]\nWireCompression=yes\n"}
            << QStringList{"Settings error: WireCompression in [Cache] of %1/CepTarnCon.ini (line 4) is not "
                           "a "
                           "setting of [Cache], which has: MemoryMB, DiskMB. WireCompression belongs in "
                           "[Database]."}
            << QStringList{
                   "Erro nas configurações: WireCompression em [Cache] de %1/CepTarnCon.ini (linha 4) "
                   "não é uma configuração de [Cache], que tem: MemoryMB, DiskMB. WireCompression "
                   "fica em [Database]."};
        // Both mistakes at once: no key of [Search] is like UserName, so the suggestion comes from
        // another section and names it.
        QTest::newRow("a key misspelt under another section")
            << QStringList{ini, "[Search]\nUserName=LEITOR\n"}
            << QStringList{"Settings error: UserName in [Search] of %1/CepTarnCon.ini (line 2) is not a "
                           "setting "
                           "of [Search], which has: Forgiving. Did you mean User_Name in [Database]?"}
            << QStringList{
                   "Erro nas configurações: UserName em [Search] de %1/CepTarnCon.ini (linha 2) não é "
                   "uma configuração de [Search], que tem: Forgiving. Quis dizer User_Name em "
                   "[Database]?"};
        QTest::newRow("a section misspelt")
            << QStringList{ini, "; the desk's\n[Serach]\nForgiving=yes\n"}
            << QStringList{"Settings error: [Serach] on line 2 of %1/CepTarnCon.ini is not a section of the "
                           "settings, which are: [Database], [Vendor], [Search], [Cache]. Did you mean "
                           "[Search]?"}
            << QStringList{"Erro nas configurações: [Serach] na linha 2 de %1/CepTarnCon.ini não é uma seção "
                           "das configurações, que são: [Database], [Vendor], [Search], [Cache]. Quis dizer "
                           "[Search]?"};
        QTest::newRow("a key before any section")
            << QStringList{ini, "Password=s3cr3t\n[Database]\nUser_Name=SYSDBA\n"}
            << QStringList{"Settings error: Password on line 1 of %1/CepTarnCon.ini is not under a section "
                           "of "
                           "the settings ([Database], [Vendor], [Search], [Cache]). Password belongs in "
                           "[Database]."}
            << QStringList{"Erro nas configurações: Password na linha 1 de %1/CepTarnCon.ini não está sob "
                           "uma seção das configurações ([Database], [Vendor], [Search], [Cache]). Password "
                           "fica em [Database]."};
        QTest::newRow("a key given twice")
            << QStringList{ini,
                           "[Database]\nPassword=s3cr3t\nUser_Name=SYSDBA\n[database]\nPassword=s3cr3t2\n"}
            << QStringList{"Settings error: Password in [database] of %1/CepTarnCon.ini is given twice, on "
                           "lines 2 and 5: keep one of them"}
            << QStringList{"Erro nas configurações: Password em [database] de %1/CepTarnCon.ini aparece duas "
                           "vezes, nas linhas 2 e 5: deixe só uma delas"};
        // The quotes around the path are not part of it: with them kept, the message would show
        // them doubled. No file exists there, so the missing database is what gets reported, not a
        // settings error.
        QTest::newRow("a path in double quotes")
            << QStringList{ini, "[Database]\nDatabase=\"%1/Dados CEP/CEPTARN.FDB\"\nPassword=\"s3cr3t\"\n"}
            << QStringList{"There is no address database at \"%1/Dados CEP/CEPTARN.FDB\"."}
            << QStringList{"Não há banco de dados de endereços em \"%1/Dados CEP/CEPTARN.FDB\"."};
        const QString renameIt = QStringLiteral("The file \"%1/CepTarnCon.ini.txt\" is not read: the program "
                                                "reads only CepTarnCon.ini. If it holds "
                                                "your settings, rename it to CepTarnCon.ini (Windows may "
                                                "hide the extension that Notepad added).");
        const QString renomeie = QStringLiteral(
            "O arquivo \"%1/CepTarnCon.ini.txt\" não é lido: o programa lê apenas CepTarnCon.ini. Se ele "
            "guarda "
            "as suas configurações, renomeie-o para CepTarnCon.ini (o Windows pode esconder a extensão que o "
            "Bloco de Notas acrescentou).");
        // CepTarnCon.ini is read and its mistake comes first; the note on the .ini.txt follows,
        // though that file's own contents are valid.
        QTest::newRow("beside a settings error, one saved as .ini.txt")
            << QStringList{ini, "[Search]\nForgiving=sim\n", "CepTarnCon.ini.txt", "[Search]\nForgiving=no\n"}
            << QStringList{"Settings error: Forgiving in [Search] of %1/CepTarnCon.ini is not yes or no",
                           renameIt}
            << QStringList{
                   "Erro nas configurações: Forgiving em [Search] de %1/CepTarnCon.ini não é yes nem no",
                   renomeie};
        // No CepTarnCon.ini is written here, so the message is about the missing database and then
        // about the file that was passed over.
        QTest::newRow("only one saved as .ini.txt: the first-run box")
            << QStringList{"CepTarnCon.ini.txt", "[Database]\nDatabase=CEPTARN.FDB\n"}
            << QStringList{"There is no address database at",
                           "It looked for a settings file at:\n  %1/CepTarnCon.ini", renameIt}
            << QStringList{"Não há banco de dados de endereços em", renomeie};
    }
    void settingsMistakesInTheUsersLanguage()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, english);
        QFETCH(QStringList, portuguese);
        testsupport::ErrorRecorder recorder;
        QTemporaryDir dir;
        const QString folder = dir.path();
        // Names and contents alternate in the list, so the loop moves by two. %1 in the contents
        // becomes the temporary folder, which is not known when the rows are made.
        for (int i = 0; i + 1 < files.size(); i += 2)
            QVERIFY(testsupport::writeFile(
                dir.filePath(files[i]), QString(files[i + 1]).replace(QLatin1String("%1"), folder).toUtf8()));
        addressdb::SettingsPlace place =
            addressdb::settingsAt(dir.filePath(QStringLiteral("CepTarnCon.ini")));
        // The list is searched for the exact name, so CepTarnCon.ini.txt does not count. With no
        // settings file in the row, the place is given an empty file name and a data folder inside
        // the temporary one.
        if (!files.contains(QStringLiteral("CepTarnCon.ini"))) {
            place.file.clear();
            place.dataFolder = dir.filePath(QStringLiteral("data"));
        }
        QCOMPARE(lookup::runCepTarnCon(place), 1);
        QCOMPARE(recorder.errors.size(), 1u);
        QCOMPARE(recorder.errors[0].title, QStringLiteral("Application Error"));
        const QString text = recorder.errors[0].text;
        const QStringList& expected = m_installed == QLatin1String("pt_BR") ? portuguese : english;
        // Takes its text by value because replace() changes it in place, and the expected lists
        // must stay as they are.
        auto inFolder = [&](QString part) { return part.replace(QLatin1String("%1"), folder); };
        QVERIFY2(text.startsWith(inFolder(expected[0])), qPrintable(text));
        for (const QString& part : expected)
            QVERIFY2(text.contains(inFolder(part)), qPrintable(text));
        // Several rows put this password in the file, and a message about the file must not repeat
        // it. The check covers the second value too, since s3cr3t2 contains it.
        QVERIFY(!text.contains(QStringLiteral("s3cr3t")));
    }

    // ceptarn-mkdb's summary in each language: the plural of a count, the language's thousands
    // separator, the report's headings, reasons and places translated as they are printed.
    void builderReportInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("English") << "C.UTF-8" << 1000
                                 << QStringList{"ceptarn-mkdb: wrote 1,000 addresses to ", "  addresses",
                                                "Skipped:\n          1  CEP is not eight digits (line 1002)"};
        QTest::newRow("Portuguese, many")
            << "pt_BR.UTF-8" << 1000
            << QStringList{"ceptarn-mkdb: gravou 1.000 endereços em ", "  endereços",
                           "Descartadas:\n          1  o CEP não tem oito dígitos "
                           "(linha 1002)",
                           "Larguras das colunas (caracteres): CEP 8,"};
        // A single good row asks for the singular form, "1 endereço".
        QTest::newRow("Portuguese, one")
            << "pt_BR.UTF-8" << 1 << QStringList{"ceptarn-mkdb: gravou 1 endereço em "};
    }

    void builderReportInTheUsersLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(int, rows);
        QFETCH(QStringList, shown);
        QTemporaryDir dir;
        QByteArray tsv = "CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\n";
        // The numbers have seven digits and are padded to eight: the first row's CEP is 01001000
        // and the thousandth's 01001999. Without the leading zero each row would be skipped, like
        // the one with 123 added after the loop.
        for (int i = 0; i < rows; ++i)
            tsv +=
                QByteArray::number(1001000 + i).rightJustified(8, '0') + "\tRUA A\tCENTRO\tSAO PAULO\tSP\n";
        tsv += "123\tRUA B\tCENTRO\tSAO PAULO\tSP\n";
        QVERIFY(testsupport::writeFile(dir.filePath(QStringLiteral("in.tsv")), tsv));

        QProcess mkdb;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), lang);
        // These variables take precedence over LANG when a program picks its language, so one left
        // from the test's own environment would override the row's.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QLatin1String(name));
        mkdb.setProcessEnvironment(env);
        mkdb.start(QStringLiteral(CEPTARN_MKDB),
                   {dir.filePath(QStringLiteral("in.tsv")), dir.filePath(QStringLiteral("CEPTARN.FDB"))});
        QVERIFY(mkdb.waitForFinished(120000));
        const QString out = QString::fromUtf8(mkdb.readAllStandardOutput());
        // A skipped row does not make the build fail: the exit code must still be 0. On failure
        // both output streams are shown.
        QVERIFY2(mkdb.exitCode() == 0, qPrintable(out + QString::fromUtf8(mkdb.readAllStandardError())));
        for (const QString& text : shown)
            QVERIFY2(out.contains(text), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(text, out)));
    }

    // The builder's window speaks the user's language, its title among its words.
    void builderWindowInTheUsersLanguage()
    {
        QTemporaryDir dir;
        basewindow::Target target;
        // The folder is new and empty, so the path names a database that does not exist yet, which
        // is the state the last check expects.
        target.database = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        basewindow::BaseWindow w(target);
        const bool portuguese = m_installed == QLatin1String("pt_BR");
        QCOMPARE(w.windowTitle(),
                 portuguese ? QStringLiteral("Base de CEPs") : QStringLiteral("Address database"));
        QCOMPARE(w.buildButton->text(), portuguese ? QStringLiteral("&Criar") : QStringLiteral("&Build"));
        QCOMPARE(w.databaseState->text(), portuguese ? QStringLiteral("Ainda não há banco de dados lá.")
                                                     : QStringLiteral("There is no database there yet."));
    }

private:
    // "pt_BR" or empty. Set once in initTestCase and just read after that.
    QString m_installed;
};

// Makes a QApplication, which the windows, the text box and its menu need before they can be
// created.
QTEST_MAIN(TestI18n)
#include "tst_i18n.moc"
