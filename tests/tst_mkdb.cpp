// ceptarn-mkdb as a user runs it: the postal directory (zip or folder), the open dump and TSV read
// into the rows the lookup searches; bad input refused with the place and the fault, leaving no
// database behind; rows that cannot be taken counted in the summary.

#include "addressdb/database/Connection.h"
#include "addressdb/database/EngineSettings.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/database/Settings.h"
#include "addressdb/rows/DatabaseError.h"
#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/Progress.h"
#include "dbbuild/TextRules.h"
#include "support/MkdbRun.h"
#include "support/OpenQuery.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <sys/stat.h>
#include <zip.h>

namespace {

using Run = testsupport::MkdbRun;
using testsupport::mkdb;

const QByteArray kHeader = "CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\n";

// ceptarn-mkdb on `text` written to a TSV file in `dir`, building dir/CEPTARN.FDB.
Run mkdbTsv(const QTemporaryDir& dir, const QByteArray& text, const QStringList& options = {})
{
    const QString in = dir.filePath(QStringLiteral("in.tsv"));
    // The -1 is none of the exit codes the tests accept (0, 1 or 2), so a fixture that could not
    // be written fails the test instead of passing for a refusal by the program.
    if (!testsupport::writeFile(in, text)) return {-1, {}, QStringLiteral("cannot write ") + in};
    // The options go before the two positional arguments, input first and output second. A test
    // that needs the result must look for CEPTARN.FDB in the same folder.
    return mkdb(options + QStringList{in, dir.filePath(QStringLiteral("CEPTARN.FDB"))});
}

// Text as the sources hold it: Windows-1252 lines ended by CR LF for the directory.
QByteArray cp1252Lines(const QStringList& lines)
{
    // toLatin1() stands in for a Windows-1252 encoder: the two agree on the Portuguese letters and
    // differ only in 0x80 to 0x9F. Fixture text must therefore stay within Latin-1, since other
    // characters would be lost here before the program sees them. An empty list gives an empty
    // file.
    QByteArray out;
    for (const QString& line : lines)
        out += line.toLatin1() + "\r\n";
    return out;
}

// Every row of CEPTARN in table order, a row as "CEP|LOGRADOURO|BAIRRO|CIDADE|UF" ("NULL" for NULL).
QStringList tableRows(const QString& database)
{
    // No sorting is done here, so a comparison with a fixed list also checks the order in which
    // the builder wrote the rows. Where the order may differ, use sortedRows().
    testsupport::OpenQuery table(database);
    QStringList rows;
    for (int i = 0; i < table.query.recordCount(); ++i) {
        // fieldValue() is given a column and no row, so the row has to be made current first.
        table.query.setCurrentRow(i);
        QStringList fields;
        for (const char* column : {"CEP", "LOGRADOURO", "BAIRRO", "CIDADE", "UF"})
            fields << table.query.fieldValue(QLatin1String(column)).value_or(QStringLiteral("NULL"));
        // NULL and the empty string stay apart in this form: a NULL district and an empty city
        // read "|NULL||". The tests of \N against an empty field depend on that.
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// With "Rua " in front the street is 4 + 150 = 154 characters, which is the LOGRADOURO width the
// directory's summary must report. It has to be defined above the row lists that use it, because
// constants of one source file are initialised in the order they are written.
const QString kLongName = QString(150, QLatin1Char('x'));

// A small directory in the delimited layout: every kind of row, accents, padding, a quote, a
// street of 150 characters, a lower-case file name, and a few rows that cannot be taken whole.
std::map<QString, QByteArray> directoryFiles()
{
    // The rows are linked by number: street 100 names locality 1 and district 10, which supply its
    // city and district. Each defect has one line of its own: locality 4 given twice, locality 5
    // under an unknown parent 77, district 21 cut short, street 104 with a four-digit CEP, 105 in
    // an unknown locality 99, 106 in an unknown district 88 and with a seven-digit CEP. Adding or
    // moving lines changes the places and counts that directoryZipAndFolderGiveTheSameRows()
    // expects.
    return {
        {"Delimitado/LOG_LOCALIDADE.TXT",
         cp1252Lines({"1@SP@São Paulo@@1@M@@S PAULO@3550308",
                      "2@SP@Águas de São Pedro@13525000@0@M@@A S PEDRO@3500600",
                      "3@SP@Jaraguá@13999111@0@D@1@JARAGUA@       ", "4@AC@Rio Branco@@1@M@@R BRANCO@1200401",
                      "5@SP@Perdido@13999222@0@D@77@PERDIDO@", "4@AC@Duplicada@@1@M@@DUP@"})},
        {"Delimitado/LOG_BAIRRO.TXT",
         cp1252Lines({"10@SP@1@Bela Vista@B VISTA", "11@SP@1@Sé@SE", "20@AC@4@Centro@CENTRO", "21@AC"})},
        {"Delimitado/log_logradouro_sp.txt",
         cp1252Lines({"100@SP@1@10@@Paulista@- de 612 a 1510 - lado par@01310100@Avenida@S@Av Paulista",
                      "101@SP@1@11@@Praça da Sé@@01001000@Praça@N@Pç da Sé",
                      "102@SP@1@10@@Boca D\"Água@@01311000@Rua@S@R Boca D\"Água",
                      "103@SP@1@10@@" + kLongName + "@@01311100@Rua@S@", "104@SP@1@10@@Sem CEP@@0131@Rua@S@",
                      "105@SP@99@10@@Perdida@@01311200@Rua@S@", "106@SP@1@88@@Sem Bairro@@1311300@Rua@S@"})},
        {"Delimitado/LOG_LOGRADOURO_AC.TXT",
         cp1252Lines({"200@AC@4@20@@  Brasil   @   @69900001@Rua@S@R Brasil"})},
        {"Delimitado/LOG_GRANDE_USUARIO.TXT",
         cp1252Lines({"300@SP@1@10@@Banco Exemplo S.A.@Avenida Paulista, 1000@01310901@BANCO EX"})},
        {"Delimitado/LOG_UNID_OPER.TXT",
         cp1252Lines({"400@SP@1@11@@AC Sé@Praça da Sé, 108@01001970@S@AC SE"})},
        {"Delimitado/LOG_CPC.TXT",
         cp1252Lines({"500@AC@4@Comunidade Bom Jesus@Ramal do Bom Jesus, s/n@69900970"})},
        // The edition's fixed-width copy and read-me, which the builder leaves alone.
        {"Fixo/LOG_LOCALIDADE.TXT", "00000001SPSAO PAULO                     \r\n"},
        {"LEIAME.TXT", "Leia-me\r\n"},
    };
}

// Thirteen rows: three localities that have a CEP of their own, seven streets, then one large
// user, one postal unit and one community box. São Paulo and Rio Branco have no CEP, so they
// appear only as city names. Locality 3 lies under locality 1, so it is stored as district JARAGUÁ
// of SÃO PAULO. The list is compared in order, the AC street coming before those of SP.
const QStringList kDirectoryRows = {
    "13525000|NULL|NULL|ÁGUAS DE SÃO PEDRO|SP",
    "13999111|NULL|JARAGUÁ|SÃO PAULO|SP",
    "13999222|NULL|PERDIDO|NULL|SP",
    "69900001|RUA BRASIL|CENTRO|RIO BRANCO|AC",
    "01310100|AVENIDA PAULISTA - DE 612 A 1510 - LADO PAR|BELA VISTA|SÃO PAULO|SP",
    "01001000|PRAÇA DA SÉ|SÉ|SÃO PAULO|SP",
    "01311000|RUA BOCA D\"ÁGUA|BELA VISTA|SÃO PAULO|SP",
    "01311100|RUA " + kLongName.toUpper() + "|BELA VISTA|SÃO PAULO|SP",
    "01311200|RUA PERDIDA|BELA VISTA|NULL|SP",
    "01311300|RUA SEM BAIRRO|NULL|SÃO PAULO|SP",
    "01310901|AVENIDA PAULISTA, 1000 (BANCO EXEMPLO S.A.)|BELA VISTA|SÃO PAULO|SP",
    "01001970|PRAÇA DA SÉ, 108 (AC SÉ)|SÉ|SÃO PAULO|SP",
    "69900970|RAMAL DO BOM JESUS, S/N (COMUNIDADE BOM JESUS)|NULL|RIO BRANCO|AC",
};

// The open dump: UTF-8 CSV, quoted where a value holds a comma or a quote.
std::map<QString, QByteArray> dumpFiles()
{
    return {
        {"states.csv", "1,Acre,AC\n25,São Paulo,SP\n"},
        {"cities.csv", "7735,Rio Branco,1\n9668,São Paulo,25\n"},
        {"ac.cepaberto_parte_1.csv", "69900001,Beco Estado do Acre,,Base,7735,1\n"
                                     "69900002,\"Rua Um, Dois\",até 100/101,Centro,7735,1\n"
                                     "69900003,\"Travessa \"\"Aspas\"\"\",,Centro,7735,1\n"
                                     "6990,Rua Curta,,Centro,7735,1\n"
                                     "69900004,Rua Sem Cidade,,Centro,9999,1\n"
                                     "69935000,,,,7735,1\n"},
        {"SP.cepaberto_parte_1.csv",
         "01310100,Avenida Paulista,de 612 a 1510 - lado par,Bela Vista,9668,25\r\n"
         "01311100,Rua " +
             kLongName.toUtf8() + ",,Bela Vista,9668,25\r\n"},
    };
}

// Seven rows from eight lines, as the CEP 6990 is skipped. The row with the unknown city keeps its
// UF and gets a NULL city. The AC rows come first although "SP" sorts before "ac" by character
// code, so the files must not be taken in plain code order.
const QStringList kDumpRows = {
    "69900001|BECO ESTADO DO ACRE|BASE|RIO BRANCO|AC",
    "69900002|RUA UM, DOIS - ATÉ 100/101|CENTRO|RIO BRANCO|AC",
    "69900003|TRAVESSA \"ASPAS\"|CENTRO|RIO BRANCO|AC",
    "69900004|RUA SEM CIDADE|CENTRO|NULL|AC",
    "69935000|NULL|NULL|RIO BRANCO|AC",
    "01310100|AVENIDA PAULISTA - DE 612 A 1510 - LADO PAR|BELA VISTA|SÃO PAULO|SP",
    "01311100|RUA " + kLongName.toUpper() + "|BELA VISTA|SÃO PAULO|SP",
};

// QVERIFY in a helper returns from the helper alone. The test is marked failed, but the calling
// slot runs on, so later failures in the same test may only follow from this one.
void writeFolder(const QString& root, const std::map<QString, QByteArray>& files)
{
    for (const auto& [name, bytes] : files) {
        const QString path = root + QLatin1Char('/') + name;
        // Names such as "Delimitado/LOG_BAIRRO.TXT" hold a subfolder, which must exist before the
        // file can be written.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(testsupport::writeFile(path, bytes));
    }
}

// The same files in a zip, under `prefix`, compressed as a zip from the postal service is.
void writeZip(const QString& path, const std::map<QString, QByteArray>& files, const QString& prefix = {})
{
    int error = 0;
    // ZIP_TRUNCATE drops what an archive already at this path holds, so the zip contains only the
    // entries added below.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(zip);
    for (const auto& [name, bytes] : files) {
        // The last argument, 0, leaves the buffer with its owner: libzip neither copies nor frees
        // it. The bytes are read only in zip_close(), so `files` must stay alive and unchanged
        // until then.
        zip_source_t* source =
            zip_source_buffer(zip, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        QVERIFY(source);
        // Once added, the source belongs to the archive and must not be freed here. The flag marks
        // the entry's name as UTF-8, matching toUtf8().
        QVERIFY(zip_file_add(zip, (prefix + name).toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // Compressing and writing happen in this call, so an error in reading a source or writing the
    // file shows up only here.
    QCOMPARE(zip_close(zip), 0);
}

// The postal directory of one month and the next two, with the updates between them, in the shapes
// of a real published update (ADDRESS-SOURCES: each update file holds the full layout's fields, the
// operation and, but for the districts, the CEP before). Each edition is written whole, by hand, as
// the postal service would sell it: what the updates must bring a database to.
using Tables = std::map<QString, QStringList>;

// The starting point of the update tests, eleven address rows in all. Some entries are there for
// what the next updates do to them: the city is spelt "Sao Paulo" so that its renaming shows in
// the stored rows, district 14 has no street so that it can be removed alone, and streets 100 and
// 101 are in neither update, so their rows can change only through their city and district.
Tables edition2411()
{
    return {
        {"LOG_LOCALIDADE.TXT",
         {"1@SP@Sao Paulo@@1@M@@S PAULO@3550308", "2@SP@Águas de São Pedro@13525000@0@M@@A S PEDRO@3500600",
          "3@AM@Manaus@@1@M@@MANAUS@1302603", "4@SP@Jaraguá@13999111@0@D@1@JARAGUA@       "}},
        {"LOG_BAIRRO.TXT",
         {"10@SP@1@Bela Vista@B VISTA", "11@SP@1@Sé@SE", "12@SP@1@Consolação@CONSOLACAO",
          "14@SP@1@Vazio@VAZIO", "30@AM@3@Flores@FLORES"}},
        {"LOG_LOGRADOURO_SP.TXT",
         {"100@SP@1@10@@Paulista@- de 612 a 1510 - lado par@01310100@Avenida@S@Av Paulista",
          "101@SP@1@11@@Praça da Sé@@01001000@Praça@N@Pç da Sé",
          "102@SP@1@12@@Augusta@@01305000@Rua@S@R Augusta",
          "103@SP@1@10@@Itapeva@@01332000@Rua@S@R Itapeva"}},
        {"LOG_LOGRADOURO_AM.TXT",
         {"845193@AM@3@30@@Amélia Rates@@69058290@Rua@S@R Amélia Rates",
          "845194@AM@3@30@@Rio Negro@@69058300@Avenida@S@Av Rio Negro"}},
        {"LOG_GRANDE_USUARIO.TXT",
         {"300@SP@1@10@@Banco Exemplo S.A.@Avenida Paulista, 1000@01310901@BANCO EX"}},
        {"LOG_UNID_OPER.TXT", {"400@SP@1@11@@AC Sé@Praça da Sé, 108@01001970@S@AC SE"}},
        {"LOG_CPC.TXT", {"500@AM@3@Comunidade Bom Jesus@Ramal do Bom Jesus, s/n@69099970"}},
    };
}

// A street moved to another CEP, one removed, one added in a district the update adds, one changed
// twice (the last line decides), one in a town the update adds; a district renamed under its
// streets and its large user, one added, one removed; a town renamed under all its rows, a
// single-CEP town's CEP changed; large users and postal units added, changed, removed.
Tables delta2412()
{
    // A line ends with the operation and the previous CEP, which is empty for INS; district lines
    // end with the operation. Street 900 names locality 5 and district 31, which arrive in other
    // files of the same update, so its names can be found only with those files taken into
    // account. Street 102 comes twice, and the later line, padded with blanks, must give "AUGUSTA
    // - ATÉ 1100 - LADO PAR". Renaming district 10 must reach street 100, which has no line here.
    return {
        {"DELTA_LOG_LOGRADOURO.TXT",
         {"845193@AM@3@30@@Amélia Rates@@69058295@Rua@S@R Amélia Rates@UPD@69058290",
          "103@SP@1@10@@Itapeva@@01332000@Rua@S@R Itapeva@DEL@01332000",
          "104@SP@1@13@@Frei Caneca@@01307000@Rua@S@R Frei Caneca@INS@",
          "102@SP@1@12@@Augusta@- até 1000@01305000@Rua@S@R Augusta@UPD@01305000",
          "102@SP@1@12@@  Augusta @- até 1100 - lado par @01305000@Rua@S@R Augusta@UPD@01305000",
          "900@AM@5@31@@Nova@@69099100@Rua@S@R Nova@INS@"}},
        {"DELTA_LOG_BAIRRO.TXT",
         {"10@SP@1@Bela Vista Nova@B V NOVA@UPD", "13@SP@1@Cerqueira César@C CESAR@INS",
          "31@AM@5@Centro@CENTRO@INS", "14@SP@1@Vazio@VAZIO@DEL"}},
        {"DELTA_LOG_LOCALIDADE.TXT",
         {"5@AM@Iranduba@@1@M@@IRANDUBA@1301852@INS@",
          "2@SP@Águas de São Pedro@13525001@0@M@@A S PEDRO@3500600@UPD@13525000",
          "1@SP@São Paulo@@1@M@@S PAULO@3550308@UPD@"}},
        {"DELTA_LOG_GRANDE_USUARIO.TXT",
         {"301@SP@1@12@@Edifício Augusta@Rua Augusta, 500@01305901@ED AUGUSTA@INS@",
          "300@SP@1@10@@Banco Exemplo S.A.@Avenida Paulista, 1000@01310902@BANCO EX@UPD@01310901"}},
        {"DELTA_LOG_UNID_OPER.TXT",
         {"401@AM@3@30@@AC Flores@Avenida Rio Negro, 10@69058970@S@AC FLORES@INS@",
          "400@SP@1@11@@AC Sé@Praça da Sé, 108@01001970@S@AC SE@DEL@01001970"}},
    };
}

Tables edition2412()
{
    // Thirteen address rows: the eleven before, less street 103 and postal unit 400, plus streets
    // 104 and 900, large user 301 and postal unit 401. It is spelt out, not computed from
    // edition2411() and delta2412(), so a mistake in how an update is understood cannot appear on
    // both sides of the comparison.
    return {
        {"LOG_LOCALIDADE.TXT",
         {"1@SP@São Paulo@@1@M@@S PAULO@3550308", "2@SP@Águas de São Pedro@13525001@0@M@@A S PEDRO@3500600",
          "3@AM@Manaus@@1@M@@MANAUS@1302603", "4@SP@Jaraguá@13999111@0@D@1@JARAGUA@",
          "5@AM@Iranduba@@1@M@@IRANDUBA@1301852"}},
        {"LOG_BAIRRO.TXT",
         {"10@SP@1@Bela Vista Nova@B V NOVA", "11@SP@1@Sé@SE", "12@SP@1@Consolação@CONSOLACAO",
          "13@SP@1@Cerqueira César@C CESAR", "30@AM@3@Flores@FLORES", "31@AM@5@Centro@CENTRO"}},
        {"LOG_LOGRADOURO_SP.TXT",
         {"100@SP@1@10@@Paulista@- de 612 a 1510 - lado par@01310100@Avenida@S@Av Paulista",
          "101@SP@1@11@@Praça da Sé@@01001000@Praça@N@Pç da Sé",
          "102@SP@1@12@@Augusta@- até 1100 - lado par@01305000@Rua@S@R Augusta",
          "104@SP@1@13@@Frei Caneca@@01307000@Rua@S@R Frei Caneca"}},
        {"LOG_LOGRADOURO_AM.TXT",
         {"845193@AM@3@30@@Amélia Rates@@69058295@Rua@S@R Amélia Rates",
          "845194@AM@3@30@@Rio Negro@@69058300@Avenida@S@Av Rio Negro",
          "900@AM@5@31@@Nova@@69099100@Rua@S@R Nova"}},
        {"LOG_GRANDE_USUARIO.TXT",
         {"300@SP@1@10@@Banco Exemplo S.A.@Avenida Paulista, 1000@01310902@BANCO EX",
          "301@SP@1@12@@Edifício Augusta@Rua Augusta, 500@01305901@ED AUGUSTA"}},
        {"LOG_UNID_OPER.TXT", {"401@AM@3@30@@AC Flores@Avenida Rio Negro, 10@69058970@S@AC FLORES"}},
        {"LOG_CPC.TXT", {"500@AM@3@Comunidade Bom Jesus@Ramal do Bom Jesus, s/n@69099970"}},
    };
}

// The month after: a district renamed again, a town-district's CEP changed, a street moved to
// another district, rows the last update added taken away again.
Tables delta2501()
{
    // Street 845194 has two lines: the first leaves it where it was, the second moves it to
    // locality 5 and district 31, and the second must win. Both lines count as changes in the
    // summary. Street 104 and its district 13 go in the same update. The postal unit table is
    // present but empty, which must be accepted as no change.
    return {
        {"DELTA_LOG_LOGRADOURO.TXT",
         {"104@SP@1@13@@Frei Caneca@@01307000@Rua@S@R Frei Caneca@DEL@01307000",
          "845194@AM@3@30@@Rio Negro@@69058300@Avenida@S@Av Rio Negro@UPD@69058300",
          "845194@AM@5@31@@Rio Negro@@69058300@Avenida@S@Av Rio Negro@UPD@69058300"}},
        {"DELTA_LOG_BAIRRO.TXT", {"11@SP@1@Sé Catedral@SE@UPD", "13@SP@1@Cerqueira César@C CESAR@DEL"}},
        {"DELTA_LOG_LOCALIDADE.TXT", {"4@SP@Jaraguá@13999112@0@D@1@JARAGUA@@UPD@13999111"}},
        {"DELTA_LOG_GRANDE_USUARIO.TXT",
         {"301@SP@1@12@@Edifício Augusta@Rua Augusta, 500@01305901@ED AUGUSTA@DEL@01305901"}},
        {"DELTA_LOG_UNID_OPER.TXT", {}},
    };
}

// The expected state is edition2412() with a few entries replaced. The indexes and removeLast()
// rely on the order of the lines there, so a line added to or moved in that function must be
// followed here.
Tables edition2501()
{
    Tables t = edition2412();
    // Index 3 is locality 4, whose CEP goes from 13999111 to 13999112.
    t["LOG_LOCALIDADE.TXT"][3] = "4@SP@Jaraguá@13999112@0@D@1@JARAGUA@";
    // District 11 gets its new name and district 13 is gone; the other lines repeat the previous
    // edition.
    t["LOG_BAIRRO.TXT"] = {"10@SP@1@Bela Vista Nova@B V NOVA", "11@SP@1@Sé Catedral@SE",
                           "12@SP@1@Consolação@CONSOLACAO", "30@AM@3@Flores@FLORES", "31@AM@5@Centro@CENTRO"};
    // The last SP street is 104, which delta2501() deletes.
    t["LOG_LOGRADOURO_SP.TXT"].removeLast();
    // Index 1 is street 845194, now in the town and district its second update line gives.
    t["LOG_LOGRADOURO_AM.TXT"][1] = "845194@AM@5@31@@Rio Negro@@69058300@Avenida@S@Av Rio Negro";
    // The last large user is 301, added one update earlier and now taken away again.
    t["LOG_GRANDE_USUARIO.TXT"].removeLast();
    return t;
}

// `tables` as the postal service zips them: Windows-1252 lines ended by CR LF under `folder`.
QString zipOf(const QTemporaryDir& dir, const QString& name, const Tables& tables, const QString& folder)
{
    std::map<QString, QByteArray> files;
    // `folder` is put directly before the file name, so it must end in "/" or be empty; empty
    // places the tables at the root of the zip.
    for (const auto& [file, lines] : tables)
        files[folder + file] = cp1252Lines(lines);
    // The zip's name is part of the test data. The month of an edition or an update is told by the
    // digits in it: updatesThatCannotApplyAreRefused() packs the same tables under different names
    // and expects a different month each time.
    const QString path = dir.filePath(name);
    writeZip(path, files);
    return path;
}

// An updated database may hold its rows in another order than one built whole, so the two are
// compared sorted. Repeated rows are kept, so a row stored twice still shows as a difference.
QStringList sortedRows(const QString& database)
{
    QStringList rows = tableRows(database);
    rows.sort();
    return rows;
}

// A file swapped for another by a rename gets a new inode even when its bytes are equal, so
// comparing this number tells a file left alone from one replaced. A missing file gives 0.
ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A file that cannot be opened reads as empty, so comparing it with a real database's bytes fails.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test calls a slot once for each row its "_data" partner adds, or once if it has none. The
// class has no fields, and the slots that need files make their own temporary folder, so the slots
// can run alone or in any order. Most run the ceptarn-mkdb program through mkdb() or mkdbTsv() and
// check its exit code, its messages and the database it leaves. A few call dbbuild directly, where
// the program would give no way to reach the case.
class TestMkdb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The text goes in as UTF-8 and comes back the same way, so one table covers blanks, accents
    // and letters that change length or alphabet in upper case.
    void textRules_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("upperCase");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed, blanks collapsed") << "  Rua \t da   Mooca \r\n" << true << "RUA DA MOOCA";
        QTest::newRow("Portuguese letters")
            << "praça são joão, açaí é ótimo" << true << "PRAÇA SÃO JOÃO, AÇAÍ É ÓTIMO";
        // U+00A0 is not an ASCII blank and takes two bytes in UTF-8, so a rule that looks only at
        // single bytes would leave both in place. Here the two must become one plain blank.
        QTest::newRow("no-break space is a blank") << "Rua\u00A0\u00A0Sé" << true << "RUA SÉ";
        // With upper-casing off, blanks are still trimmed and collapsed; only the letters are left
        // alone.
        QTest::newRow("case kept") << " Rua  São João " << false << "Rua São João";
        QTest::newRow("only blanks") << " \t " << true << "";
        // Full Unicode upper-casing would turn ß into SS, a character longer, and µ into a Greek
        // capital that Windows-1252 does not have. The rule leaves both as they are.
        QTest::newRow("ß and µ stay") << "straße µ" << true << "STRAßE µ";
    }
    void textRules()
    {
        QFETCH(QString, input);
        QFETCH(bool, upperCase);
        QFETCH(QString, stored);
        QCOMPARE(QString::fromStdString(dbbuild::normalizeText(input.toStdString(), upperCase)), stored);
    }

    void cepForms_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("digits");
        // As plain ints the forms fit a test column and are printed by QCOMPARE without
        // registering the enum with Qt.
        const int digits = int(dbbuild::CepForm::Digits),
                  restored = int(dbbuild::CepForm::LeadingZeroRestored),
                  invalid = int(dbbuild::CepForm::Invalid);
        QTest::newRow("eight digits") << "01310100" << digits << "01310100";
        QTest::newRow("with hyphen") << "01310-100" << digits << "01310100";
        QTest::newRow("with dot and blanks") << " 01.310-100 " << digits << "01310100";
        // One missing digit is taken for a lost leading zero: 1310100 becomes 01310100. The form
        // is a separate one so that the caller can count such rows.
        QTest::newRow("seven digits") << "1310100" << restored << "01310100";
        // Only one zero is ever put back, so six digits are refused, not padded to 00131010.
        QTest::newRow("six digits") << "131010" << invalid << "";
        QTest::newRow("nine digits") << "013101000" << invalid << "";
        // The fifth character is the letter O, not a zero. Letters make the CEP invalid; they are
        // not skipped as hyphens, dots and blanks are.
        QTest::newRow("letters") << "0131O100" << invalid << "";
        QTest::newRow("empty") << "" << invalid << "";
    }
    void cepForms()
    {
        QFETCH(QString, input);
        QFETCH(int, form);
        QFETCH(QString, digits);
        // `out` starts empty and must still be empty after an invalid CEP, so no partial digits
        // are left for a caller to store.
        std::string out;
        QCOMPARE(int(dbbuild::cepDigits(input.toStdString(), out)), form);
        QCOMPARE(QString::fromStdString(out), digits);
    }

    void directoryZipAndFolderGiveTheSameRows()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("eDNE_Basico_2411"));
        writeFolder(folder, directoryFiles());
        const QString zip = dir.filePath(QStringLiteral("eDNE_Basico_2411.zip"));
        // The prefix is the name of the folder written above, so both inputs describe the same
        // tree. It also appears in the places the summary gives:
        // "eDNE_Basico_2411/Delimitado/log_logradouro_sp.txt:7" is the seventh line of that file,
        // street 106, whose CEP 1311300 had its zero put back.
        writeZip(zip, directoryFiles(), QStringLiteral("eDNE_Basico_2411/"));

        const QString fromFolder = dir.filePath(QStringLiteral("folder.FDB"));
        // The form is named here and left out for the zip below, so one test covers both ways of
        // choosing the reader.
        Run r = mkdb({QStringLiteral("--from"), QStringLiteral("directory"), folder, fromFolder});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(tableRows(fromFolder), kDirectoryRows);

        // Told from its contents, read without unpacking.
        const QString fromZip = dir.filePath(QStringLiteral("zip.FDB"));
        r = mkdb({zip, fromZip});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(tableRows(fromZip), kDirectoryRows);

        // The summary: rows by kind, and each row kept incomplete or skipped, by reason and place.
        for (const char* line :
             {"wrote 13 addresses", "streets", "7", "single-CEP localities", "large users", "postal units",
              "community boxes", "Column widths (characters): CEP 8, LOGRADOURO 154,",
              "1  CEP of seven digits, its leading zero put back "
              "(eDNE_Basico_2411/Delimitado/log_logradouro_sp.txt:7)",
              "1  its locality is not in LOG_LOCALIDADE: city left empty "
              "(eDNE_Basico_2411/Delimitado/log_logradouro_sp.txt:6)",
              "1  its district is not in LOG_BAIRRO: district left empty",
              "1  its parent locality is not in LOG_LOCALIDADE: city left empty "
              "(eDNE_Basico_2411/Delimitado/LOG_LOCALIDADE.TXT:5)",
              "Skipped:", "1  CEP is not eight digits (eDNE_Basico_2411/Delimitado/log_logradouro_sp.txt:5)",
              "1  a locality number given twice (the first is used) "
              "(eDNE_Basico_2411/Delimitado/LOG_LOCALIDADE.TXT:6)",
              "1  a line with too few \"@\"-separated fields (eDNE_Basico_2411/Delimitado/LOG_BAIRRO.TXT:4)",
              "note: no street file (LOG_LOGRADOURO_XX.TXT) for AL, AP,"})
            QVERIFY2(r.out.contains(QString::fromUtf8(line)),
                     qPrintable(QString::fromUtf8(line) + "\n" + r.out));
    }

    void openDump()
    {
        QTemporaryDir dir;
        writeFolder(dir.filePath(QStringLiteral("dump")), dumpFiles());
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        // No --from is given, so the program must recognise the dump by the files in the folder.
        const Run r = mkdb({dir.filePath(QStringLiteral("dump")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(tableRows(out), kDumpRows);
        QVERIFY2(r.out.contains(QStringLiteral("1  CEP is not eight digits (ac.cepaberto_parte_1.csv:4)")),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral(
                     "1  its city id is not in cities.csv: city left empty (ac.cepaberto_parte_1.csv:5)")),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains(
                     QStringLiteral("1  no street name: street left empty (ac.cepaberto_parte_1.csv:6)")),
                 qPrintable(r.out));
    }

    // The progress line of a long build: the rate is over the phase, through the dump's many short
    // files, and starts again for writing.
    void progressShowsRowsPerSecond()
    {
        using namespace std::chrono_literals;
        // A made-up clock: each reading moves it on by 100 ms, so the rate depends on how often
        // the progress reads it and not on the speed of the machine.
        dbbuild::Progress::Clock::time_point now{};
        // The output goes to an unnamed temporary file, which the system removes when it is
        // closed.
        std::FILE* out = std::tmpfile();
        QVERIFY(out);
        {
            // Every 4,096 rows take 100 ms: 40,960 rows/s.
            dbbuild::Progress progress(true, out, [&now] { return now += 100ms; });
            // The count runs on through the 20 files to 40,000. Each file has only 2,000 rows,
            // fewer than the 4,096 between two clock readings, so a rate started again with each
            // file would never have a full step to measure.
            std::size_t rows = 0;
            for (int file = 0; file < 20; ++file)
                for (int row = 0; row < 2000; ++row)
                    progress.row(("sp.part_" + std::to_string(file) + ".csv"), ++rows);
            // The writing phase counts from 1 again and has a known total. Time carried over from
            // reading would lower the rate, so finding 40,960 rows/s here too shows that the phase
            // was timed afresh.
            for (std::size_t written = 1; written <= 20000; ++written)
                progress.row("writing", written, 20000);
        }
        std::rewind(out);
        QByteArray shown(1 << 16, '\0');
        // The buffer is cut to the bytes actually read, so the searches below see only the text
        // written and not the zero bytes after it.
        shown.resize(static_cast<qsizetype>(std::fread(shown.data(), 1, shown.size(), out)));
        std::fclose(out);
        QVERIFY2(shown.contains(".csv: 2") && shown.contains("40,960 rows/s"), shown.constData());
        QVERIFY2(QString::fromUtf8(shown).contains(
                     QRegularExpression(QStringLiteral("writing: [0-9,]+ of 20,000 rows, 40,960 rows/s"))),
                 shown.constData());
    }

    void tsvRowsAreStoredAsTheLookupSearches_data()
    {
        // The expected rows tell three cases apart: \N is stored as NULL, an empty field as an
        // empty string, and the UF "sp" as "SP".
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("upper case") << QStringList{} << "Rua " + kLongName
                                    << QStringList{"01310100|RUA " + kLongName.toUpper() + "|NULL||SP",
                                                   "01001000|PRAÇA DA SÉ|SÉ|SÃO PAULO|SP"};
        // --keep-case leaves the letters of the names alone, but blanks are still collapsed and
        // the UF is still put in upper case.
        QTest::newRow("--keep-case") << QStringList{"--keep-case"} << "Rua " + kLongName
                                     << QStringList{"01310100|Rua " + kLongName + "|NULL||SP",
                                                    "01001000|Praça da Sé|Sé|São Paulo|SP"};
        // 300 characters, 366 bytes of UTF-8 and 300 of Windows-1252: none of it may be cut.
        const QString longer = QStringLiteral("Rua") + QStringLiteral(" São João").repeated(33);
        QTest::newRow("a street past 255 bytes") << QStringList{} << longer
                                                 << QStringList{"01310100|" + longer.toUpper() + "|NULL||SP",
                                                                "01001000|PRAÇA DA SÉ|SÉ|SÃO PAULO|SP"};
    }
    void tsvRowsAreStoredAsTheLookupSearches()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, street);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        const Run r = mkdbTsv(dir,
                              kHeader + "01310-100\t" + street.toUtf8() + "\t\\N\t\tsp\r\n\n" +
                                  "01001000\t  Praça  da Sé \tSé\tSão Paulo\tSP\n" +
                                  "0100\tRua Curta\tSé\tSão Paulo\tSP\n",
                              options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(tableRows(dir.filePath(QStringLiteral("CEPTARN.FDB"))), rows);
        QVERIFY2(r.out.contains(QStringLiteral("1  CEP is not eight digits (line 5)")), qPrintable(r.out));
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        const QByteArray good = "01310100\tAVENIDA PAULISTA\tBELA VISTA\tS\xC3\x83O PAULO\tSP\n";
        QTest::newRow("wrong header")
            << QByteArray("CEP\tRUA\tBAIRRO\tCIDADE\tUF\n") + good << QStringList{} << "line 1: the header";
        QTest::newRow("empty file") << QByteArray() << QStringList{} << "the input is empty";
        // One character repeated 40,000 times is far past the 32,765 the message gives as the
        // limit. The build must stop here, as the street can neither be cut nor skipped.
        QTest::newRow("past what a column holds")
            << kHeader + good + "01310200\t" + QByteArray(40000, 'A') + "\tB\tC\tSP\n"
            << QStringList{}
            << "line 3: LOGRADOURO is 40000 characters long, more than a Firebird column holds (32765)";
        QTest::newRow("unknown charset")
            << kHeader + good << QStringList{"--charset", "LATIN1"} << "unknown character set";
        QTest::newRow("unknown form")
            << kHeader + good << QStringList{"--from", "xml"} << "unknown input form \"xml\"";
        // The input itself is good; what is wrong is the form named for it, so the program must
        // look at the file and not take the option's word.
        QTest::newRow("a TSV file read as the directory")
            << kHeader + good << QStringList{"--from", "directory"} << "is neither a folder nor a zip file";
    }
    void badInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.tsv"));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QVERIFY(testsupport::writeFile(in, input));
        const Run r = mkdb(options + QStringList{in, out});
        // Wrong options and wrong input share this table, so both failure codes are accepted and
        // the message tells which fault was found. Any other code, such as that of a crash, fails
        // the test.
        QVERIFY2(r.exitCode == 1 || r.exitCode == 2, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The database is built under a hidden name before it is put in place, so the listing has
        // to include hidden files to notice a leftover.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("in.tsv")});
    }

    // A row the writer refuses after a block of rows went in: the transaction is rolled back, the
    // half-built database dropped and its temporary file removed, on the first build and on a
    // rebuild over a database that stays as it was.
    void aWriteThatFailsMidwayLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new") << false;
        QTest::newRow("over an existing one") << true;
    }
    void aWriteThatFailsMidwayLeavesNothingBehind()
    {
        QFETCH(bool, replacing);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        dbbuild::BuildOptions options;
        // Set in both cases: without it the second case would be refused for the existing file
        // before any row was written.
        options.replaceExisting = true;
        if (replacing) testsupport::buildDatabaseAt(out, testsupport::sampleRows(), options);
        const QStringList before = replacing ? tableRows(out) : QStringList{};
        std::vector<testsupport::Row> rows;
        // The CEPs run from 01310100 to 01310139, and 40 rows are enough to go past the writer's
        // first block before the faulty one comes.
        for (int i = 0; i < 40; ++i)
            rows.push_back({"0" + std::to_string(1310100 + i), "RUA " + std::to_string(i), "BELA VISTA",
                            "SAO PAULO", "SP"});
        // Index 34 is "row 35" in the message, which counts from 1. The row is given straight to
        // the writer because ceptarn-mkdb would first change such a letter to "?" and the write
        // would not fail.
        rows[34][dbbuild::kStreet] = "RUA ŁÓDŹ"; // written by hand: Windows-1252 has no Ł
        try {
            testsupport::buildDatabaseAt(out, rows, options);
            QFAIL("the build went through");
        } catch (const dbbuild::InputError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("row 35: LOGRADOURO")), e.what());
        }
        // Hidden files are listed too, so a half-built database left under a temporary name would
        // be seen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 replacing ? QStringList{QStringLiteral("CEPTARN.FDB")} : QStringList{});
        // The old database must still open and hold the same rows in the same order, not merely
        // exist.
        if (replacing) QCOMPARE(tableRows(out), before);
    }

