// The data layer against real databases: what a fetch reads (other column types, character sets,
// bytes of no declared set), its failures, and the settings.

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/database/Settings.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/DatabaseError.h"
#include "support/LoaderThreads.h"
#include "support/OpenQuery.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using addressdb::Connection;
using addressdb::ConnectionParams;
using addressdb::DatabaseError;
using addressdb::Transaction;
using testsupport::OpenQuery;
using testsupport::TestDatabase;

// Tests that only need a path, a settings file or a database under a name of its own share the
// folder of m_db; those that drop the table, damage the file or need special contents make their
// own TestDatabase. A new test that uses the shared folder must choose a file name that no other
// test depends on.
class TestAddressDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // This has to run before the data functions, since settings_data() already asks m_db for its
    // folder.
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }

    void extraColumnsOfOtherTypesAreFetched()
    {
        const QString db =
            m_db->build(testsupport::sampleRows(), dbbuild::Charset::Win1252, QStringLiteral("X.FDB"));
        // The columns are added in one call and filled in the next because Firebird does not let a
        // statement use a column whose creation is not yet committed.
        m_db->execute(db, {"alter table CEPTARN add NUMERO integer",
                           "alter table CEPTARN add OBS blob sub_type text",
                           "alter table CEPTARN add FIXO char(6)"});
        // OBS is left out, so it stays NULL and shows that an empty blob column is fetched as no
        // value.
        m_db->execute(db, {"update CEPTARN set NUMERO = 42, FIXO = 'AB'"});
        OpenQuery q(db, QStringLiteral("select * from CEPTARN where CEP = '01310100'"));
        QCOMPARE(q.query.recordCount(), 1);
        QCOMPARE(q.query.fieldValue(QStringLiteral("NUMERO")), std::optional<QString>(QStringLiteral("42")));
        // A char(6) column pads its value with blanks to six characters; the four after AB must
        // not reach the caller.
        QCOMPARE(q.query.fieldValue(QStringLiteral("FIXO")), std::optional<QString>(QStringLiteral("AB")));
        QCOMPARE(q.query.fieldValue(QStringLiteral("OBS")), std::nullopt);
    }

    // A table made by other means than the builder: a CEP kept as a number has lost its leading
    // zero, and a text blob holds the street.
    void columnsOfOtherTypesAreReadAsTheLookupNeeds()
    {
        TestDatabase db;
        // Building with no rows gives a valid database file whose standard table can then be
        // replaced.
        const QString file = db.build({}, dbbuild::Charset::Win1252);
        db.execute(file, {"drop table CEPTARN",
                          "create table CEPTARN (CEP integer, LOGRADOURO blob sub_type text character set "
                          "WIN1252, BAIRRO varchar(20), CIDADE varchar(20), UF char(2))"});
        // The first CEP is 01310100 stored as the integer 1310100. The second has all eight digits
        // already, so it must come back unchanged, and the third is NULL and must not turn into
        // zeros.
        db.execute(file, {"insert into CEPTARN values (1310100, 'AVENIDA PAULISTA - LADO ÍMPAR', 'BELA "
                          "VISTA', 'SÃO PAULO', 'SP')",
                          "insert into CEPTARN values (20040020, null, 'CENTRO', 'RIO DE JANEIRO', 'RJ')",
                          "insert into CEPTARN values (null, 'RUA A', null, null, 'SP')"});
        OpenQuery q(file);
        QCOMPARE(q.column(QStringLiteral("CEP")),
                 QStringList({QStringLiteral("01310100"), QStringLiteral("20040020"), QStringLiteral("NULL")}));
        QCOMPARE(q.column(QStringLiteral("LOGRADOURO")),
                 QStringList({QStringLiteral("AVENIDA PAULISTA - LADO ÍMPAR"), QStringLiteral("NULL"),
                              QStringLiteral("RUA A")}));
        // This matches only if the filter sees the restored text: 01310 occurs in 01310100 but
        // nowhere in 1310100.
        q.query.setFilter(QStringLiteral("CEP"), QStringLiteral("%01310%"));
        q.query.setFiltered(true);
        QCOMPARE(q.query.recordCount(), 1);
    }

    // A damaged database file: a street's length in its row says more than its column holds (the
    // damage a few changed bytes of a page can do). The load of that UF fails with what is wrong,
    // rather than reading whatever follows the row in memory; the other UFs load as before.
    void aValueLongerThanItsColumnFailsTheLoad_data()
    {
        // The length is written over the one stored in the row. The first case is the smallest
        // that breaks the column's limit; the second fills both bytes of the 16-bit field, so it
        // also checks that the high byte is read.
        QTest::addColumn<int>("length");
        QTest::newRow("one byte past the column") << 121; // the fixtures' LOGRADOURO is 120 wide
        QTest::newRow("far past the row") << 49535;
    }
    void aValueLongerThanItsColumnFailsTheLoad()
    {
        QFETCH(int, length);
        const QByteArray street = "RUA QZXJ DANIFICADA";
        TestDatabase db;
        // The street of the GO row is plain ASCII, so its bytes in the file equal those of the
        // literal, and odd enough to be found by a search of the whole file. The SP row is there
        // to prove that the damage stays confined to its own UF.
        const QString file = db.build({{"74000000", street.toStdString(), "CENTRO", "GOIÂNIA", "GO"},
                                       {"01001000", "PRAÇA DA SÉ", "SÉ", "SÃO PAULO", "SP"}});
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // The row keeps the street as its 16-bit length followed by its bytes.
            const qsizetype at = bytes.indexOf(street);
            // The two bytes in front of the street must exist, and the street must occur once
            // only, or the change could land somewhere other than the row.
            QVERIFY(at >= 2 && bytes.indexOf(street, at + 1) < 0);
            // Confirms the layout before anything is overwritten: the street has 19 characters, so
            // the low byte must be 19 and the high byte 0, low byte first.
            QCOMPARE(static_cast<int>(static_cast<uchar>(bytes[at - 2])), static_cast<int>(street.size()));
            QCOMPARE(static_cast<int>(bytes[at - 1]), 0);
            // Low byte first again: 121 is written as 0x79 0x00, and 49535, which is 0xC17F, as
            // 0x7F 0xC1.
            bytes[at - 2] = static_cast<char>(length & 0xFF);
            bytes[at - 1] = static_cast<char>(length >> 8);
            // readAll() left the position at the end of the file, where a write would append a
            // second copy. The block around `f` closes the file, and so flushes the change, before
            // the loader opens the database.
            QVERIFY(f.seek(0));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        addressdb::UfLoader loader(testsupport::embeddedParams(file));
        // Both recorders are attached before load() is called, so no result can slip past them.
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &addressdb::UfLoader::failed);
        loader.load(QStringLiteral("GO"));
        // Waiting for either outcome lets a load that wrongly succeeds fail at the next check
        // instead of using up the whole timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty() || !loaded.isEmpty(), 20000);
        QCOMPARE(loaded.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("GO"));
        const QString message = failed.at(0).at(1).toString();
        // The message has to name the UF, the column and the impossible length, so that the user
        // can tell which data is damaged.
        QVERIFY2(message.contains(QStringLiteral("addresses of GO")) && message.contains(QStringLiteral("LOGRADOURO")) &&
                     message.contains(QString::number(length)),
                 qPrintable(message));

        // The same loader is used again on purpose: a failed load must not stop it from serving
        // another UF.
        loader.load(QStringLiteral("SP"));
        QVERIFY(loaded.wait(20000));
        QCOMPARE(loaded.take(QStringLiteral("SP"))->rows.rowCount(), 1);
    }

    void charsetRoundTrip_data()
    {
        // The enum travels through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("charset");
        QTest::newRow("WIN1252") << int(dbbuild::Charset::Win1252);
        QTest::newRow("UTF8") << int(dbbuild::Charset::Utf8);
        QTest::newRow("NONE") << int(dbbuild::Charset::None);
    }

    void charsetRoundTrip()
    {
        QFETCH(int, charset);
        // The euro sign, the curly quotes and Œ have codes in Windows-1252 but not in Latin-1, so
        // decoding with the wrong one of the two shows up here. Every character has a Windows-1252
        // code, so the same text fits all three databases.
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
        // The pattern carries an apostrophe and accents, so it finds the row only if it is
        // compared with the decoded text and the quote is taken literally.
        q.query.setFilter(QStringLiteral("LOGRADOURO"), QStringLiteral("%D'ÁVILA AÇÃO%"));
        q.query.setFiltered(true);
        QCOMPARE(q.query.recordCount(), 1);
    }

    void bytesThatAreNotUtf8AreReadAsWindows1252()
    {
        // A column without a character set holds whatever bytes were put in it.
        TestDatabase db;
        const QString file = db.build({}, dbbuild::Charset::None);
        // The hex literals put exact bytes in the columns. In the street, C3 is followed by 4F,
        // which is not valid UTF-8, so the text is read as Windows-1252 and C3 becomes Ã. C3 A9 is
        // valid UTF-8 and becomes é, not the two characters Ã©. The choice is therefore made value
        // by value, not once for the row.
        db.execute(file, {"insert into CEPTARN values ('01234567', x'5255412053C34F204A4F414F', "
                          "x'C3A9', x'FF00FE', 'SP')"});
        OpenQuery q(file);
        QCOMPARE(q.query.fieldValue(QStringLiteral("LOGRADOURO")),
                 std::optional(QStringLiteral("RUA SÃO JOAO")));
        QCOMPARE(q.query.fieldValue(QStringLiteral("BAIRRO")),
                 std::optional(QStringLiteral("é"))); // valid UTF-8
        // FF cannot occur in UTF-8, so this value is read as Windows-1252 as well. The zero byte
        // in the middle must neither end the text nor be dropped.
        QCOMPARE(q.query.fieldValue(QStringLiteral("CIDADE")), std::optional(QStringLiteral("ÿ\u0000þ")));
        q.query.setFilter(QStringLiteral("LOGRADOURO"), QStringLiteral("%SÃO%"));
        q.query.setFiltered(true);
        QCOMPARE(q.query.recordCount(), 1);
    }

    void fetchErrorsAreNamed()
    {
        TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        db.execute(file, {"drop table CEPTARN"});
        Connection connection(testsupport::embeddedParams(file));
        connection.open();
        Transaction transaction(connection);
        try {
            // The table was dropped above, so the server refuses the statement. QFAIL returns from
            // the test, so the checks below run only when the exception was thrown.
            addressdb::fetchRows(connection, transaction, "select * from CEPTARN", {});
            QFAIL("fetching from a missing table succeeded");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("CEPTARN")), e.what());
        }
        // A failed fetch must not leave its transaction active, or the caller would have to clean
        // up after the error.
        QVERIFY(!transaction.isActive());

        // With the connection closed, the same call must report a DatabaseError too.
        connection.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 addressdb::fetchRows(connection, transaction, "select * from CEPTARN", {}));
    }

    // Each row gives a database, a client library and a text that the error must contain. Nothing
    // builds CEPTARN.FDB in the shared folder, so the rows with a bad library also require that
    // the library is reported rather than the absent database.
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
        // libz is a real library that can be loaded but lacks Firebird's entry point, so the error
        // has to name the missing function.
        QTest::newRow("not a client library") << "CEPTARN.FDB"
                                              << "libz.so.1"
                                              << "fb_get_master_interface";
        // The dot resolves to the temporary folder itself.
        QTest::newRow("a folder") << "."
                                  << "libfbclient.so.2"
                                  << "is a folder, not a database file";
        QTest::newRow("a device") << "/dev/zero"
                                  << "libfbclient.so.2"
                                  << "\"/dev/zero\" is a device or another special file, not a database file";
        QTest::newRow("not a database file") << "CepTarnCon.ini"
                                             << "libfbclient.so.2"
                                             << "CepTarnCon.ini";
    }

    void connectionFailures()
    {
        QFETCH(QString, database);
        QFETCH(QString, vendorLib);
        QFETCH(QString, expected);
        // This text file is what the "not a database file" row opens as its database.
        m_db->writeIni(QStringLiteral("whatever"));
        // Names that begin with a slash, such as /dev/zero, are used as they stand; the others are
        // taken inside the shared folder.
        ConnectionParams p =
            testsupport::embeddedParams(database.startsWith(QLatin1Char('/')) ? database : m_db->path(database));
        p.vendorLib = vendorLib;
        // The password is set only so that the check below can prove it never appears in the error
        // text.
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
        // An empty name gives the folder itself, where settings() writes its file, so relative
        // paths in the rows are expected under this prefix.
        const QString dir = m_db->path(QString()) + QLatin1Char('/');
        QTest::newRow("absent keys take the defaults")
            << "" << QStringList{dir + "Dados/CEPTARN.FDB", "SYSDBA", "", "", "libfbclient.so.2",
                                 "www.sistemastarn.com.br"};
        QTest::newRow("every key given")
            << "[Database]\nDatabase=/data/C.FDB\nUser_Name=LEITOR\nPassword=pw\nCharacterSet=WIN1252\n"
               "VendorLib=/opt/fb/lib/libfbclient.so\n[Vendor]\nWebAddress=example.com\n"
            << QStringList{"/data/C.FDB", "LEITOR", "pw", "WIN1252", "/opt/fb/lib/libfbclient.so",
                           "example.com"};
        // A library given with a folder part is resolved like the database path, while the bare
        // default name in the other rows stays bare for the system's loader to find.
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
        // The blanks around the equals sign and the two after the password are dropped, although
        // blanks inside a password are kept, as utf16SettingsFile() shows.
        QTest::newRow("non-ASCII, groups and keys in any case, comments, CR LF, a BOM")
            << "\xEF\xBB\xBF; comment\r\n[DATABASE]\r\n# another\r\n  password = senhaçãoé  "
               "\r\nuser_name=Leitor\r\n"
            << QStringList{dir + "Dados/CEPTARN.FDB", "Leitor", "senhaçãoé", "", "libfbclient.so.2",
                           "www.sistemastarn.com.br"};
        // A host in front of the path makes this a server's database, so it must not be joined to
        // the settings folder even though it does not begin with a slash.
        QTest::newRow("server paths are left alone")
            << "[Database]\nDatabase=127.0.0.1/3051:/srv/C.FDB\n"
            << QStringList{"127.0.0.1/3051:/srv/C.FDB", "SYSDBA", "", "", "libfbclient.so.2",
                           "www.sistemastarn.com.br"};
        // Quoted as cmd teaches for paths with blanks; a password is as written, quotes and all.
        QTest::newRow("paths wholly in double quotes, a password in them")
            << "[Database]\nDatabase=\"C:\\CepTarnCon\\Dados\\CEPTARN.FDB\"\nVendorLib=\"lib/fb client.so\"\n"
               "Password=\"quoted\"\n"
            << QStringList{"C:\\CepTarnCon\\Dados\\CEPTARN.FDB",
                           "SYSDBA",
                           "\"quoted\"",
                           "",
                           dir + "lib/fb client.so",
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
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE((QStringList{c.database, c.userName, c.password, c.characterSet, c.vendorLib, s.webAddress}),
                 expected);
    }

    // Saved by Notepad as "Unicode": UTF-16 with its byte-order mark, either byte order.
    void utf16SettingsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("[Database]\r\nUser_Name=Leitor\r\nPassword=senhaçãoé €\r\n");
        // The explicit sizes take exactly the two bytes of each mark, FF FE for low byte first and
        // FE FF for high byte first.
        QByteArray little("\xFF\xFE", 2), big("\xFE\xFF", 2);
        for (const QChar c : text) {
            // For the euro sign, U+20AC, low is AC and high is 20, giving AC 20 in the first file
            // and 20 AC in the second. It is the one character here with a high byte other than
            // zero, so it reveals a reader that drops that byte.
            const char low = static_cast<char>(c.unicode() & 0xFF),
                       high = static_cast<char>(c.unicode() >> 8);
            little.append(low).append(high);
            big.append(high).append(low);
        }
        QTest::newRow("little-endian") << little;
        QTest::newRow("big-endian") << big;
    }
    void utf16SettingsFile()
    {
        QFETCH(QByteArray, bytes);
        const QString file = m_db->path(QStringLiteral("utf16.ini"));
        QVERIFY(testsupport::writeFile(file, bytes));
        const addressdb::ConnectionParams c = addressdb::loadSettings(file).connection;
        QCOMPARE(c.userName, QStringLiteral("Leitor"));
        QCOMPARE(c.password, QStringLiteral("senhaçãoé €"));
    }

    // `message` is only the beginning of the expected error. The test appends the path of the
    // settings file, which is why each text stops just before it.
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
        QTest::newRow("wire compression neither yes nor no")
            << QByteArray("[Database]\nWireCompression=zlib\n") << "WireCompression in [Database] of ";
        // Zero is refused for a time limit, though cacheBoundsAreSettings() shows it is a valid
        // size for the memory cache.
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
        // The file gives seconds and the field holds milliseconds, so 3 becomes 3000. Setting one
        // limit leaves the other at its default.
        QCOMPARE(s.connection.attachTimeout, std::chrono::milliseconds(3000));
        QCOMPARE(s.connection.stallTimeout, std::chrono::milliseconds(5000)); // the default
        QCOMPARE(s.forgivingSearch, false);
        QCOMPARE(s.connection.wireCompression, false);
        // The file is replaced, not extended. It gives the answer as both Yes and yes, and puts
        // [Search] before [Database], so neither case nor the order of groups may matter.
        QVERIFY(testsupport::writeFile(file, "[Search]\nForgiving=Yes\n[Database]\nWireCompression=yes\n"));
        s = addressdb::loadSettings(file);
        QCOMPARE(s.forgivingSearch, true);
        QCOMPARE(s.connection.wireCompression, true);
    }

    void cacheBoundsAreSettings()
    {
        const QString file = m_db->path(QStringLiteral("cache.ini"));
        QVERIFY(testsupport::writeFile(file, "[Cache]\nMemoryMB=0\nDiskMB=64\n"));
        const addressdb::ConnectionParams c = addressdb::loadSettings(file).connection;
        QCOMPARE(c.cacheMemoryBytes, std::size_t(0));
        // Megabytes are turned into bytes by a shift of 20 bits: 64 becomes 67108864. A size of 0
        // stays 0 and is accepted, while -1 below is an error.
        QCOMPARE(c.cacheDiskBytes, std::size_t(64) << 20);
        QVERIFY(c.cacheFolder.endsWith(QStringLiteral("/ceptarncon")));
        QVERIFY(testsupport::writeFile(file, "[Cache]\nDiskMB=-1\n"));
        QVERIFY_THROWS_EXCEPTION(addressdb::DatabaseError, addressdb::loadSettings(file));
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
                // Dados is a folder without a settings file; its mere presence beside the
                // executable moves the default database there from the user's data folder.
                QDir().mkpath(root + "exe/Dados");
                continue;
            }
            QDir().mkpath(folders[which]);
            // Each names a database after itself, relative to its own folder.
            QVERIFY(testsupport::writeFile(folders[which] + "/CepTarnCon.ini",
                                           ("[Database]\nDatabase=" + which + ".FDB\n").toUtf8()));
        }
        const QString name = QCoreApplication::applicationName();
        // Qt builds the standard configuration and data folders from the application name and
        // these XDG variables, so both have to be set before findSettings() is called.
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "config"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + "etc/xdg"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + "data"));
        const addressdb::SettingsPlace place = addressdb::findSettings(root + "exe");
        const addressdb::AppSettings settings = addressdb::loadSettings(place);
        // Name and variables are put back before the first comparison, because a failing QCOMPARE
        // returns at once and would leave the later tests with this setup.
        QCoreApplication::setApplicationName(name);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME"})
            qunsetenv(variable);

        // All three places are listed in order in every case, even when the first one already has
        // the file.
        QCOMPARE(place.searched,
                 (QStringList{root + "exe/CepTarnCon.ini", root + "config/CepTarnCon/CepTarnCon.ini",
                              root + "etc/xdg/CepTarnCon/CepTarnCon.ini"}));
        QCOMPARE(place.file,
                 winner == QLatin1String("none") ? QString() : folders[winner] + "/CepTarnCon.ini");
        // A settings file's relative database name is resolved against that file's own folder, so
        // "system" gives etc/xdg/CepTarnCon/system.FDB under the root. Without a file, the row's
        // path is taken from the root.
        const QString expected =
            winner == QLatin1String("none") ? root + database : folders[winner] + "/" + winner + ".FDB";
        QCOMPARE(settings.connection.database, expected);
        // Tells a database named by a settings file from the default location, which is filled in
        // even when no file exists.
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
            // The error must open with the setting and the full path of the file, so that the user
            // knows what to correct and where.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(message + file), e.what());
            QVERIFY(!QString::fromUtf8(e.what()).contains(QStringLiteral("s3cr3t")));
        }
    }

private:
    std::unique_ptr<TestDatabase> m_db;
};

// No window is needed here, but an application object is: the loader's signals are awaited in its
// event loop, and the standard folders depend on its name.
QTEST_GUILESS_MAIN(TestAddressDb)
#include "tst_addressdb.moc"
