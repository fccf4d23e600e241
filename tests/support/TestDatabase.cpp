/*
 * Produces throw-away Firebird databases and settings files for the tests. Rows of optional texts
 * pass through buildDatabaseAt(), which hands them one by one to the project's builder, and
 * execute() can then change the finished file with SQL. The member functions place their files in
 * the object's temporary folder, so the paths they return are good only while that object lives.
 */
#include "support/TestDatabase.h"

#include "dbbuild/DatabaseWriter.h"

#include <QFile>

#include <stdexcept>

namespace testsupport {

TestDatabase::TestDatabase()
{
    if (!m_dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TestDatabase::build(const std::vector<Row>& rows, dbbuild::Charset charset, const QString& name)
{
    dbbuild::BuildOptions options;
    options.charset = charset;
    options.replaceExisting = true;
    // In column order: CEP, LOGRADOURO, BAIRRO, CIDADE, UF. The test of damaged rows relies on the
    // 120, storing 121 as a street's length to go one byte past the column.
    options.minimumWidths = {8, 120, 80, 80, 2}; // room for the rows some tests insert afterwards
    return buildDatabaseAt(path(name), rows, options);
}

QString buildDatabaseAt(const QString& file, const std::vector<Row>& rows,
                        const dbbuild::BuildOptions& options)
{
    std::size_t next = 0;
    // Each call fills one row and moves `next` on; returning false ends the input. With no rows
    // the first call returns false, which leaves an empty table for tests that insert their own.
    dbbuild::buildDatabase(file.toStdString(), options, [&](dbbuild::AddressRow& row) {
        if (next >= rows.size()) return false;
        row.fields = rows[next++];
        return true;
    });
    return file;
}

void TestDatabase::execute(const QString& database, const std::vector<std::string>& statements)
{
    dbbuild::executeStatements(database.toStdString(), statements);
}

QString TestDatabase::writeIni(const QString& database, const QString& extraLines)
{
    const QString file = path(QStringLiteral("CepTarnCon.ini"));
    // A key given twice is a settings error: the user named in `extraLines` replaces SYSDBA.
    const QString user =
        extraLines.contains(QLatin1String("User_Name=")) ? QString() : QStringLiteral("User_Name=SYSDBA\n");
    const QString text = "[Database]\nDatabase=" + database + "\n" + user + extraLines + "\n";
    if (!writeFile(file, text.toUtf8())) throw std::runtime_error("cannot write the settings file");
    return file;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure too, not only a file that cannot be opened.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

addressdb::ConnectionParams embeddedParams(const QString& database)
{
    addressdb::ConnectionParams p;
    p.database = database;
    p.userName = QStringLiteral("SYSDBA");
    p.vendorLib = QStringLiteral("libfbclient.so.2");
    return p;
}

std::vector<Row> sampleRows()
{
    // The odd rows are deliberate cases: a street that is NULL beside one that is empty, a
    // lower-case street, and a percent sign and apostrophes, which mean something in SQL patterns
    // and literals.
    return {
        {"01001000", "PRAÇA DA SÉ - LADO ÍMPAR", "SÉ", "SÃO PAULO", "SP"},
        {"01310100", "AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR", "BELA VISTA", "SÃO PAULO", "SP"},
        {"01310200", "AVENIDA PAULISTA - DE 1867 AO FIM - LADO ÍMPAR", "BELA VISTA", "SÃO PAULO", "SP"},
        {"01311000", "RUA D'AVILA", "BELA VISTA", "SÃO PAULO", "SP"},
        {std::nullopt, "RUA SÃO JOÃO", "CENTRO", "SÃO PAULO", "SP"},
        {"02010000", "rua minúscula", "SANTANA", "SÃO PAULO", "SP"},
        {"13010000", std::nullopt, std::nullopt, "CAMPINAS", "SP"},
        {"13010100", "", "CENTRO", "CAMPINAS", "SP"},
        {"13010200", "TRAVESSA 100% SANT'ANA", "CAMBUÍ", "CAMPINAS", "SP"},
        {"20040020", "RUA PRIMEIRO DE MARÇO", "CENTRO", "RIO DE JANEIRO", "RJ"},
        {"22070011", "AVENIDA ATLÂNTICA", "COPACABANA", "RIO DE JANEIRO", "RJ"},
    };
}

} // namespace testsupport
