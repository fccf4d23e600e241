// The data layer against real databases: LIKE filter rules, character sets, failures.

#include "Connection.h"
#include "DatabaseError.h"
#include "DatabaseWriter.h"
#include "DemoData.h"
#include "OpenQuery.h"
#include "Query.h"
#include "Settings.h"
#include "TestDatabase.h"

#include <QtTest>

using addressdb::Connection;
using addressdb::ConnectionParams;
using addressdb::DatabaseError;
using addressdb::Query;
using addressdb::Transaction;
using testsupport::OpenQuery;
using testsupport::TestDatabase;

namespace {

// The LIKE rules as plainly as they can be written: code points, "%" tries every split.
bool plainLike(std::u32string_view text, std::u32string_view pattern)
{
    if (pattern.empty()) return text.empty();
    if (pattern.front() == U'%') {
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (plainLike(text.substr(i), pattern.substr(1))) return true;
        return false;
    }
    if (text.empty()) return false;
    if (pattern.front() != U'_' && pattern.front() != text.front()) return false;
    return plainLike(text.substr(1), pattern.substr(1));
}

} // namespace

class TestAddressDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_sample = m_db->build(testsupport::sampleRows());
    }

    void likeRules_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ceps");
        const QString nul = QStringLiteral("NULL");
        QTest::newRow("substring of CEP")
            << "(CEP like '%0131%')" << QStringList{"01310100", "01310200", "01311000"};
        QTest::newRow("NULL never passes, not even %%")
            << "(CEP like '%%')" << QStringList{"01001000", "01310100", "01310200", "01311000", "02010000",
                                                "13010000", "13010100", "13010200", "20040020", "22070011"};
        QTest::newRow("NULL street never passes %%")
            << "(LOGRADOURO like '%%')"
            << QStringList{"01001000", "01310100", "01310200", "01311000", nul,
                           "02010000", "13010100", "13010200", "20040020", "22070011"};
        QTest::newRow("empty pattern matches only empty text")
            << "(LOGRADOURO like '')" << QStringList{"13010100"};
        QTest::newRow("underscore is one accented character")
            << "(LOGRADOURO like 'RUA S_O JO_O')" << QStringList{nul};
        QTest::newRow("underscore is not two characters")
            << "(LOGRADOURO like 'RUA S__O JO_O')" << QStringList{};
        QTest::newRow("case-sensitive upper")
            << "(LOGRADOURO like '%RUA%')" << QStringList{"01311000", nul, "20040020"};
        QTest::newRow("case-sensitive lower") << "(LOGRADOURO like '%rua%')" << QStringList{"02010000"};
        QTest::newRow("doubled quote is one quote")
            << "(LOGRADOURO like '%D''AVILA%')" << QStringList{"01311000"};
        QTest::newRow("whole value must match") << "(LOGRADOURO like 'AVENIDA')" << QStringList{};
        QTest::newRow("leading text then any run")
            << "(LOGRADOURO like 'AVENIDA P%')" << QStringList{"01310100", "01310200"};
        QTest::newRow("percent between texts")
            << "(LOGRADOURO like 'PRA%SÉ%ÍMPAR')" << QStringList{"01001000"};
        QTest::newRow("backslash is no escape character") << "(LOGRADOURO like '%100\\%%')" << QStringList{};
        QTest::newRow("wildcards against a percent in the data")
            << "(LOGRADOURO like '%100%SANT''ANA')" << QStringList{"13010200"};
        QTest::newRow("no match across neighbouring cells") << "(BAIRRO like '%ÉBELA%')" << QStringList{};
        QTest::newRow("column name in any case") << "(cep like '2%')" << QStringList{"20040020", "22070011"};
    }

    void likeRules()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, ceps);
        OpenQuery q(m_sample);
        q.query.setFilter(filter);
        q.query.setFiltered(true);
        QCOMPARE(q.column(QStringLiteral("CEP")), ceps);
    }

    void typingGivesWhatThePlainRulesGive()
    {
        // Filters applied one after another, as typing and deleting apply them (narrowing from the
        // last result, dense and sparse, then widening again), must each pass exactly the rows the
        // LIKE rules pass when written out plainly over every row.
        TestDatabase db;
        dbbuild::DemoData demo(0.05);
        const QString file = db.path(QStringLiteral("DEMO.FDB"));
        dbbuild::buildDatabase(file.toStdString(), {},
                               [&](dbbuild::AddressRow& row) { return demo.next(row); });
        const QStringList steps = {"(LOGRADOURO like '%R%')",
                                   "(LOGRADOURO like '%RU%')",
                                   "(LOGRADOURO like '%RUA%')",
                                   "(LOGRADOURO like '%RUA %')",
                                   "(LOGRADOURO like '%RUA D%')",
                                   "(LOGRADOURO like '%RUA DA%')",
                                   "(LOGRADOURO like '%RUA DA S%')",
                                   "(LOGRADOURO like '%RUA DA%')",
                                   "(LOGRADOURO like '%RU%')",
                                   "(LOGRADOURO like '%%')",
                                   "(LOGRADOURO like '%Ã%')",
                                   "(LOGRADOURO like '%SÃO%')",
                                   "(LOGRADOURO like '%S_O%')",
                                   "(LOGRADOURO like '%SÃO J%')",
                                   "(LOGRADOURO like '%D''AVILA%')",
                                   "(LOGRADOURO like 'AVENIDA%PAULISTA%')",
                                   "(LOGRADOURO like '%A%E%I%')",
                                   "(LOGRADOURO like '')",
                                   "(BAIRRO like '%A%')",
                                   "(BAIRRO like '%AJ%')",
                                   "(BAIRRO like '%OJ%')",
                                   "(CIDADE like '%OS%')",
                                   "(CEP like '%0%')",
                                   "(CEP like '%01%')",
                                   "(CEP like '%013%')",
                                   "(CEP like '%0131%')",
                                   "(CEP like '%01%')",
                                   "(LOGRADOURO like '%013%')",
                                   "(CEP like '%0%1%')",
                                   "(CEP like '_1%')",
                                   "(CEP like '')"};
        OpenQuery typed(file, QStringLiteral("select * from CEPTARN where UF = 'SP'"));
        typed.query.setFiltered(true);
        const addressdb::RowStore& store = typed.query.store();
        for (const QString& filter : steps) {
            typed.query.setFilter(filter);
            const addressdb::FilterExpression parsed = addressdb::parseFilterExpression(filter.toStdString());
            const std::u32string pattern = QString::fromStdString(parsed.pattern).toStdU32String();
            const int column = store.columnIndex(parsed.column);
            std::vector<int> expected;
            for (int row = 0; row < store.rowCount(); ++row) {
                if (store.isNull(row, column)) continue;
                const std::string_view text = store.text(row, column);
                if (plainLike(
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String(),
                        pattern))
                    expected.push_back(row);
            }
            std::vector<int> passed;
            for (int i = 0; i < typed.query.recordCount(); ++i)
                passed.push_back(typed.query.storeRow(i));
            QVERIFY2(passed == expected, qPrintable(QStringLiteral("%1: %2 rows, expected %3")
                                                        .arg(filter)
                                                        .arg(passed.size())
                                                        .arg(expected.size())));
        }
    }

    void filterOffShowsAllRowsInDatabaseOrder()
    {
        OpenQuery q(m_sample);
        q.query.setFilter(QStringLiteral("(CEP like '%0131%')"));
        QCOMPARE(q.query.recordCount(), 11); // set, but not switched on
        q.query.setFiltered(true);
        QCOMPARE(q.query.recordCount(), 3);
        q.query.setFiltered(false);
        QCOMPARE(q.column(QStringLiteral("UF")).size(), 11);
        QCOMPARE(q.column(QStringLiteral("CEP")).first(), QStringLiteral("01001000"));
    }

    void malformedFilterIsRefusedAndKeepsTheOldOne_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("pattern not quoted") << "(CEP like 0131)";
        QTest::newRow("no parentheses") << "CEP like '%0131%'";
        QTest::newRow("unclosed literal") << "(CEP like '%0131%)";
        QTest::newRow("not like") << "(CEP = '01310100')";
        QTest::newRow("trailing text") << "(CEP like '%1%') or 1=1";
        QTest::newRow("unknown column") << "(NOPE like '%1%')";
    }

    void malformedFilterIsRefusedAndKeepsTheOldOne()
    {
        QFETCH(QString, filter);
        OpenQuery q(m_sample);
        q.query.setFilter(QStringLiteral("(CEP like '%0131%')"));
        q.query.setFiltered(true);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.query.setFilter(filter));
        QCOMPARE(q.query.filter(), QStringLiteral("(CEP like '%0131%')"));
        QCOMPARE(q.query.recordCount(), 3);
    }

    void nullsAndMissingColumns()
    {
        OpenQuery q(m_sample);
        q.query.setCurrentRow(6); // CAMPINAS, no street and no district
        QCOMPARE(q.query.fieldValue(QStringLiteral("LOGRADOURO")), std::nullopt);
        QCOMPARE(q.query.fieldValue(QStringLiteral("CIDADE")),
                 std::optional<QString>(QStringLiteral("CAMPINAS")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.query.fieldValue(QStringLiteral("NUMERO")));
        q.query.setFilter(QStringLiteral("(CEP like '%99999%')"));
        q.query.setFiltered(true);
        QCOMPARE(q.query.currentRow(), -1);
        QCOMPARE(q.query.fieldValue(QStringLiteral("CEP")), std::nullopt); // no row: empty, no error
        q.query.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.query.fieldValue(QStringLiteral("CEP")));
    }

    void extraColumnsOfOtherTypesAreFetched()
    {
        const QString db =
            m_db->build(testsupport::sampleRows(), dbbuild::Charset::Win1252, QStringLiteral("X.FDB"));
        m_db->execute(db, {"alter table CEPTARN add NUMERO integer",
                           "alter table CEPTARN add OBS blob sub_type text",
                           "alter table CEPTARN add FIXO char(6)"});
        m_db->execute(db, {"update CEPTARN set NUMERO = 42, FIXO = 'AB'"});
        OpenQuery q(db, QStringLiteral("select * from CEPTARN where CEP = '01310100'"));
        QCOMPARE(q.query.recordCount(), 1);
        QCOMPARE(q.query.fieldValue(QStringLiteral("NUMERO")), std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(q.query.fieldValue(QStringLiteral("FIXO")), std::optional<QString>(QStringLiteral("AB")));
        QCOMPARE(q.query.fieldValue(QStringLiteral("OBS")), std::nullopt);
    }

    void charsetRoundTrip_data()
    {
        QTest::addColumn<int>("charset");
        QTest::newRow("WIN1252") << int(dbbuild::Charset::Win1252);
        QTest::newRow("UTF8") << int(dbbuild::Charset::Utf8);
        QTest::newRow("NONE") << int(dbbuild::Charset::None);
    }

    void charsetRoundTrip()
    {
        QFETCH(int, charset);
        const std::string street = "RUA D'ÁVILA AÇÃO ÉÊÍÓÔÕÚÜ À € ‘Œ’";
        const std::string district = "CAPÃO REDONDO";
        TestDatabase db;
        const QString file = db.build({{"01234567", street, district, "SÃO PAULO", "SP"}},
                                      static_cast<dbbuild::Charset>(charset));
        OpenQuery q(file);
        QCOMPARE(q.query.fieldValue(QStringLiteral("LOGRADOURO")),
                 std::optional(QString::fromStdString(street)));
        QCOMPARE(q.query.fieldValue(QStringLiteral("BAIRRO")),
                 std::optional(QString::fromStdString(district)));
        q.query.setFilter(QStringLiteral("(LOGRADOURO like '%D''ÁVILA AÇÃO%')"));
        q.query.setFiltered(true);
        QCOMPARE(q.query.recordCount(), 1);
    }

    void bytesThatAreNotUtf8AreReadAsWindows1252()
    {
        // A column without a character set holds whatever bytes were put in it.
        TestDatabase db;
        const QString file = db.build({}, dbbuild::Charset::None);
        db.execute(file, {"insert into CEPTARN values ('01234567', x'5255412053C34F204A4F414F', "
                          "x'C3A9', x'FF00FE', 'SP')"});
        OpenQuery q(file);
        QCOMPARE(q.query.fieldValue(QStringLiteral("LOGRADOURO")),
                 std::optional(QStringLiteral("RUA SÃO JOAO")));
        QCOMPARE(q.query.fieldValue(QStringLiteral("BAIRRO")),
                 std::optional(QStringLiteral("é"))); // valid UTF-8
        QCOMPARE(q.query.fieldValue(QStringLiteral("CIDADE")), std::optional(QStringLiteral("ÿ\u0000þ")));
        q.query.setFilter(QStringLiteral("(LOGRADOURO like '%SÃO%')"));
        q.query.setFiltered(true);
        QCOMPARE(q.query.recordCount(), 1);
    }

    void queryErrorsLeaveItClosed()
    {
        TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        db.execute(file, {"drop table CEPTARN"});
        Connection connection(testsupport::embeddedParams(file));
        connection.open();
        Transaction transaction(connection);
        Query query(connection, transaction);
        query.addSql(QStringLiteral("select * from CEPTARN"));
        try {
            query.open();
            QFAIL("opening a query on a missing table succeeded");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("CEPTARN")), e.what());
        }
        QVERIFY(!query.isOpen());
        QVERIFY(!transaction.isActive());
        QCOMPARE(query.recordCount(), 0);

        connection.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open()); // not connected: an error, not a crash
    }

    void connectionFailures_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("vendorLib");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing database file") << "missing/CEPTARN.FDB"
                                               << "libfbclient.so.2"
                                               << "CEPTARN.FDB";
        QTest::newRow("missing client library") << "CEPTARN.FDB"
                                                << "/nowhere/libfbclient.so.2"
                                                << "/nowhere/libfbclient.so.2";
        QTest::newRow("not a client library") << "CEPTARN.FDB"
                                              << "libz.so.1"
                                              << "fb_get_master_interface";
        QTest::newRow("not a database file") << "CepTarnCon.ini"
                                             << "libfbclient.so.2"
                                             << "CepTarnCon.ini";
    }

    void connectionFailures()
    {
        QFETCH(QString, database);
        QFETCH(QString, vendorLib);
        QFETCH(QString, expected);
        m_db->writeIni(QStringLiteral("whatever"));
        ConnectionParams p = testsupport::embeddedParams(m_db->path(database));
        p.vendorLib = vendorLib;
        p.password = QStringLiteral("pw-not-to-be-shown");
        Connection connection(p);
        try {
            connection.open();
            QFAIL("the connection opened");
        } catch (const DatabaseError& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(expected), e.what());
            QVERIFY(!message.contains(p.password));
        }
        QVERIFY(!connection.isConnected());
    }

    void settings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>(
            "expected"); // Database, User_Name, Password, CharacterSet, VendorLib, WebAddress
        const QString dir = m_db->path(QString()) + QLatin1Char('/');
        QTest::newRow("absent keys take the defaults")
            << "" << QStringList{dir + "Dados/CEPTARN.FDB", "SYSDBA", "", "", "libfbclient.so.2",
                                 "www.sistemastarn.com.br"};
        QTest::newRow("every key given")
            << "[Database]\nDatabase=/data/C.FDB\nUser_Name=LEITOR\nPassword=pw\nCharacterSet=WIN1252\n"
               "VendorLib=/opt/fb/lib/libfbclient.so\n[Vendor]\nWebAddress=example.com\n"
            << QStringList{"/data/C.FDB", "LEITOR", "pw", "WIN1252", "/opt/fb/lib/libfbclient.so",
                           "example.com"};
        QTest::newRow("relative paths are taken from the settings folder")
            << "[Database]\nDatabase=db/C.FDB\nVendorLib=lib/libfbclient.so.2\n"
            << QStringList{dir + "db/C.FDB",         "SYSDBA", "", "", dir + "lib/libfbclient.so.2",
                           "www.sistemastarn.com.br"};
        // Values are taken as written: a password may hold anything printable.
        QTest::newRow("a password with what INI readers often take apart")
            << "[Database]\nPassword=a,b;c \"d\" e\\f\\n=g#h\n"
            << QStringList{dir + "Dados/CEPTARN.FDB", "SYSDBA",
                           "a,b;c \"d\" e\\f\\n=g#h", "",
                           "libfbclient.so.2",        "www.sistemastarn.com.br"};
        QTest::newRow("non-ASCII, groups and keys in any case, comments, CR LF, a BOM")
            << "\xEF\xBB\xBF; comment\r\n[DATABASE]\r\n# another\r\n  password = senhaçãoé  "
               "\r\nuser_name=Leitor\r\n"
            << QStringList{dir + "Dados/CEPTARN.FDB", "Leitor", "senhaçãoé", "", "libfbclient.so.2",
                           "www.sistemastarn.com.br"};
        QTest::newRow("server paths are left alone, unknown keys ignored")
            << "[Database]\nDatabase=127.0.0.1/3051:/srv/C.FDB\nUnknown=1\n[Other]\nX=2\n"
            << QStringList{"127.0.0.1/3051:/srv/C.FDB", "SYSDBA", "", "", "libfbclient.so.2",
                           "www.sistemastarn.com.br"};
    }

    void settings()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, expected);
        const QString file = m_db->path(QStringLiteral("settings.ini"));
        QVERIFY(testsupport::writeFile(file, ini.toUtf8()));
        const addressdb::AppSettings s = addressdb::loadSettings(file);
        const auto& c = s.connection;
        QCOMPARE((QStringList{c.database, c.userName, c.password, c.characterSet, c.vendorLib, s.webAddress}),
                 expected);
    }

    void badSettingsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty database")
            << QByteArray("[Database]\nDatabase=\n") << "Database in [Database] of ";
        QTest::newRow("blank client library")
            << QByteArray("[Database]\nVendorLib=  \n") << "VendorLib in [Database] of ";
        QTest::newRow("empty user") << QByteArray("[Database]\nUser_Name=\n")
                                    << "User_Name in [Database] of ";
        QTest::newRow("web address with a scheme")
            << QByteArray("[Vendor]\nWebAddress=javascript:alert(1)\n") << "WebAddress in [Vendor] of ";
        QTest::newRow("web address with markup")
            << QByteArray("[Vendor]\nWebAddress=\"><b>x</b>\n") << "WebAddress in [Vendor] of ";
        QTest::newRow("attach time not a number")
            << QByteArray("[Database]\nAttachTimeout=soon\n") << "AttachTimeout in [Database] of ";
        QTest::newRow("forgiving neither yes nor no")
            << QByteArray("[Search]\nForgiving=maybe\n") << "Forgiving in [Search] of ";
        QTest::newRow("load time of zero")
            << QByteArray("[Database]\nLoadTimeout=0\n") << "LoadTimeout in [Database] of ";
        QTest::newRow("a line that is no setting, not shown: it may be a password")
            << QByteArray("[Database]\nPassword s3cr3t\n") << "Line 2 of the settings file \"";
    }

    void waitsAndSearchAreSettings()
    {
        const QString file = m_db->path(QStringLiteral("waits.ini"));
        QVERIFY(testsupport::writeFile(file, "[Database]\nAttachTimeout=3\n"));
        addressdb::AppSettings s = addressdb::loadSettings(file);
        QCOMPARE(s.connection.attachTimeout, std::chrono::milliseconds(3000));
        QCOMPARE(s.connection.stallTimeout, std::chrono::milliseconds(5000)); // the default
        QCOMPARE(s.forgivingSearch, false);
        QVERIFY(testsupport::writeFile(file, "[Search]\nForgiving=Yes\n"));
        QCOMPARE(addressdb::loadSettings(file).forgivingSearch, true);
    }

    // Which settings file the program reads: beside the executable, the user's, the system's, or
    // none; and where the database goes when none names it.
    void settingsSearchOrder_data()
    {
        QTest::addColumn<QStringList>("present"); // of "exe", "user", "system", "Dados"
        QTest::addColumn<QString>("winner");      // the file read, or "none"
        QTest::addColumn<QString>("database");    // where the database is looked for
        QTest::newRow("beside the executable wins") << QStringList{"exe", "user", "system"} << "exe"
                                                    << "exe/exe.FDB";
        QTest::newRow("then the user's") << QStringList{"user", "system"} << "user"
                                         << "user/user.FDB";
        QTest::newRow("then the system's") << QStringList{"system"} << "system"
                                           << "system/system.FDB";
        QTest::newRow("none, installed: the user's data folder") << QStringList{} << "none"
                                                                 << "data/CepTarnCon/CEPTARN.FDB";
        QTest::newRow("none, Dados beside the executable: portable") << QStringList{"Dados"} << "none"
                                                                     << "exe/Dados/CEPTARN.FDB";
    }
    void settingsSearchOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, winner);
        QFETCH(QString, database);
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        const QMap<QString, QString> folders = {{"exe", root + "exe"},
                                                {"user", root + "config/CepTarnCon"},
                                                {"system", root + "etc/xdg/CepTarnCon"}};
        QDir().mkpath(root + "exe");
        for (const QString& which : present) {
            if (which == QLatin1String("Dados")) {
                QDir().mkpath(root + "exe/Dados");
                continue;
            }
            QDir().mkpath(folders[which]);
            // Each names a database after itself, relative to its own folder.
            QVERIFY(testsupport::writeFile(folders[which] + "/CepTarnCon.ini",
                                           ("[Database]\nDatabase=" + which + ".FDB\n").toUtf8()));
        }
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "config"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + "etc/xdg"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + "data"));
        const addressdb::SettingsPlace place = addressdb::findSettings(root + "exe");
        const addressdb::AppSettings settings = addressdb::loadSettings(place);
        QCoreApplication::setApplicationName(name);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME"})
            qunsetenv(variable);

        QCOMPARE(place.searched,
                 (QStringList{root + "exe/CepTarnCon.ini", root + "config/CepTarnCon/CepTarnCon.ini",
                              root + "etc/xdg/CepTarnCon/CepTarnCon.ini"}));
        QCOMPARE(place.file,
                 winner == QLatin1String("none") ? QString() : folders[winner] + "/CepTarnCon.ini");
        const QString expected =
            winner == QLatin1String("none") ? root + database : folders[winner] + "/" + winner + ".FDB";
        QCOMPARE(settings.connection.database, expected);
        QCOMPARE(settings.databaseNamed, winner != QLatin1String("none"));
    }

    void badSettingsAreNamed()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, message);
        const QString file = m_db->path(QStringLiteral("bad.ini"));
        QVERIFY(testsupport::writeFile(file, ini));
        try {
            addressdb::loadSettings(file);
            QFAIL("bad settings were taken");
        } catch (const addressdb::DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(message + file), e.what());
            QVERIFY(!QString::fromUtf8(e.what()).contains(QStringLiteral("s3cr3t")));
        }
    }

private:
    std::unique_ptr<TestDatabase> m_db;
    QString m_sample;
};

QTEST_GUILESS_MAIN(TestAddressDb)
#include "tst_addressdb.moc"