    // A TSV row that cannot be taken whole is counted, as in the other sources, and the rest are built;
    // a line of blanks and tabs is no row at all.
    void tsvRowsThatCannotBeTakenWholeAreCounted_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("summary");
        QTest::newRow("too few fields") << QByteArray("01310200\tRUA X\tCENTRO\tSP\n") << QStringList{}
                                        << "Skipped:\n          1  a line with fewer than 5 tab-separated "
                                           "fields (line 3)";
        QTest::newRow("too many fields") << QByteArray("1\t2\t3\t4\t5\t6\n") << QStringList{}
                                         << "Skipped:\n          1  a line with more than 5 tab-separated "
                                            "fields (line 3)";
        // The byte C3 followed by the letter O is not valid UTF-8; in Windows-1252 it is Ã. So the
        // row is kept as SÃO JOÃO and counted as read in the other character set.
        QTest::newRow("not UTF-8: read as Windows-1252")
            << QByteArray("01310200\tS\xC3O JO\xC3O\tB\tC\tSP\n") << QStringList{"01310200|SÃO JOÃO|B|C|SP"}
            << "Kept with what could be known:\n          1  text that is not valid UTF-8, read as "
               "Windows-1252 "
               "(line 3)";
        // Windows-1252 has Ó but neither Ł nor Ź, so ŁÓDŹ becomes ?ÓD?. Two characters are
        // replaced and the summary still says 1, so the count is not one of characters.
        QTest::newRow("no Windows-1252 form: stored as ?")
            << QByteArray("01310200\tRUA ŁÓDŹ\tB\tC\tSP\n") << QStringList{"01310200|RUA ?ÓD?|B|C|SP"}
            << "Kept with what could be known:\n          1  a character Windows-1252 cannot hold, stored as "
               "\"?\" (--charset UTF8 keeps it) (line 3)";
        QTest::newRow("blanks and tabs: not counted") << QByteArray(" \t \t\n") << QStringList{} << "";
    }
    void tsvRowsThatCannotBeTakenWholeAreCounted()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, rows);
        QFETCH(QString, summary);
        QTemporaryDir dir;
        const Run r = mkdbTsv(dir, kHeader + "01310100\tAVENIDA PAULISTA\tBELA VISTA\tSÃO PAULO\tSP\n" +
                                       lines + "01001000\tPRAÇA DA SÉ\tSÉ\tSÃO PAULO\tSP\n");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(tableRows(dir.filePath(QStringLiteral("CEPTARN.FDB"))),
                 QStringList{"01310100|AVENIDA PAULISTA|BELA VISTA|SÃO PAULO|SP"} + rows +
                     QStringList{"01001000|PRAÇA DA SÉ|SÉ|SÃO PAULO|SP"});
        // An empty `summary` means nothing may be reported, so the check is turned round: the word
        // "Skipped" must not appear. A plain contains("") would be true whatever was printed.
        QVERIFY2(summary.isEmpty() ? !r.out.contains(QStringLiteral("Skipped")) : r.out.contains(summary),
                 qPrintable(r.out));
    }

    void badSources_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory without districts")
            << "directory" << QStringList{"Delimitado/LOG_BAIRRO.TXT"} << QString()
            << "the directory lacks these tables:\n  LOG_BAIRRO.TXT, for the districts of the streets";
        // Both street files are taken out: the fixture has one for SP and one for AC, and a single
        // one left would be enough for a build.
        QTest::newRow("directory without streets")
            << "directory"
            << QStringList{"Delimitado/log_logradouro_sp.txt", "Delimitado/LOG_LOGRADOURO_AC.TXT"}
            << QString() << "LOG_LOGRADOURO_XX.TXT (one per UF), for the streets";
        // The locality table is replaced by its DELTA form. The program must say it was given an
        // update, which helps the user more than a list of missing tables.
        QTest::newRow("a monthly update")
            << "directory" << QStringList{"Delimitado/LOG_LOCALIDADE.TXT"} << "DELTA_LOG_LOCALIDADE.TXT"
            << "This is a monthly update (DELTA files)";
        QTest::newRow("dump without cities")
            << "dump" << QStringList{"cities.csv"} << QString()
            << "the dump lacks these files:\n  cities.csv, for the city names";
        // Nothing in this folder tells the form, so the program must ask for --from and not guess.
        QTest::newRow("a folder of something else") << "other" << QStringList{} << QString() << "give --from";
    }
    void badSources()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, removed);
        QFETCH(QString, added);
        QFETCH(QString, message);
        auto files = form == "directory" ? directoryFiles()
                     : form == "dump"    ? dumpFiles()
                                         : std::map<QString, QByteArray>{{"notes.txt", "x"}};
        // erase() must find exactly one entry. A name misspelt in the data table would otherwise
        // leave the fixture whole, and the case would test nothing.
        for (const QString& name : removed)
            QVERIFY(files.erase(name) == 1);
        if (!added.isEmpty()) files[added] = "1@INS\r\n";
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("input"));
        writeFolder(input, files);
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        const Run r = mkdb({input, out});
        QVERIFY2(r.exitCode == 1 || r.exitCode == 2, qPrintable(r.out));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(out));
        // The listing takes files and not folders, so the input folder does not appear and the
        // expected list is empty.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // A database built from the directory takes the updates month after month, and holds each time
    // exactly the rows of the next edition built whole; it stays read-only with its reader's grant,
    // and says which edition it holds.
    void monthlyUpdatesGiveTheNextEditionsRows()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        // The grant is given only at the first build. The updates are run without it and must
        // carry it over by themselves.
        const QStringList reader{QStringLiteral("--grant-select"), QStringLiteral("CEPLEITOR")};
        Run r = mkdb(reader + QStringList{zipOf(dir, "eDNE_Basico_2411.zip", edition2411(),
                                                "eDNE_Basico_2411/Delimitado/"),
                                          db});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("The database holds the postal directory, edition 11/2024.")),
                 qPrintable(r.out));

        struct Month {
            const char* name;
            // `delta` is applied to the database under test, and `whole` is built into a second
            // database to compare it with; `holds` is the text both the update and --info must
            // print.
            Tables delta;
            Tables whole;
            const char* holds;
        };
        const Month months[] = {
            {"2412", delta2412(), edition2412(),
             "the postal directory, edition 11/2024, with the update of 12/2024"},
            {"2501", delta2501(), edition2501(),
             "the postal directory, edition 11/2024, with the update of 01/2025"},
        };
        // The months must run in this order, each update going on top of the result of the one
        // before. The second therefore also checks that the first left behind what a later update
        // needs.
        for (const Month& month : months) {
            const QString name = QString::fromLatin1(month.name);
            const QString delta = zipOf(dir, "eDNE_Delta_Basico_" + name + ".zip", month.delta, QString());
            r = mkdb({QStringLiteral("--update"), delta, db});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
            const QString whole = dir.filePath("whole-" + name + ".FDB");
            const Run built =
                mkdb({zipOf(dir, "eDNE_Basico_" + name + ".zip", month.whole, "Delimitado/"), whole});
            QVERIFY2(built.exitCode == 0, qPrintable(built.err));
            // The two databases came about in different ways, so their rows are compared without
            // regard to order.
            QCOMPARE(sortedRows(db), sortedRows(whole));
            QVERIFY2(
                r.out.contains(QString::fromLatin1("The database holds %1.").arg(QLatin1String(month.holds))),
                qPrintable(r.out));
            // A read-only database is not written in place, so the mode has to be set again on
            // what the update produces; the same goes for the grant, which --info must still list.
            QCOMPARE(addressdb::databaseFileMode(db), addressdb::FileMode::ReadOnly);
            const Run info = mkdb({QStringLiteral("--info"), db});
            QVERIFY2(info.out.contains(QLatin1String(month.holds)) &&
                         info.out.contains(QStringLiteral("CEPLEITOR")),
                     qPrintable(info.out + info.err));
        }
        // `r` still holds the last update's run. Its street table has three lines: one DEL for
        // street 104 and two UPD for street 845194. The count is by line, so two changes are
        // reported for one street.
        QVERIFY2(r.out.contains(QStringLiteral("LOG_LOGRADOURO      0 added, 2 changed, 1 removed")),
                 qPrintable(r.out));
        addressdb::ConnectionParams asReader = testsupport::embeddedParams(db);
        // Listing the grant is not proof that it works, so the table is also read as that user,
        // and the row count must equal the one seen without a user restriction.
        asReader.userName = QStringLiteral("CEPLEITOR");
        addressdb::Connection connection(asReader);
        connection.open();
        addressdb::Transaction transaction(connection);
        QCOMPARE(addressdb::fetchRows(connection, transaction, "select * from CEPTARN", {}).rowCount(),
                 tableRows(db).size());
        // Nothing left beside the database.
        QCOMPARE(
            QDir(dir.path())
                .entryList({QStringLiteral("*.FDB*"), QStringLiteral(".*FDB*")}, QDir::Files | QDir::Hidden),
            (QStringList{"CEPTARN.FDB", "whole-2412.FDB", "whole-2501.FDB"}));
    }

    // An update that cannot hold what the next edition would is refused, the database left byte for
    // byte as it was: one built from another source, one that records no edition, an update applied
    // twice, one older than the database, one that leaves a month out.
    void updatesThatCannotApplyAreRefused_data()
    {
        // `built` says how the database is made, `first` which updates go in before, and `month`
        // the one that must be refused. Only the month in the zip's name differs between updates;
        // the tables packed are the same.
        QTest::addColumn<QString>("built");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("message");
        QTest::newRow("built from the dump") << "dump" << QStringList{} << "2412"
                                             << "holds the open CEP dump, not the postal directory";
        QTest::newRow("built with no record of it") << "unrecorded" << QStringList{} << "2412"
                                                    << "does not record what it was built from";
        QTest::newRow("applied twice") << "directory" << QStringList{"2412"} << "2412"
                                       << "The update of 12/2024 was applied to this database already";
        QTest::newRow("older than the database") << "directory" << QStringList{"2412"} << "2411"
                                                 << "The update of 11/2024 is older than the database";
        // The database holds the edition just before 2412, so 2501 leaves a gap. Applying it would
        // lose the changes of the month between without a sign, and the message names the update
        // to apply first.
        QTest::newRow("a month left out") << "directory" << QStringList{} << "2501"
                                          << "the update of 12/2024 comes before this one of 01/2025";
    }
    void updatesThatCannotApplyAreRefused()
    {
        QFETCH(QString, built);
        QFETCH(QStringList, first);
        QFETCH(QString, month);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        if (built == QLatin1String("dump")) {
            writeFolder(dir.filePath(QStringLiteral("dump")), dumpFiles());
            QCOMPARE(mkdb({dir.filePath(QStringLiteral("dump")), db}).exitCode, 0);
        } else {
            // The "unrecorded" case drops two tables after the build, and statements that change a
            // read-only database fail, so this one has to be built writable.
            const QStringList writable =
                built == QLatin1String("unrecorded") ? QStringList{"--writable"} : QStringList{};
            QCOMPARE(mkdb(writable +
                          QStringList{zipOf(dir, "eDNE_Basico_2411.zip", edition2411(), "Delimitado/"), db})
                         .exitCode,
                     0);
            // As an earlier builder left it.
            if (built == QLatin1String("unrecorded"))
                dbbuild::executeStatements(db.toStdString(),
                                           {"drop table CEPTARN_EDITION", "drop table CEPTARN_DIRECTORY"});
        }
        // `first` names only 2412 in the data above, so packing delta2412() for it is right.
        // Another month added there would need its own tables here.
        for (const QString& applied : first)
            QCOMPARE(mkdb({QStringLiteral("--update"),
                           zipOf(dir, "eDNE_Delta_Basico_" + applied + ".zip", delta2412(), QString()), db})
                         .exitCode,
                     0);
        // A read-only database is never written; a writable one is written by any attach, so for it
        // the same file with the same rows.
        const QByteArray before = fileBytes(db);
        const QStringList rows = tableRows(db);
        const ino_t file = inode(db);
        const Run r = mkdb({QStringLiteral("--update"),
                            zipOf(dir, "eDNE_Delta_Basico_" + month + ".zip", delta2412(), QString()), db});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The byte comparison is limited to read-only files, because even the reads in this test
        // would alter a writable one.
        if (addressdb::databaseFileMode(db) == addressdb::FileMode::ReadOnly)
            QVERIFY(fileBytes(db) == before);
        // The same inode shows that the file was not rebuilt and swapped for an equal one.
        QCOMPARE(inode(db), file);
        QCOMPARE(tableRows(db), rows);
        // The database under construction has a hidden name containing "building"; a refused
        // update must not leave one.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*building*")}, QDir::Files | QDir::Hidden),
                 QStringList{});
    }

    // While a copy of the program reads the database, an update goes through and the copy reads on
    // from the file it opened, until it attaches again; a program holding the file in the engine's
    // default mode, which shuts every other process out, is named with what to do.
    void anUpdateWhileTheDatabaseIsRead()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QCOMPARE(mkdb({zipOf(dir, "eDNE_Basico_2411.zip", edition2411(), "Delimitado/"), db}).exitCode, 0);
        const QStringList before = sortedRows(db);
        const QString delta = zipOf(dir, "eDNE_Delta_Basico_2412.zip", delta2412(), QString());
        {
            // This connection stays open during the update. Its query for AM matters less than the
            // attachment, which is used again afterwards.
            testsupport::OpenQuery held(db, QStringLiteral("select CEP from CEPTARN where UF = 'AM'"));
            const Run r = mkdb({QStringLiteral("--update"), delta, db});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            // The open connection still counts the eleven rows of the old edition, where a new one
            // would find thirteen. The update puts a new file at the path, and the old one lives
            // on for those who have it open.
            QCOMPARE(addressdb::fetchRows(held.connection, held.transaction, "select * from CEPTARN", {})
                         .rowCount(),
                     before.size());
        }
        QVERIFY(sortedRows(db) != before);

        // isql in the engine's default mode holds the file alone.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without FIREBIRD in its environment isql does not take up the engine settings meant for
        // the tests and runs as it would for an ordinary user.
        env.remove(QStringLiteral("FIREBIRD"));
        QProcess isql;
        isql.setProcessEnvironment(env);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), db});
        // Skipping here leaves out only the second half; the checks above have already run.
        if (!isql.waitForStarted(10000)) QSKIP("isql-fb is not installed");
        isql.write("select count(*) from RDB$DATABASE;\n");
        // The update must not start before isql has the database open, so its output is waited for
        // as the sign of that.
        QVERIFY(isql.waitForReadyRead(20000));
        const QByteArray held = fileBytes(db);
        const Run r = mkdb({QStringLiteral("--update"),
                            zipOf(dir, "eDNE_Delta_Basico_2501.zip", delta2501(), QString()), db});
        // isql is told to quit before the results are checked, because a failed check returns at
        // once and would skip the orderly end.
        isql.write("quit;\n");
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(20000));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("is in use by another program")) &&
                     r.err.contains(QStringLiteral("Close the programs that use it")),
                 qPrintable(r.err));
        QVERIFY(fileBytes(db) == held);
    }

    // A rebuild that cannot be put in place says why, in the system's words, and leaves nothing
    // behind; never the clean-up's "Success". The old file is one that may not be replaced (made
    // immutable, which root's rename too must respect).
    void aFailedPlacingSaysWhy()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QVERIFY(testsupport::writeFile(out, "old"));
        const auto chattr = [&](const char* flag) {
            return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(flag), out}) == 0;
        };
        // Setting the flag needs rights and a file system that supports it. Where it cannot be
        // set, the rename would succeed and there would be nothing to test.
        if (!chattr("+i")) QSKIP("chattr +i is not available here");
        // --force gets past the check for an existing output, so the run reaches the last step,
        // putting the new file in place, and fails there.
        const Run r = mkdbTsv(dir, kHeader + "01310100\tAVENIDA PAULISTA\tBELA VISTA\tSAO PAULO\tSP\n",
                              {QStringLiteral("--force")});
        // The flag is taken off before any other check. A failed check returns from the test, and
        // the temporary folder could then not be deleted with an immutable file in it.
        QVERIFY(chattr("-i"));
        QCOMPARE(r.exitCode, 1);
        // This is the system's text for EPERM. It has to be kept from the failed rename, because
        // the clean-up that follows makes calls of its own that can reset the error.
        QVERIFY2(r.err.contains(QStringLiteral("Cannot write \"%1\": Operation not permitted").arg(out)),
                 qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("Success")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("CEPTARN.FDB"), QStringLiteral("in.tsv")}));
    }

    // A file that is not there is named with the folder it was looked for in.
    void aMissingInputNamesItsFolder()
    {
        QTemporaryDir dir;
        QProcess p;
        // The program is started directly and not through mkdb(), because the input is a relative
        // name and the test must choose the folder it is looked for in.
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(CEPTARN_MKDB),
                {QStringLiteral("--from"), QStringLiteral("directory"), QStringLiteral("eDNE_Basico.zip"),
                 QStringLiteral("CEPTARN.FDB")});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The temporary folder may be reached through a symbolic link, while the program reports
        // the resolved path, so the expected text uses the canonical one.
        QVERIFY2(err.contains(QStringLiteral("there is no \"eDNE_Basico.zip\" in the folder \"%1\"")
                                  .arg(QDir(dir.path()).canonicalPath())),
                 qPrintable(err));
    }

    void existingOutputNeedsForce()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.tsv"));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QVERIFY(
            testsupport::writeFile(in, kHeader + "01310100\tAVENIDA PAULISTA\tBELA VISTA\tSAO PAULO\tSP\n"));
        // The content is no database, which shows that the refusal depends on the file being there
        // and not on what it holds. With --force it is replaced all the same.
        QVERIFY(testsupport::writeFile(out, "keep me"));
        Run r = mkdb({in, out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--force")), qPrintable(r.err));
        QFile kept(out);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // A refused run must leave the file's bytes alone; an early open for writing would already
        // have emptied it.
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
        kept.close();

        r = mkdb({QStringLiteral("--force"), in, out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("wrote 1 addresses")));
    }

    // Read-only unless told: the engine never writes the file, so read-only media and any desk user
    // can read it; the rows are there either way.
    void readOnlyUnlessWritable_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("default") << QStringList{} << true;
        QTest::newRow("--writable") << QStringList{QStringLiteral("--writable")} << false;
    }
    void readOnlyUnlessWritable()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const Run r =
            mkdbTsv(dir, kHeader + "01310100\tAVENIDA PAULISTA\tBELA VISTA\tSAO PAULO\tSP\n", options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QCOMPARE(addressdb::databaseFileMode(out),
                 readOnly ? addressdb::FileMode::ReadOnly : addressdb::FileMode::Writable);
        // Public addresses that nothing writes: readable by all; a writable file by no one else.
        const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // Only the bits for group and others are compared, the owner's being left out. Read-only
        // gives both groups reading and nothing more; writable gives the group reading and
        // writing, and others nothing.
        QCOMPARE(QFile::permissions(out) & (others | QFile::WriteGroup | QFile::ReadGroup),
                 readOnly ? QFile::ReadOther | QFile::ReadGroup : QFile::ReadGroup | QFile::WriteGroup);
        QCOMPARE(tableRows(out), QStringList{"01310100|AVENIDA PAULISTA|BELA VISTA|SAO PAULO|SP"});
        const QString update = "update CEPTARN set BAIRRO = 'X'";
        // The mode is also tried in practice: the same update must throw on the read-only database
        // and go through on the writable one.
        if (readOnly)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     dbbuild::executeStatements(out.toStdString(), {update.toStdString()}));
        else
            dbbuild::executeStatements(out.toStdString(), {update.toStdString()});
    }

    // The reader's grant is made before the file is marked read-only, when it still can be: the user
    // named reads the table, another user does not (the embedded engine takes the name as given).
    // A name may be as long as the server's names (31 characters).
    void readersAreGrantedBeforeReadOnly()
    {
        QTemporaryDir dir;
        const QString longest = QStringLiteral("BALCAO_DA_FILIAL_NORTE_E_CENTRO");
        // Guards the fixture: the name has to be exactly at the limit, as the 32 characters in
        // badReaderNames_data() are one past it.
        QCOMPARE(longest.size(), 31);
        // The option may be repeated, one user each time. The names are given in mixed and lower
        // case on purpose, as the grant must go to the upper-case form.
        const Run r = mkdbTsv(dir, kHeader + "01310100\tAVENIDA PAULISTA\tBELA VISTA\tSAO PAULO\tSP\n",
                              {QStringLiteral("--grant-select"), QStringLiteral("ceplEitor"),
                               QStringLiteral("--grant-select"), QStringLiteral("BALCAO_2"),
                               QStringLiteral("--grant-select"), longest.toLower()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QCOMPARE(addressdb::databaseFileMode(out), addressdb::FileMode::ReadOnly);
        // Opens a new connection for each user and reads the table through it; the embedded engine
        // asks for no password, so only the grant decides the outcome.
        auto rowsAs = [&](const char* user) {
            addressdb::ConnectionParams p = testsupport::embeddedParams(out);
            p.userName = QString::fromLatin1(user);
            addressdb::Connection connection(p);
            connection.open();
            addressdb::Transaction transaction(connection);
            return addressdb::fetchRows(connection, transaction, "select * from CEPTARN", {}).rowCount();
        };
        QCOMPARE(rowsAs("CEPLEITOR"), 1);
        QCOMPARE(rowsAs("balcao_2"), 1);
        QCOMPARE(rowsAs("BALCAO_DA_FILIAL_NORTE_E_CENTRO"), 1);
        try {
            // The connection itself succeeds for any name, and it is the select that must fail.
            rowsAs("OUTRO");
            QFAIL("a user not granted read the table");
        } catch (const addressdb::DatabaseError& e) {
            QVERIFY2(QByteArray(e.what()).contains("no permission for SELECT"), e.what());
            // A missing permission has no kind of its own and is reported as Other.
            QCOMPARE(e.kind(), addressdb::DatabaseError::Kind::Other);
        }
    }

    // A name that is not a plain identifier is refused before anything is read or built: it is
    // only ever put into SQL quoted, and quotes cannot get in.
    void badReaderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a quote") << QStringLiteral("X\" to PUBLIC; --");
        QTest::newRow("a blank") << QStringLiteral("CEP LEITOR");
        QTest::newRow("a digit first") << QStringLiteral("1LEITOR");
        QTest::newRow("an accent") << QStringLiteral("JOSÉ");
        // One character more than the 31 that readersAreGrantedBeforeReadOnly() uses with success.
        QTest::newRow("32 characters") << QString(32, QLatin1Char('A'));
        QTest::newRow("empty") << QString();
    }
    void badReaderNames()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const Run r = mkdbTsv(dir, kHeader + "01310100\tAVENIDA PAULISTA\tBELA VISTA\tSAO PAULO\tSP\n",
                              {QStringLiteral("--grant-select"), name});
        // Exit code 2 marks a fault in the command line, where a failed build gives 1. The name is
        // checked before the input is read, so no database may appear.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("is not a user name")), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("CEPTARN.FDB"))));
        // PUBLIC comes back without quotes because it is an SQL keyword here and not a user's
        // name. Other names are put in upper case and quoted, which is how Leitor$1 becomes
        // "LEITOR$1".
        QCOMPARE(dbbuild::checkUserName("PUBLIC"), std::string("PUBLIC"));
        QCOMPARE(dbbuild::checkUserName("Leitor$1"), std::string("\"LEITOR$1\""));
    }

    void utf8ColumnsTakeWhatWindows1252Cannot()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.tsv"));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        const QByteArray street = "RUA ŁÓDŹ";
        QVERIFY(testsupport::writeFile(in, kHeader + "01310100\t" + street + "\t\\N\t\tSP\r\n\n"));
        // Only the character set differs from the other builds: with UTF8 columns the street keeps
        // its Ł and Ź, where the default would store ?ÓD?.
        const Run r = mkdb({QStringLiteral("--charset"), QStringLiteral("UTF8"), in, out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(tableRows(out), QStringList{"01310100|RUA ŁÓDŹ|NULL||SP"});
    }

    void dumpCharactersWindows1252CannotHoldAreCounted()
    {
        QTemporaryDir dir;
        auto files = dumpFiles();
        files["ac.cepaberto_parte_1.csv"] = "69900001,Rua Łódź,,Base,7735,1\n";
        // Without the SP file the database holds only the one row above, so the whole table can be
        // compared with it.
        files.erase("SP.cepaberto_parte_1.csv");
        writeFolder(dir.filePath(QStringLiteral("dump")), files);
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        const Run r = mkdb({dir.filePath(QStringLiteral("dump")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The dump must follow the same rule as a TSV input: the row is kept, each letter that
        // does not fit becomes "?", and the summary mentions it.
        QCOMPARE(tableRows(out), QStringList{"69900001|RUA ?ÓD?|BASE|RIO BRANCO|AC"});
        QVERIFY2(r.out.contains(QStringLiteral("a character Windows-1252 cannot hold, stored as \"?\"")),
                 qPrintable(r.out));
    }
};

// The guiless main creates no window system connection, so these tests also run where there is no
// display.
QTEST_GUILESS_MAIN(TestMkdb)
#include "tst_mkdb.moc"
