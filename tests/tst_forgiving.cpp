// The forgiving street search: what it takes for the same street (accents, case, dots, blanks,
// abbreviations, numbers, spellings, word order aside; a district or city word), what it must not
// take, the order of what passes (the exact search's rows first, as they are), and that typing a
// text step by step gives what the text gives afresh.

#include "addressdb/rows/FilteredRows.h"
#include "addressdb/rows/HouseNumbers.h"
#include "addressdb/rows/StreetWords.h"
#include "dbbuild/AddressRows.h"
#include "dbbuild/DemoData.h"

#include <QSignalSpy>
#include <QtTest>

using addressdb::RowStore;

namespace {

// A query over rows made here, as the window's query holds a loaded UF: a street per row, and
// where given its district and city ("street|district|city").
RowStore streetRows(const std::vector<std::string>& rows)
{
    RowStore store({"CEP", "LOGRADOURO", "BAIRRO", "CIDADE"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList parts = QString::fromStdString(rows[i]).split(QLatin1Char('|'));
        store.appendCell(0, std::to_string(10000000 + i));
        for (int c = 1; c <= 3; ++c) {
            const QString part = c - 1 < parts.size() ? parts[c - 1] : QString();
            if (part == QLatin1String("NULL") || (c > 1 && part.isEmpty()))
                store.appendNull(c);
            else
                store.appendCell(c, part.toStdString());
        }
        store.endRow();
    }
    return store;
}

struct StreetQuery {
    explicit StreetQuery(const std::vector<std::string>& rows, bool forgiving, int threads = 0)
    {
        query.setForgivingThreads(threads);
        query.setForgiving(forgiving);
        query.setFiltered(true);
        query.setRows(streetRows(rows));
    }
    // The rows (store row numbers) that pass `typed` in the street box, in the order shown.
    std::vector<int> search(const QString& typed)
    {
        type(typed);
        return shown();
    }
    void type(const QString& typed)
    {
        query.setFilter(QStringLiteral("LOGRADOURO"), QStringLiteral("%") + typed + QStringLiteral("%"));
    }
    std::vector<int> shown() const
    {
        std::vector<int> rows;
        for (int i = 0; i < query.recordCount(); ++i)
            rows.push_back(query.storeRow(i));
        return rows;
    }
    addressdb::FilteredRows query;
};

// Streets with stretches and buildings, as the national data holds them, and streets whose names
// hold numbers.
QStringList numberedStreets()
{
    return {
        "AVENIDA PAULISTA - ATÉ 610 - LADO PAR|BELA VISTA|SÃO PAULO",               // 0
        "AVENIDA PAULISTA - DE 612 A 1510 - LADO PAR|BELA VISTA|SÃO PAULO",         // 1
        "AVENIDA PAULISTA - DE 1512 A 2132 - LADO PAR|BELA VISTA|SÃO PAULO",        // 2
        "AVENIDA PAULISTA - DE 2134 AO FIM - LADO PAR|BELA VISTA|SÃO PAULO",        // 3
        "AVENIDA PAULISTA 1374|BELA VISTA|SÃO PAULO",                               // 4
        "AVENIDA PAULISTA - ATÉ 609 - LADO ÍMPAR|BELA VISTA|SÃO PAULO",             // 5
        "AVENIDA PAULISTA - DE 611 A 1045 - LADO ÍMPAR|BELA VISTA|SÃO PAULO",       // 6
        "AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR|BELA VISTA|SÃO PAULO",      // 7
        "AVENIDA PAULISTA, 1106 (BANCO X)|BELA VISTA|SÃO PAULO",                    // 8
        "AVENIDA UM|JARDIM PAULISTA|BRAGANÇA PAULISTA",                             // 9
        "AVENIDA P 15|JARDIM PAULISTA|RIO CLARO",                                   // 10
        "RUA VINTE E CINCO DE MARÇO|SÉ|SÃO PAULO",                                  // 11
        "RUA DE MARÇO - ATÉ 100|SÉ|SÃO PAULO",                                      // 12
        "AVENIDA SETE DE SETEMBRO - ATÉ 300|CENTRO|SALVADOR",                       // 13
        "AVENIDA DE SETEMBRO - ATÉ 10|CENTRO|SALVADOR",                             // 14
        "RODOVIA BR-116|CENTRO|TERESÓPOLIS",                                        // 15
        "RODOVIA BR-101 - DO KM 100 AO KM 120|CENTRO|TERESÓPOLIS",                  // 16
        "QUADRA SQN 305|ASA NORTE|BRASÍLIA",                                        // 17
        "QUADRA SQN 306 - ATÉ 400|ASA NORTE|BRASÍLIA",                              // 18
        "AVENIDA PASTEUR - ATÉ 213/214|BOTAFOGO|RIO DE JANEIRO",                    // 19
        "AVENIDA PASTEUR - DE 215/216 A 349/350|URCA|RIO DE JANEIRO",               // 20
        "AVENIDA PASTEUR 250|URCA|RIO DE JANEIRO",                                  // 21
        "AVENIDA BRASIL - ATÉ 1200/1201|SÃO CRISTÓVÃO|RIO DE JANEIRO",              // 22
        "RODOVIA RJ-116|CENTRO|ITABORAÍ",                                           // 23
        "RUA CURTA - ATÉ 100|CENTRO|CAMPINAS",                                      // 24
        "RUA CURTA - DE 102 A 200 - LADO PAR|CENTRO|CAMPINAS",                      // 25
        "RUA SEM TRECHOS|CENTRO|CAMPINAS",                                          // 26
        "AVENIDA CAPITÃO OLINTO MANCINI - DE 0764 A 1134 - LADO PAR|A|TRÊS LAGOAS", // 27
        "RUA SÃO MANOEL - DE 1051/1052 A 1949/1950|RIO BRANCO|PORTO ALEGRE",        // 28
        "RUA SÃO MANOEL - DE 1951/1952 AO FIM|PARTENON|PORTO ALEGRE",               // 29
    };
}

// Keeps the order, so that a position in a table's list is still the store's row number, and
// writes UTF-8, which the constructor reads back with fromStdString.
std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace

class TestForgiving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void streetsTakenOrNot_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        // Accents, cedillas, case, dots and blanks.
        QTest::newRow("tilde") << "RUA SÃO JOÃO"
                               << "JOAO" << true;
        QTest::newRow("cedilla and tilde") << "RUA CONCEIÇÃO"
                                           << "CONCEICAO" << true;
        QTest::newRow("typed with accents, stored without") << "PRACA DA SE"
                                                            << "PRAÇA DA SÉ" << true;
        QTest::newRow("lower case stored") << "Rua Minúscula"
                                           << "RUA MINUSCULA" << true;
        QTest::newRow("runs of blanks") << "RUA  DOUTOR   ARNALDO"
                                        << "RUA DOUTOR ARNALDO" << true;
        QTest::newRow("a dot") << "R. AUGUSTA"
                               << "R AUGUSTA" << true;
        // Abbreviations, both ways, whole words.
        QTest::newRow("AV typed, AVENIDA stored") << "AVENIDA PAULISTA"
                                                  << "AV PAULISTA" << true;
        QTest::newRow("AVENIDA typed, AV. stored") << "AV. PAULISTA"
                                                   << "AVENIDA PAULISTA" << true;
        QTest::newRow("R typed") << "RUA AUGUSTA"
                                 << "R AUGUSTA" << true;
        QTest::newRow("RUA typed, R. stored") << "R. AUGUSTA"
                                              << "RUA AUGUSTA" << true;
        QTest::newRow("PC typed, PRAÇA stored") << "PRAÇA DA SÉ"
                                                << "PC DA SE" << true;
        QTest::newRow("PRACA typed, PÇ stored") << "PÇ DA SÉ"
                                                << "PRACA DA" << true;
        QTest::newRow("TV typed alone") << "TRAVESSA DO OUVIDOR"
                                        << "TV" << true;
        QTest::newRow("a title in the middle") << "RUA DR ARNALDO"
                                               << "RUA DOUTOR ARN" << true;
        QTest::newRow("PROF. with its dot") << "RUA PROF. JOSÉ"
                                            << "PROFESSOR JOSE" << true;
        QTest::newRow("two-word abbreviation stored") << "RUA N SRA DA PENHA"
                                                      << "NOSSA SENHORA DA" << true;
        QTest::newRow("two-word abbreviation typed") << "RUA NOSSA SENHORA DA PENHA"
                                                     << "N SRA DA P" << true;
        QTest::newRow("STA typed") << "RUA SANTA CRUZ"
                                   << "STA CRUZ" << true;
        QTest::newRow("VISC typed") << "RUA VISCONDE DE TAUNAY"
                                    << "R VISC DE TAUNAY" << true;
        QTest::newRow("COMEND. stored") << "RUA COMEND. ARAÚJO"
                                        << "COMENDADOR ARAUJO" << true;
        QTest::newRow("SEN typed for SENADOR") << "AVENIDA SENADOR QUEIRÓS"
                                               << "AV SEN QUEIROS" << true;
        QTest::newRow("a stored SEN is no SENADOR") << "SEN 802 LOTE 39"
                                                    << "SENADOR" << false;
        QTest::newRow("SEN typed finds a stored SEN") << "SEN 802 LOTE 39"
                                                      << "SEN 802" << true;
        QTest::newRow("words in another order") << "AVENIDA PAULISTA"
                                                << "PAULISTA AV" << true;
        QTest::newRow("Y for I") << "RUA RAYMUNDO"
                                 << "RAIMUNDO" << true;
        QTest::newRow("TH for T") << "RUA THOMÉ DE SOUZA"
                                  << "TOME DE SOUSA" << true;
        QTest::newRow("II for 2") << "RUA DOM PEDRO II"
                                  << "DOM PEDRO 2" << true;
        // A word still being typed matches as a prefix; the exact search's rows always pass.
        QTest::newRow("a word being typed") << "AVENIDA PAULISTA"
                                            << "AVEN" << true;
        QTest::newRow("typed after an abbreviation") << "AV PAULISTA"
                                                     << "AVENIDA PAUL" << true;
        QTest::newRow("exact, across a stored abbreviation") << "AV BRASIL"
                                                             << "V BRA" << true;
        QTest::newRow("wildcards act as before") << "RUA SÃO JOÃO"
                                                 << "S_O J%O" << true;
        QTest::newRow("underscore for a dot") << "R.AUGUSTA"
                                              << "R_AUG" << true;
        // One letter wrong, missing, extra or swapped in a word of five letters or more.
        QTest::newRow("a letter wrong") << "RUA SANTA CRUZ"
                                        << "SANTO CRUZ" << true;
        QTest::newRow("a letter missing") << "AVENIDA PAULISTA"
                                          << "AV PAULSTA" << true;
        QTest::newRow("a letter more") << "RUA ROSA"
                                       << "ROSSA" << true;
        QTest::newRow("two letters swapped") << "RUA FELIPE SCHMIDT"
                                             << "FELIPE SCHIMDT" << true;
        // Typos are looked for under more than a word's first letter.
        QTest::newRow("the first two letters swapped") << "RUA AUGUSTA"
                                                       << "UAGUSTA" << true;
        QTest::newRow("a letter before the first") << "RUA AUGUSTA"
                                                   << "XAUGUSTA" << true;
        // Abbreviations the national data spells out in full, or writes itself.
        QTest::newRow("GAL for GENERAL") << "AVENIDA GENERAL ATALIBA LEONEL"
                                         << "AV GAL ATALIBA LEONEL" << true;
        QTest::newRow("PRQ stored") << "RUA DAS FLORES (PRQ S CRISTÓVÃO)"
                                    << "FLORES PARQUE" << true;
        QTest::newRow("a typed-only SR") << "RUA SENHOR DO BONFIM"
                                         << "R SR DO BONFIM" << true;
        QTest::newRow("a stored SR is no SENHOR") << "RUA SR 7"
                                                  << "SENHOR" << false;
        // Not the same street.
        QTest::newRow("another kind of street") << "AVENIDA PAULISTA"
                                                << "RUA PAULISTA" << false;
        QTest::newRow("AV inside a word is no avenue") << "RUA AVIAÇÃO"
                                                       << "AVENIDA" << false;
        QTest::newRow("DR inside a word is no doctor") << "RUA DRUMMOND"
                                                       << "DOUTOR" << false;
        QTest::newRow("a word that is not an abbreviation") << "AVENIDA BEIRA MAR"
                                                            << "MARECHAL" << false;
        QTest::newRow("more than the street") << "RUA JOÃO"
                                              << "JOAO PESSOA" << false;
        QTest::newRow("letters more") << "RUA DA PAZ"
                                      << "RUA DA PAZES" << false;
        QTest::newRow("another number") << "RUA 15 DE JULHO"
                                        << "CINCO DE JULHO" << false;
        QTest::newRow("XV is not 25") << "RUA 25 DE MARCO"
                                      << "XV DE MARCO" << false;
        QTest::newRow("one letter alone is no numeral") << "RUA X"
                                                        << "10" << false;
        QTest::newRow("a letter wrong in a word of four") << "RUA LIMA"
                                                          << "LIMO" << false;
        QTest::newRow("two letters wrong") << "AVENIDA PAULISTA"
                                           << "PAULSTAA" << false;
        QTest::newRow("no street at all") << "NULL"
                                          << "A" << false;
    }
    void streetsTakenOrNot()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        StreetQuery forgiving({stored.toStdString()}, true);
        QCOMPARE(forgiving.search(typed).size() == 1, passes);
    }

    // Stored rows, a typed text, and the rows shown in order: the exact search's first as they
    // are, then whole words before started ones before words found inside others, fewer words left
    // over first, ties in database order.
    void order_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::vector<int>>("shown");
        const QStringList augusta = {"RUA AUGUSTAL", "R. AUGUSTA",       "RUA DONA AUGUSTA",
                                     "RUA AUGUSTA",  "TRAVESSA AUGUSTA", "AVENIDA AUGUSTO"};
        QTest::newRow("ranked, ties in row order") << augusta << "R AUGUSTA" << std::vector<int>{1, 3, 2, 0};
        QTest::newRow("found inside a word after its start")
            << QStringList{"RUA GUSTAVO", "RUA AUGUSTA", "RUA GUSTAVINHO"} << "R GUST"
            << std::vector<int>{0, 2, 1};
        QTest::newRow("one or two letters only start words")
            << QStringList{"TRAVESSA AUGUSTA", "RUA AUGUSTA"} << "AUGUSTA R" << std::vector<int>{1};
        QTest::newRow("the exact search's rows first, as they are, then a typo")
            << augusta << "AUGUSTA" << std::vector<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("words in any order") << augusta << "AUGUSTA RUA" << std::vector<int>{1, 3, 2, 0};
        const QStringList novembro = {"RUA QUINZE DE NOVEMBRO", "RUA XV DE NOVEMBRO",
                                      "PRAÇA 15 DE NOVEMBRO",   "RUA 115",
                                      "RUA CINCO DE NOVEMBRO",  "RUA DOUTOR XAVIER"};
        QTest::newRow("digits") << novembro << "15 DE NOVEMBRO" << std::vector<int>{2, 0, 1};
        QTest::newRow("Roman numeral typed") << novembro << "XV DE NOVEMBRO" << std::vector<int>{1, 0, 2};
        QTest::newRow("number in words typed") << novembro << "QUINZE NOVEMBRO" << std::vector<int>{0, 1, 2};
        QTest::newRow("a number is not inside another") << novembro << "5 NOVEMBRO" << std::vector<int>{4};
        const QStringList marco = {"RUA VINTE E CINCO DE MARÇO", "RUA 2 DE MARÇO", "RUA 25 DE MAIO",
                                   "RUA PRIMEIRO DE MARÇO", "AVENIDA 1º DE MARÇO"};
        QTest::newRow("digits for words") << marco << "R 25 DE MARCO" << std::vector<int>{0};
        QTest::newRow("ordinal in words for 1º") << marco << "PRIMEIRO DE MARCO" << std::vector<int>{3, 4};
        QTest::newRow("1º for the word") << marco << "1º DE MAR" << std::vector<int>{4, 3};
        const QStringList luiz = {"RUA LUIZ GAMA",     "RUA LUIS GAMA",     "RUA LUISA GAMA", "RUA LUZ GAMA",
                                  "RUA JOSÉ DE SOUSA", "RUA JOSE DE SOUZA", "RUA DR. MELLO",  "RUA RAPHAEL"};
        QTest::newRow("S for Z") << luiz << "LUIS GAMA" << std::vector<int>{1, 0, 2};
        QTest::newRow("Z for S between vowels") << luiz << "SOUZA" << std::vector<int>{5, 4};
        QTest::newRow("a double letter") << luiz << "DOUTOR MELO" << std::vector<int>{6};
        QTest::newRow("PH for F") << luiz << "RAFAEL" << std::vector<int>{7};
        const QStringList cities = {"RUA AUGUSTA|CONSOLAÇÃO|SÃO PAULO",
                                    "RUA AUGUSTA|CENTRO|GUARULHOS",
                                    "RUA GUARULHOS|VILA MARIA|SÃO PAULO",
                                    "RUA MARECHAL DEODORO|CENTRO|SÃO PAULO",
                                    "RUA MARECHAL DEODORO|CENTRO|SÃO BERNARDO DO CAMPO",
                                    "RUA AUGUSTA|JARDIM AUGUSTA|GUARULHOS"};
        QTest::newRow("a city word narrows") << cities << "R AUGUSTA GUARULHOS" << std::vector<int>{1, 5};
        QTest::newRow("district and city words")
            << cities << "R MAL DEODORO SAO BERNARDO" << std::vector<int>{4};
        QTest::newRow("a district abbreviated") << cities << "AUGUSTA JD" << std::vector<int>{5};
        QTest::newRow("a city word alone is no street") << cities << "GUARULHOS" << std::vector<int>{2};
        // Among rows alike, the city with more addresses first, then the street with more CEPs in
        // it, its rows together; a street's stretch, side or number is no part of its name.
        const QStringList ipiranga = {"AVENIDA IPIRANGA|CENTRO|CARAGUATATUBA",
                                      "AVENIDA IPIRANGA - ATÉ 200 - LADO PAR|REPÚBLICA|SÃO PAULO",
                                      "RUA AURORA|REPÚBLICA|SÃO PAULO",
                                      "AVENIDA IPIRANGA, 1000|REPÚBLICA|SÃO PAULO",
                                      "AVENIDA IPIRANGA NORTE|CENTRO|CARAGUATATUBA",
                                      "AVENIDA IPIRANGA - DE 201 A 900|CENTRO|SÃO PAULO"};
        QTest::newRow("the bigger city's street, its stretches together")
            << ipiranga << "AV IPIRANGA" << std::vector<int>{1, 3, 5, 0, 4};
        QTest::newRow("the street with more CEPs")
            << QStringList{"RUA FLORES|A|CIDADE", "AVENIDA FLORES - LADO PAR|A|CIDADE",
                           "AVENIDA FLORES - LADO ÍMPAR|B|CIDADE"}
            << "flores" << std::vector<int>{1, 2, 0};
        // The exact search's rows whose text it hits only inside words take their rank, or come last.
        QTest::newRow("whole words before pieces of words")
            << QStringList{"RUA BEIJA-FLOR DAS LARANJEIRAS|X|RIO", "RUA DAS LARANJEIRAS|Y|RIO"}
            << "R DAS LARANJEIRAS" << std::vector<int>{1, 0};
        QTest::newRow("a piece the words do not find comes last")
            << QStringList{"RUA AUGUSTA", "UAU AUGUSTA"} << "UA AUG" << std::vector<int>{1, 0};
        QTest::newRow("a hit in a note is no word start")
            << QStringList{"BECO QUATRO (AV ASSIS BRASIL)|A|PORTO ALEGRE", "AVENIDA ASSIS BRASIL|A|PORTO ALEGRE"}
            << "AV ASSIS BRASIL" << std::vector<int>{1, 0};
        // What clerks type.
        const QStringList clerks = {"AVENIDA T 63|SETOR BUENO|GOIÂNIA", "RODOVIA BR-116|CENTRO|TERESÓPOLIS",
                                    "AVENIDA T-63|SETOR OESTE|GOIÂNIA", "RUA D'ÁVILA REBOUÇAS|A|B",
                                    "RUA DAVID|A|B", "AVENIDA JÚLIO PRESTES JÚNIOR|A|B"};
        QTest::newRow("letters and digits together") << clerks << "AV T63" << std::vector<int>{0, 2};
        QTest::newRow("a hyphen between them") << clerks << "AV T-63" << std::vector<int>{0, 2};
        QTest::newRow("a blank for a hyphen") << clerks << "ROD BR 116" << std::vector<int>{1};
        QTest::newRow("an apostrophe left out") << clerks << "R DAVILA" << std::vector<int>{3};
        QTest::newRow("JR") << clerks << "AV JULIO PRESTES JR" << std::vector<int>{5};
        QTest::newRow("a number whole before one it starts")
            << QStringList{"RUA DEZ DE MAIO|CENTRO|CONTAGEM", "RUA TREZE DE MAIO|CENTRO|CONTAGEM",
                           "RUA PRIMEIRO DE MAIO|CENTRO|CONTAGEM"}
            << "R 1 DE MAIO CONTAGEM" << std::vector<int>{2, 0, 1};
        QTest::newRow("a typo after the others")
            << QStringList{"RUA SANTOS DUMON|A|B", "RUA SANTOS DUMONT|A|B"} << "R SANTOS DUMONT"
            << std::vector<int>{1, 0};
    }
    void order()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(std::vector<int>, shown);
        StreetQuery forgiving(toStd(stored), true);
        forgiving.type(typed);
        // The copy boxes hold the first row shown, found or not by the exact search.
        const std::optional<QString> street = forgiving.query.fieldValue(QStringLiteral("LOGRADOURO"));
        QCOMPARE(street.has_value(), !shown.empty());
        if (street) QCOMPARE(*street, stored[shown.front()].section(QLatin1Char('|'), 0, 0));
        QCOMPARE(forgiving.shown(), shown);
    }

    // What follows a stored street's name says of the house numbers its CEP covers, in each form
    // the national data holds: the numbers it holds and some it does not.
    void houseNumbersRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<uint>>("holds");
        QTest::addColumn<QList<uint>>("holdsNot");
        constexpr int stretch = static_cast<int>(addressdb::HouseNumbers::Kind::Stretch);
        constexpr int building = static_cast<int>(addressdb::HouseNumbers::Kind::Building);
        constexpr int elsewhere = static_cast<int>(addressdb::HouseNumbers::Kind::Elsewhere);
        constexpr int none = static_cast<int>(addressdb::HouseNumbers::Kind::None);
        using L = QList<uint>;
        QTest::newRow("up to, even side")
            << "AVENIDA PAULISTA - ATÉ 610 - LADO PAR" << stretch << L{2, 610} << L{1, 609, 612};
        QTest::newRow("from to, odd side") << "AVENIDA PAULISTA - DE 611 A 1045 - LADO ÍMPAR" << stretch
                                           << L{611, 1045} << L{609, 612, 1047};
        QTest::newRow("from to the end")
            << "AVENIDA PAULISTA - DE 2134 AO FIM - LADO PAR" << stretch << L{2134, 99998} << L{2132, 2135};
        QTest::newRow("from to, both sides")
            << "AVENIDA PASTEUR - DE 215/216 A 349/350" << stretch << L{215, 216, 303, 350} << L{214, 351};
        QTest::newRow("up to, both sides")
            << "RUA DOM PEDRO II - ATÉ 229/230" << stretch << L{1, 230} << L{231};
        QTest::newRow("to the end, both sides")
            << "RUA SÃO MANOEL - DE 1951/1952 AO FIM" << stretch << L{1951, 2038} << L{1950};
        QTest::newRow("leading zeros") << "AVENIDA CAPITÃO OLINTO MANCINI - DE 0764 A 1134 - LADO PAR"
                                       << stretch << L{764, 1134} << L{762, 765};
        QTest::newRow("one side whole")
            << "AVENIDA JOÃO PAULO II - LADO ÍMPAR" << stretch << L{1, 99999} << L{2};
        QTest::newRow("a note after")
            << "RUA SANTA LÚCIA - DE 1037/1038 AO FIM (TRECHO ANTERIOR PERTENCE A(O) "
               "FORTALEZA)"
            << stretch << L{1037} << L{1036};
        QTest::newRow("as the source writes it")
            << "Rua Barão do Rio Branco - de 1/2 ao fim" << stretch << L{1, 2} << L{};
        QTest::newRow("a large user's number")
            << "AVENIDA PAULISTA, 1106 (BANCO X)" << building << L{1106} << L{1105, 1107};
        QTest::newRow("a large user's number with its sign")
            << "RUA DIREITA, Nº 31" << building << L{31} << L{3};
        QTest::newRow("no number") << "AVENIDA INDUSTRIAL, S/N" << elsewhere << L{} << L{1};
        QTest::newRow("blocks in a note") << "RUA 3 (QUADRAS 34 A 39, 45 A 50)" << none << L{} << L{45};
        QTest::newRow("in km") << "RODOVIA BR-316 - DO KM 149,500 AO KM 150,000" << elsewhere << L{}
                               << L{149, 150};
        QTest::newRow("in blocks") << "RUA BATISTA DE CARVALHO - DE QUADRA 7 A QUADRA 11 - LADO PAR"
                                   << elsewhere << L{} << L{8};
        QTest::newRow("a hyphen in the name") << "RUA SÃO MATEUS - ESTIVA" << none << L{} << L{1};
        QTest::newRow("a name ending in a number") << "RUA 25" << none << L{} << L{25};
    }
    void houseNumbersRead()
    {
        QFETCH(QString, stored);
        QFETCH(int, kind);
        QFETCH(QList<uint>, holds);
        QFETCH(QList<uint>, holdsNot);
        const addressdb::HouseNumbers numbers = addressdb::houseNumbersOf(stored.toStdString());
        QCOMPARE(static_cast<int>(numbers.kind), kind);
        for (const uint n : holds)
            QVERIFY2(numbers.holds(n), qPrintable(QString::number(n)));
        for (const uint n : holdsNot)
            QVERIFY2(!numbers.holds(n), qPrintable(QString::number(n)));
    }

    // A house number typed after the street: the building at that number first, else the stretch
    // that holds it, then the street's other rows; a number that is part of a name is the name's.
    void houseNumberPicks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::vector<int>>("first"); // the first rows shown
        QTest::addColumn<bool>("only");              // and no others
        const auto row = [](const char* tag, const char* typed, std::vector<int> first, bool only = false) {
            QTest::newRow(tag) << QString::fromUtf8(typed) << first << only;
        };
        row("the stretch that holds it", "AV PAULISTA 1578", {2});
        row("after a comma", "AV PAULISTA, 1578", {2});
        row("after N", "AV PAULISTA N 1578", {2});
        row("after Nº", "AV PAULISTA Nº 1578", {2});
        row("after N°", "AV PAULISTA N° 1578", {2});
        row("a stretch's first number", "AV PAULISTA 612", {1});
        row("its last", "AV PAULISTA 610", {0});
        row("the other side", "AV PAULISTA 611", {6});
        row("not on the wrong side", "AV PAULISTA 1375", {7});
        row("a building before its stretch", "AV PAULISTA 1374", {4, 1});
        row("a large user before its stretch", "AV PAULISTA 1106", {8, 1});
        row("a building as typed, its number being typed", "AVENIDA PAULISTA 13", {5});
        row("both sides, a city after", "AV PASTEUR 303 RIO DE JANEIRO", {20});
        row("a building of both sides", "AV PASTEUR 250", {21, 20});
        row("the UF after", "AV BRASIL 500 RJ", {22});
        row("a boundary's even number", "R SAO MANOEL, 1950", {28, 29});
        row("to the end", "R SAO MANOEL 2038", {29, 28});
        row("leading zeros stored", "AV CAP OLINTO MANCINI 800", {27});
        row("beyond the last stretch", "R CURTA 500", {24, 25}, true);
        row("a street with no stretches", "R SEM TRECHOS 45", {26}, true);
        // Part of a name.
        row("a number in words", "R 25 DE MARCO", {11}, true);
        row("a number in the name", "AV 7 DE SETEMBRO", {13}, true);
        row("a road", "ROD BR 116", {15}, true);
        row("a block", "SQN 305", {17}, true);
    }
    void houseNumberPicks()
    {
        QFETCH(QString, typed);
        QFETCH(std::vector<int>, first);
        QFETCH(bool, only);
        StreetQuery forgiving(toStd(numberedStreets()), true);
        const std::vector<int> shown = forgiving.search(typed);
        QVERIFY2(shown.size() >= first.size() && std::equal(first.begin(), first.end(), shown.begin()),
                 qPrintable(QStringLiteral("%1 rows, the first %2")
                                .arg(shown.size())
                                .arg(shown.empty() ? -1 : shown[0])));
        if (only) QCOMPARE(shown.size(), first.size());
    }

    // The same rows in the same order on one thread or several (each reads a range of the words
    // or of the rows, put together after).
    void houseNumberPicksOnAnyThreads_data() { houseNumberPicks_data(); }
    void houseNumberPicksOnAnyThreads()
    {
        QFETCH(QString, typed);
        StreetQuery one(toStd(numberedStreets()), true, 1), three(toStd(numberedStreets()), true, 3);
        QCOMPARE(three.search(typed), one.search(typed));
    }

    // Rows enough for several ranges of 64 rows each: the streets of the house numbers among
    // many others, with and without accents.
    void manyRowsOnAnyThreads()
    {
        QStringList stored = numberedStreets();
        for (int i = 0; i < 400; ++i)
            stored << QStringLiteral("%1 %2 %3|CENTRO|SÃO PAULO")
                          .arg(i % 3 == 0   ? "RUA"
                               : i % 3 == 1 ? "AVENIDA"
                                            : "TRAVESSA")
                          .arg(i % 4 == 0   ? "JOÃO"
                               : i % 4 == 1 ? "JOAO PAULO"
                               : i % 4 == 2 ? "PAULINO"
                                            : "MARIA")
                          .arg(i);
        StreetQuery one(toStd(stored), true, 1), three(toStd(stored), true, 3);
        for (const char* typed :
             {"R", "RUA", "JOAO", "PAUL", "PAULISTA", "R JOAO 12", "AV PAULISTA 1578", "MARIA 3"}) {
            const std::vector<int> shown = one.search(QString::fromUtf8(typed));
            QVERIFY2(!shown.empty(), typed);
            QVERIFY2(three.search(QString::fromUtf8(typed)) == shown, typed);
        }
    }

    // While the number is typed the street stays on top, the stretch that holds the number so far
    // first: no other street's row comes before all of its rows.
    void houseNumberBeingTyped()
    {
        StreetQuery forgiving(toStd(numberedStreets()), true);
        const std::vector<int> paulista = {0, 1, 2, 3, 5, 6, 7, 8};
        for (const char* typed : {"AV PAULISTA N", "AV PAULISTA 1", "AV PAULISTA 15", "AV PAULISTA 157"}) {
            const std::vector<int> shown = forgiving.search(QString::fromLatin1(typed));
            QVERIFY(shown.size() > paulista.size());
            std::vector<int> top(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(paulista.size()));
            std::sort(top.begin(), top.end());
            QVERIFY2(top == paulista, typed);
            if (std::string_view(typed) != "AV PAULISTA N") QVERIFY2(shown.front() == 5, typed);
        }
    }

    // Exact rows first means exact but for accents: the few stored without theirs do not come
    // before the many with them.
    void exactButForAccents()
    {
        const std::vector<std::string> rows = {"RUA JOÃO DIAS|CENTRO|SÃO PAULO",
                                               "RUA PRESBÍTERO JOAO BATISTA|CENTRO|CAÇAPAVA",
                                               "RUA JOÃO MOURA|PINHEIROS|SÃO PAULO", "RUA JOANA|CENTRO|CAÇAPAVA"};
        StreetQuery forgiving(rows, true);
        QCOMPARE(forgiving.search(QStringLiteral("JOAO")), (std::vector<int>{0, 1, 2}));
        QCOMPARE(forgiving.search(QStringLiteral("JOÃO")), (std::vector<int>{0, 1, 2}));
        // Typed on: the rows without accents narrow as the others.
        QCOMPARE(forgiving.search(QStringLiteral("JOAO M")), (std::vector<int>{2}));
        StreetQuery exact(rows, false);
        QCOMPARE(exact.search(QStringLiteral("JOAO")), std::vector<int>{1});
    }

    // Many rows' forms are made on a thread: the exact search works at once, the other rows join
    // when the forms are in, after the exact ones and with the current row kept; the forms of rows
    // let go of before then never come.
    void formsMadeOnAThread()
    {
        const std::vector<std::string> rows = {"RUA AUGUSTA", "R. AUGUSTA", "AVENIDA PAULISTA", "RUA AUGUSTA"};
        addressdb::FilteredRows query;
        QSignalSpy ready(&query, &addressdb::FilteredRows::searchReady);
        query.setFormsOnThreadFrom(1);
        query.setForgiving(true);
        query.setFiltered(true);
        query.setFilter(QStringLiteral("LOGRADOURO"), QStringLiteral("%RUA AUGUSTA%"));
        query.setRows(streetRows(rows));
        QVERIFY(!query.isSearchReady());
        QCOMPARE(query.recordCount(), 2); // the exact search's
        query.setCurrentRow(1);
        QVERIFY(ready.wait());
        QVERIFY(query.isSearchReady());
        QCOMPARE(query.recordCount(), 3);
        QCOMPARE(query.storeRow(2), 1);
        QCOMPARE(query.currentRow(), 1);

        // None passed the exact search: the first row found the forgiving way becomes current.
        query.setFilter(QStringLiteral("LOGRADOURO"), QStringLiteral("%AV PAULISTA%"));
        query.setRows(streetRows(rows));
        QCOMPARE(query.currentRow(), -1);
        QVERIFY(ready.wait());
        QCOMPARE(query.recordCount(), 1);
        QCOMPARE(query.currentRow(), 0);
        QCOMPARE(query.fieldValue(QStringLiteral("LOGRADOURO")), QStringLiteral("AVENIDA PAULISTA"));

        // Rows replaced, and closed, while their forms are made.
        ready.clear();
        query.setRows(streetRows(rows));
        QCOMPARE(query.setRows(streetRows({"AV. PAULISTA"})).rowCount(), 0); // freed once made
        QVERIFY(ready.wait());
        QCOMPARE(query.recordCount(), 1);
        query.setRows(streetRows(rows));
        QCOMPARE(query.close().rows.rowCount(), 0);
        QTest::qWait(100);
        QCOMPARE(ready.size(), 1);
        QVERIFY(!query.isOpen());
    }

    // With the setting off, the exact search's rows and nothing else, in database order.
    void offIsExact()
    {
        const std::vector<std::string> rows = {
            "RUA AUGUSTA|CENTRO|GUARULHOS", "R. AUGUSTA",         "AVENIDA PAULISTA",
            "RUA XV DE NOVEMBRO",           "RUA 15 DE NOVEMBRO", "RUA LUIZ GAMA"};
        StreetQuery exact(rows, false);
        QCOMPARE(exact.search(QStringLiteral("AUGUSTA")), (std::vector<int>{0, 1}));
        // Row 1 has a dot after its R and row 0 reads "A AUGUSTA" at that place. The texts that
        // find nothing here would each find a row with the forgiving search on.
        QCOMPARE(exact.search(QStringLiteral("R AUGUSTA")), std::vector<int>{});
        QCOMPARE(exact.search(QStringLiteral("PAULISTA AV")), std::vector<int>{});
        QCOMPARE(exact.search(QStringLiteral("15 DE")), std::vector<int>{4});
        QCOMPARE(exact.search(QStringLiteral("LUIS")), std::vector<int>{});
        QCOMPARE(exact.search(QStringLiteral("AUGUSTA GUARULHOS")), std::vector<int>{});
    }

    // Typing and deleting on the demo's SP, with some streets written with abbreviations, dots and
    // in lower case: every step shows the exact search's rows, those whose text the typed text
    // starts a word of first, in database order, each row once, and the same rows in the same
    // order as the text searched afresh, on rows of its own and one thread (what is kept from the
    // last step loses nothing), on however many threads it is typed.
    void onlyAddsRowsAsTyped_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("everyStep"); // the rows looked at after every step, or every other
        QTest::newRow("threads as worth it") << 0 << true;
        QTest::newRow("3 threads") << 3 << true;
        // A keystroke whose rows are not looked at leaves them unranked: the next one builds on
        // what it found all the same.
        QTest::newRow("3 threads, every other step looked at") << 3 << false;
    }
    void onlyAddsRowsAsTyped()
    {
        QFETCH(int, threads);
        QFETCH(bool, everyStep);
        dbbuild::DemoData demo(0.05);
        std::vector<std::string> streets;
        int row = 0;
        for (dbbuild::AddressRow address; demo.next(address);) {
            if (address.fields[dbbuild::kUf] != "SP") continue;
            const auto& stored = address.fields[dbbuild::kStreet];
            if (!stored) {
                streets.push_back("NULL");
                ++row;
                continue;
            }
            QString s = QString::fromStdString(*stored);
            if (row % 7 == 0) s.replace(QStringLiteral("AVENIDA "), QStringLiteral("AV. "));
            if (row % 5 == 0) s.replace(QStringLiteral("RUA "), QStringLiteral("R "));
            if (row % 3 == 0) s.replace(QStringLiteral("DOUTOR "), QStringLiteral("DR. "));
            if (row % 11 == 0) s = s.toLower();
            streets.push_back(s.toStdString());
            ++row;
        }
        StreetQuery exact(streets, false);
        // Exact but for accents where the exact rows are few (fewer than 5,000) or the text is
        // typed with accents, wildcards aside.
        std::vector<std::string> withoutAccents;
        for (const std::string& s : streets)
            withoutAccents.push_back(addressdb::foldAccents(s));
        StreetQuery exactWithoutAccents(withoutAccents, false);
        StreetQuery typed(streets, true, threads);
        const QStringList steps = {
            "A",   "AV",   "AV ",   "AV P",   "AV PA",   "AV PAU",     "AV PA",  "A",  "R",     "RU",
            "RUA", "RUA ", "RUA D", "RUA DR", "RUA DR ", "RUA DOUTOR", "DOUTOR", "DR", "D",     "SAO",
            "SÃO", "S_O",  "TV",    "TV ",    "TRAV",    "V",          "V P",    "",   "%",     "JO%O",
            "X",   "XV",   "XV ",   "XV D",   "1",       "1º",         "P",      "PA", "PAULO", "PAULO SAO",
            // a word typed further refines the hits of its start, spelling keys too
            "M", "MA", "MAR", "MARI", "MARIA", "MARIAN", "L", "LU", "LUI", "LUIZ", "LUIZA", "SOU", "SOUS", "SOUSA", "MEL", "MELL",
            "MELLO", "RUA MEL", "RUA MELO", "AV PAUL", "AV PAULISTA",
            // one street word started by two typed words is one word started
            "RUA R", "RUA RU", "R RUA", "M", "MARIA M", "MARIA MA", "JOSE J"};
        for (int i = 0; i < steps.size(); ++i) {
            const QString& step = steps[i];
            const std::vector<int> fresh = StreetQuery(streets, true, 1).search(step);
            typed.type(step);
            QCOMPARE(typed.query.recordCount(), static_cast<int>(fresh.size()));
            if (!everyStep && i % 2 == 1) continue;
            const std::vector<int> passed = typed.shown();
            const std::string literal = addressdb::foldAccents(step.toStdString());
            std::vector<int> exactRows = exact.search(step);
            if (!step.contains(QLatin1Char('%')) && !step.contains(QLatin1Char('_')) &&
                (exactRows.size() < 5000 || literal != step.toStdString()))
                exactRows = exactWithoutAccents.search(QString::fromStdString(literal));
            QVERIFY2(passed == fresh, qPrintable(QStringLiteral("\"%1\": %2 rows typed, %3 afresh")
                                                     .arg(step)
                                                     .arg(passed.size())
                                                     .arg(fresh.size())));
            // First those whose name the typed text starts a word of (any, for a letter or two).
            std::vector<int> wordStarts;
            for (const int r : exactRows) {
                const std::string& text = withoutAccents[static_cast<std::size_t>(r)];
                const std::size_t nameEnd = std::min(text.find(" - "), text.find(" ("));
                bool starts = literal.size() < 3 || !std::isalnum(static_cast<unsigned char>(literal[0]));
                for (std::size_t at = text.find(literal); !starts && at < nameEnd; at = text.find(literal, at + 1))
                    starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '-' || text[at - 1] == '.';
                if (starts) wordStarts.push_back(r);
            }
            QVERIFY2(passed.size() >= exactRows.size() &&
                         std::equal(wordStarts.begin(), wordStarts.end(), passed.begin()) &&
                         std::all_of(exactRows.begin(), exactRows.end(),
                                     [&](int r) { return std::find(passed.begin(), passed.end(), r) != passed.end(); }),
                     qPrintable(QStringLiteral("\"%1\": not the exact rows first").arg(step)));
            std::vector<int> once = passed;
            std::sort(once.begin(), once.end());
            QVERIFY2(std::adjacent_find(once.begin(), once.end()) == once.end(), qPrintable(step));
        }
        // Abbreviated and lower-case streets are found by what the user types in full.
        QVERIFY(typed.search(QStringLiteral("AVENIDA ")).size() >
                exact.search(QStringLiteral("AVENIDA ")).size());
        QVERIFY(typed.search(QStringLiteral("RUA ")).size() > exact.search(QStringLiteral("RUA ")).size());
    }

    // One or two letters typed only start words: neither JOANA nor JOSE is JO whole, so they tie
    // and keep their rows' order.
    void shortWordStartsWords()
    {
        StreetQuery forgiving({"RUA JOSE", "RUA JOANA"}, true);
        QCOMPARE(forgiving.search(QStringLiteral("R JO")), (std::vector<int>{0, 1}));
    }

    // A number written in words across a thousand is read whole.
    void numberWordsWithThousand()
    {
        StreetQuery forgiving({"RUA MIL NOVECENTOS E TRINTA E DOIS"}, true);
        QCOMPARE(forgiving.search(QStringLiteral("1932")), std::vector<int>{0});
        QCOMPARE(forgiving.search(QStringLiteral("932")), std::vector<int>{});
    }

    // The ordering cases give the same rows ranked on one thread or several (each ranks a range
    // of the rows, put together after).
    void orderOnAnyThreads_data() { order_data(); }
    void orderOnAnyThreads()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(std::vector<int>, shown);
        for (const int threads : {1, 3}) {
            StreetQuery forgiving(toStd(stored), true, threads);
            QVERIFY2(forgiving.search(typed) == shown, qPrintable(QStringLiteral("%1 threads").arg(threads)));
        }
    }
};

QTEST_GUILESS_MAIN(TestForgiving)
#include "tst_forgiving.moc"
