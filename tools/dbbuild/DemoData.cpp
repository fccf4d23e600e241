/*
 * Makes up a repeatable set of Brazilian address rows, one for each call of next, so the whole set
 * never has to sit in memory. next walks the UFs in table order; startUf resets the counters for
 * each one and spreads its rows evenly over its CEP range. Within a UF the rows fall into runs by
 * city, and within a city into runs by district, while streetName and districtName assemble names
 * from the word lists. A few real addresses replace generated rows once the rising CEP reaches
 * them. The position lives in the object's members between calls, so an object yields its rows
 * once and then keeps returning false.
 */
#include "dbbuild/DemoData.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace dbbuild {

namespace {

// One line of the table that drives generation. The table fills it by position, so a field moved
// or added here must be moved or added in each entry of ufs() too.
struct UfInfo {
    const char* uf;
    unsigned firstPrefix; // first five digits of the UF's CEP range
    // Inclusive: startUf adds one before taking the span, so AC's 69900 to 69999 covers 69900000
    // up to, but not including, 70000000.
    unsigned lastPrefix;
    // Row count at scale 1; startUf multiplies it by the scale. The table adds up to 711,000 rows.
    std::size_t rows;
    // Must not be empty: next reads the first entry as soon as the UF begins. The order is also
    // the order of the cities' CEP runs.
    std::vector<const char*> cities; // the capital first
};

// Built on the first call and kept until the program ends, so references into it, such as next's
// info, stay valid. The entries' order is the order in which UFs come out. SP's first prefix is
// written 1000 for 01000, as a leading zero would make the literal octal; next's formatting puts
// the zero back.
const std::vector<UfInfo>& ufs()
{
    static const std::vector<UfInfo> list = {
        {"AC", 69900, 69999, 2000, {"RIO BRANCO", "CRUZEIRO DO SUL", "SENA MADUREIRA", "TARAUACÁ"}},
        {"AL",
         57000,
         57999,
         5000,
         {"MACEIÓ", "ARAPIRACA", "PALMEIRA DOS ÍNDIOS", "PENEDO", "UNIÃO DOS PALMARES"}},
        {"AP", 68900, 68999, 1500, {"MACAPÁ", "SANTANA", "LARANJAL DO JARI", "OIAPOQUE"}},
        {"AM", 69000, 69899, 8000, {"MANAUS", "PARINTINS", "ITACOATIARA", "MANACAPURU", "COARI", "TEFÉ"}},
        {"BA",
         40000,
         48999,
         30000,
         {"SALVADOR", "FEIRA DE SANTANA", "VITÓRIA DA CONQUISTA", "CAMAÇARI", "ITABUNA", "JUAZEIRO", "ILHÉUS",
          "LAURO DE FREITAS", "JEQUIÉ", "PORTO SEGURO"}},
        {"CE",
         60000,
         63999,
         15000,
         {"FORTALEZA", "CAUCAIA", "JUAZEIRO DO NORTE", "MARACANAÚ", "SOBRAL", "CRATO", "ITAPIPOCA"}},
        {"DF",
         70000,
         72799,
         12000,
         {"BRASÍLIA", "TAGUATINGA", "CEILÂNDIA", "GAMA", "SOBRADINHO", "PLANALTINA"}},
        {"ES",
         29000,
         29999,
         12000,
         {"VITÓRIA", "VILA VELHA", "SERRA", "CARIACICA", "CACHOEIRO DE ITAPEMIRIM", "LINHARES"}},
        {"GO",
         72800,
         76799,
         20000,
         {"GOIÂNIA", "APARECIDA DE GOIÂNIA", "ANÁPOLIS", "RIO VERDE", "LUZIÂNIA", "ÁGUAS LINDAS DE GOIÁS",
          "VALPARAÍSO DE GOIÁS", "TRINDADE"}},
        {"MA",
         65000,
         65999,
         8000,
         {"SÃO LUÍS", "IMPERATRIZ", "SÃO JOSÉ DE RIBAMAR", "TIMON", "CAXIAS", "CODÓ"}},
        {"MT", 78000, 78899, 8000, {"CUIABÁ", "VÁRZEA GRANDE", "RONDONÓPOLIS", "SINOP", "TANGARÁ DA SERRA"}},
        {"MS", 79000, 79999, 8000, {"CAMPO GRANDE", "DOURADOS", "TRÊS LAGOAS", "CORUMBÁ", "PONTA PORÃ"}},
        {"MG",
         30000,
         39999,
         60000,
         {"BELO HORIZONTE", "UBERLÂNDIA", "CONTAGEM", "JUIZ DE FORA", "BETIM", "MONTES CLAROS",
          "RIBEIRÃO DAS NEVES", "UBERABA", "GOVERNADOR VALADARES", "IPATINGA", "SETE LAGOAS", "DIVINÓPOLIS",
          "SANTA LUZIA", "POÇOS DE CALDAS"}},
        {"PA",
         66000,
         68899,
         12000,
         {"BELÉM", "ANANINDEUA", "SANTARÉM", "MARABÁ", "CASTANHAL", "PARAUAPEBAS", "ABAETETUBA"}},
        {"PB",
         58000,
         58999,
         6000,
         {"JOÃO PESSOA", "CAMPINA GRANDE", "SANTA RITA", "PATOS", "BAYEUX", "SOUSA"}},
        {"PR",
         80000,
         87999,
         35000,
         {"CURITIBA", "LONDRINA", "MARINGÁ", "PONTA GROSSA", "CASCAVEL", "SÃO JOSÉ DOS PINHAIS",
          "FOZ DO IGUAÇU", "COLOMBO", "GUARAPUAVA", "PARANAGUÁ"}},
        {"PE",
         50000,
         56999,
         20000,
         {"RECIFE", "JABOATÃO DOS GUARARAPES", "OLINDA", "CARUARU", "PETROLINA", "PAULISTA",
          "CABO DE SANTO AGOSTINHO", "CAMARAGIBE", "GARANHUNS"}},
        {"PI", 64000, 64999, 5000, {"TERESINA", "PARNAÍBA", "PICOS", "PIRIPIRI", "FLORIANO"}},
        {"RJ",
         20000,
         28999,
         60000,
         {"RIO DE JANEIRO", "SÃO GONÇALO", "DUQUE DE CAXIAS", "NOVA IGUAÇU", "NITERÓI", "BELFORD ROXO",
          "CAMPOS DOS GOYTACAZES", "SÃO JOÃO DE MERITI", "PETRÓPOLIS", "VOLTA REDONDA", "MACAÉ",
          "ANGRA DOS REIS"}},
        {"RN", 59000, 59999, 6000, {"NATAL", "MOSSORÓ", "PARNAMIRIM", "SÃO GONÇALO DO AMARANTE", "CAICÓ"}},
        {"RS",
         90000,
         99999,
         40000,
         {"PORTO ALEGRE", "CAXIAS DO SUL", "CANOAS", "PELOTAS", "SANTA MARIA", "GRAVATAÍ", "VIAMÃO",
          "NOVO HAMBURGO", "SÃO LEOPOLDO", "PASSO FUNDO", "RIO GRANDE"}},
        {"RO", 76800, 76999, 4000, {"PORTO VELHO", "JI-PARANÁ", "ARIQUEMES", "VILHENA", "CACOAL"}},
        {"RR", 69300, 69399, 1500, {"BOA VISTA", "RORAINÓPOLIS", "CARACARAÍ", "PACARAIMA"}},
        {"SC",
         88000,
         89999,
         25000,
         {"FLORIANÓPOLIS", "JOINVILLE", "BLUMENAU", "SÃO JOSÉ", "CHAPECÓ", "ITAJAÍ", "CRICIÚMA",
          "JARAGUÁ DO SUL", "PALHOÇA", "LAGES", "BALNEÁRIO CAMBORIÚ"}},
        {"SP",
         1000,
         19999,
         300000,
         {"SÃO PAULO",
          "GUARULHOS",
          "CAMPINAS",
          "SÃO BERNARDO DO CAMPO",
          "SANTO ANDRÉ",
          "OSASCO",
          "SÃO JOSÉ DOS CAMPOS",
          "RIBEIRÃO PRETO",
          "SOROCABA",
          "SANTOS",
          "MAUÁ",
          "SÃO JOSÉ DO RIO PRETO",
          "MOGI DAS CRUZES",
          "DIADEMA",
          "JUNDIAÍ",
          "PIRACICABA",
          "CARAPICUÍBA",
          "BAURU",
          "ITAQUAQUECETUBA",
          "SÃO VICENTE",
          "FRANCA",
          "PRAIA GRANDE",
          "GUARUJÁ",
          "TAUBATÉ",
          "LIMEIRA",
          "SUZANO",
          "TABOÃO DA SERRA",
          "SUMARÉ",
          "BARUERI",
          "EMBU DAS ARTES",
          "SÃO CARLOS",
          "MARÍLIA",
          "INDAIATUBA",
          "COTIA",
          "AMERICANA",
          "JACAREÍ",
          "ARARAQUARA",
          "PRESIDENTE PRUDENTE",
          "HORTOLÂNDIA",
          "SANTA BÁRBARA D'OESTE",
          "ARAÇATUBA",
          "RIO CLARO",
          "ITAPEVI",
          "FERRAZ DE VASCONCELOS",
          "BRAGANÇA PAULISTA",
          "SÃO CAETANO DO SUL",
          "ITU",
          "PINDAMONHANGABA",
          "ATIBAIA",
          "BOTUCATU"}},
        {"SE",
         49000,
         49999,
         4000,
         {"ARACAJU", "NOSSA SENHORA DO SOCORRO", "LAGARTO", "ITABAIANA", "ESTÂNCIA"}},
        {"TO",
         77000,
         77999,
         3000,
         {"PALMAS", "ARAGUAÍNA", "GURUPI", "PORTO NACIONAL", "PARAÍSO DO TOCANTINS"}},
    };
    return list;
}

// A fixed address that next emits whole in place of a generated row, its fields in the same order
// as the row's: CEP, street, district, city, UF.
struct Landmark {
    // Exactly eight digits, leading zero included, because next compares it as text with the
    // generated CEP; text order matches number order only at equal length.
    const char* cep;
    const char* street;
    const char* district;
    const char* city;
    const char* uf;
};

// Well-known addresses, placed where their CEP falls.
const std::array<Landmark, 6> kLandmarks = {{
    {"01001000", "PRAÇA DA SÉ - LADO ÍMPAR", "SÉ", "SÃO PAULO", "SP"},
    {"01310100", "AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR", "BELA VISTA", "SÃO PAULO", "SP"},
    {"01310200", "AVENIDA PAULISTA - DE 1867 AO FIM - LADO ÍMPAR", "BELA VISTA", "SÃO PAULO", "SP"},
    {"04538133", "AVENIDA BRIGADEIRO FARIA LIMA - DE 3253 AO FIM", "ITAIM BIBI", "SÃO PAULO", "SP"},
    {"20040020", "RUA PRIMEIRO DE MARÇO", "CENTRO", "RIO DE JANEIRO", "RJ"},
    {"22070011", "AVENIDA ATLÂNTICA - DE 1662 A 2950", "COPACABANA", "RIO DE JANEIRO", "RJ"},
}};

// Repeats act as weights, since each entry is equally likely: RUA fills 12 of the 24 places and so
// starts half of the streets, AVENIDA an eighth, TRAVESSA a twelfth.
const std::vector<const char*> kStreetTypes = {
    "RUA",      "RUA",     "RUA",   "RUA",     "RUA",     "RUA",     "RUA",     "RUA",
    "RUA",      "RUA",     "RUA",   "RUA",     "AVENIDA", "AVENIDA", "AVENIDA", "TRAVESSA",
    "TRAVESSA", "ALAMEDA", "PRAÇA", "ESTRADA", "VIELA",   "LARGO",   "RODOVIA", "VIA"};
// Placed before a first name in three of ten streets. Title and name are drawn independently, so
// their genders need not agree.
const std::vector<const char*> kTitles = {
    "DOUTOR",   "PROFESSOR", "PROFESSORA", "PADRE",      "CORONEL",    "GENERAL",
    "MAJOR",    "CAPITÃO",   "DONA",       "ENGENHEIRO", "DEPUTADO",   "VEREADOR",
    "MARECHAL", "ALMIRANTE", "PRESIDENTE", "MAESTRO",    "JORNALISTA", "DESEMBARGADOR",
    "IRMÃ",     "FREI",      "COMENDADOR", "MONSENHOR",  "SARGENTO",   "TENENTE"};
const std::vector<const char*> kFirstNames = {
    "JOÃO",      "JOSÉ",      "ANTÔNIO",   "FRANCISCO", "CARLOS", "PAULO",     "PEDRO",    "LUCAS",
    "LUIZ",      "MARCOS",    "LUÍS",      "GABRIEL",   "RAFAEL", "DANIEL",    "MARCELO",  "BRUNO",
    "EDUARDO",   "FELIPE",    "RAIMUNDO",  "RODRIGO",   "MANOEL", "SEBASTIÃO", "BENEDITO", "GERALDO",
    "JOAQUIM",   "ARMANDO",   "OTÁVIO",    "AURÉLIO",   "IRINEU", "ÉLIO",      "MARIA",    "ANA",
    "FRANCISCA", "ANTÔNIA",   "ADRIANA",   "JULIANA",   "MÁRCIA", "FERNANDA",  "PATRÍCIA", "ALINE",
    "SANDRA",    "CONCEIÇÃO", "APARECIDA", "BENEDITA",  "HELENA", "CÉLIA",     "INÊS",     "LÚCIA",
    "GLÓRIA",    "ROSÁLIA",   "TERESA"};
// Some entries hold an apostrophe, which would end an SQL literal if pasted into one undoubled,
// and D'AVILA and D'ÁVILA differ only by an accent. Keep such entries when editing the list, so
// that the rows go on covering these cases.
const std::vector<const char*> kSurnames = {
    "SILVA",     "SANTOS",     "OLIVEIRA", "SOUZA",        "RODRIGUES", "FERREIRA",  "ALVES",      "PEREIRA",
    "LIMA",      "GOMES",      "COSTA",    "RIBEIRO",      "MARTINS",   "CARVALHO",  "ALMEIDA",    "LOPES",
    "SOARES",    "FERNANDES",  "VIEIRA",   "BARBOSA",      "ROCHA",     "DIAS",      "NASCIMENTO", "ANDRADE",
    "MOREIRA",   "NUNES",      "MARQUES",  "MACHADO",      "MENDES",    "FREITAS",   "CARDOSO",    "RAMOS",
    "GONÇALVES", "SANTANA",    "TEIXEIRA", "ARAÚJO",       "GUIMARÃES", "MAGALHÃES", "FALCÃO",     "D'AVILA",
    "D'ÁVILA",   "D'OLIVEIRA", "SANT'ANA", "D'ALESSANDRO", "BRANDÃO",   "CONCEIÇÃO", "ASSUNÇÃO",   "LEÃO",
    "PINHÃO",    "SIMÕES",     "JORDÃO",   "BRAGANÇA",     "ESTEVÃO",   "PAIXÃO",    "ROMÃO",      "QUEIRÓS",
    "LACERDA"};
// Shared by streets and districts: each entry must read well both after a street type (RUA DAS
// FLORES) and after a district kind (JARDIM DAS FLORES).
const std::vector<const char*> kPhrases = {"DAS FLORES",
                                           "DOS PINHEIROS",
                                           "DAS PALMEIRAS",
                                           "DOS IPÊS",
                                           "DAS ACÁCIAS",
                                           "DOS BANDEIRANTES",
                                           "SETE DE SETEMBRO",
                                           "QUINZE DE NOVEMBRO",
                                           "VINTE E UM DE ABRIL",
                                           "TREZE DE MAIO",
                                           "PRIMEIRO DE MAIO",
                                           "DA CONSOLAÇÃO",
                                           "DA LIBERDADE",
                                           "DA INDEPENDÊNCIA",
                                           "DA REPÚBLICA",
                                           "DO COMÉRCIO",
                                           "DA ESPERANÇA",
                                           "DOS TRABALHADORES",
                                           "DOS IMIGRANTES",
                                           "DA PAZ",
                                           "BOA VISTA",
                                           "SÃO JORGE",
                                           "SANTA CRUZ",
                                           "SÃO BENEDITO",
                                           "NOSSA SENHORA APARECIDA",
                                           "NOSSA SENHORA DE FÁTIMA",
                                           "SÃO JOÃO BATISTA",
                                           "SANTO ANTÔNIO",
                                           "TIRADENTES",
                                           "DOM PEDRO II",
                                           "DUQUE DE CAXIAS",
                                           "RUI BARBOSA",
                                           "SANTOS DUMONT",
                                           "CASTRO ALVES",
                                           "MACHADO DE ASSIS",
                                           "MONTEIRO LOBATO",
                                           "OSWALDO CRUZ",
                                           "VITAL BRASIL",
                                           "CARLOS GOMES",
                                           "JOAQUIM NABUCO",
                                           "BARÃO DE MAUÁ",
                                           "ANHANGUERA",
                                           "PIRATININGA",
                                           "ITAPURÃ",
                                           "GUAIANASES",
                                           "TAMANDARÉ",
                                           "IPIRANGA",
                                           "MOÓCA",
                                           "CAMBUÍ"};
// Weighted by repeats as the street types are: VILA and JARDIM hold three of the 13 places each.
const std::vector<const char*> kDistrictKinds = {
    "VILA",        "VILA",    "VILA",  "JARDIM", "JARDIM", "JARDIM", "PARQUE", "CONJUNTO HABITACIONAL",
    "RESIDENCIAL", "CHÁCARA", "SÍTIO", "NÚCLEO", "BAIRRO"};
// Complete names, used without a kind in front, for one district in four.
const std::vector<const char*> kDistrictPlain = {
    "CENTRO",        "BELA VISTA",     "BOA VISTA",     "CONSOLAÇÃO", "LIBERDADE",   "SÉ",
    "SANTA CECÍLIA", "CAMPOS ELÍSIOS", "BRÁS",          "PARI",       "BOM RETIRO",  "IPIRANGA",
    "CAMBUCI",       "ACLIMAÇÃO",      "MOOCA",         "TATUAPÉ",    "PENHA",       "LAPA",
    "PERDIZES",      "POMPEIA",        "BUTANTÃ",       "MORUMBI",    "SANTO AMARO", "JABAQUARA",
    "SAÚDE",         "SACOMÃ",         "ITAQUERA",      "GUAIANASES", "SÃO MATEUS",  "CIDADE DUTRA",
    "GRAJAÚ",        "PARELHEIROS",    "CAPÃO REDONDO", "CAMPO LIMPO"};

// Adds a word to a name, with a space between them only when something is already there, so a name
// never starts with a blank.
void append(std::string& s, const char* part)
{
    if (!s.empty()) s.push_back(' ');
    s += part;
}

} // namespace

// Only keeps the scale; the first UF is set up by the first call of next.
DemoData::DemoData(double scale) : m_scale(scale) {}

// The state moves on by a fixed odd constant, wrapping at 64 bits, and the result is a scrambled
// copy of it. Both the addition and the mixing can be undone, so no value comes back before all
// 2^64 states have been used. The output depends only on the starting state and the number of
// calls made.
uint64_t DemoData::random()
{
    // splitmix64: the same sequence on every platform and compiler.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Builds a type, then a phrase or a person's name, then sometimes a side or number range, for
// example RUA DOUTOR PAULO DE LIMA COSTA - LADO PAR. Adding, removing or reordering draws here
// changes the rows that follow as well, because the draws share one sequence.
std::string DemoData::streetName()
{
    std::string name = kStreetTypes[pick(kStreetTypes.size())];
    // Of ten outcomes, two give a phrase, three a titled person and five a person without title.
    switch (pick(10)) {
    case 0:
    case 1:
        append(name, kPhrases[pick(kPhrases.size())]);
        break;
    case 2:
    case 3:
    case 4:
        append(name, kTitles[pick(kTitles.size())]);
        // A titled name goes on to the first name and surnames below, so the fall-through is
        // needed: without it the street would end at the title.
        [[fallthrough]];
    default:
        append(name, kFirstNames[pick(kFirstNames.size())]);
        if (pick(3) == 0) append(name, pick(2) ? "DE" : "DA");
        append(name, kSurnames[pick(kSurnames.size())]);
        // Half of the people get a second surname, drawn independently, so it can equal the first.
        if (pick(2) == 0) append(name, kSurnames[pick(kSurnames.size())]);
        break;
    }
    // Three outcomes of twelve add a suffix; the other nine leave the name bare. The suffixes
    // carry their own leading space, hence += instead of append.
    switch (pick(12)) {
    case 0:
        name += " - LADO PAR";
        break;
    case 1:
        name += " - LADO ÍMPAR";
        break;
    case 2:
        name += " - ATÉ " + std::to_string(200 + pick(1800)) + "/" + std::to_string(201 + pick(1800));
        break;
    default:
        break;
    }
    return name;
}

// One in four is a plain name; the others join a kind with a phrase or a surname, half and half,
// such as VILA TIRADENTES or PARQUE SILVA.
std::string DemoData::districtName()
{
    if (pick(4) == 0) return kDistrictPlain[pick(kDistrictPlain.size())];
    std::string name = kDistrictKinds[pick(kDistrictKinds.size())];
    if (pick(2) == 0)
        append(name, kPhrases[pick(kPhrases.size())]);
    else
        append(name, kSurnames[pick(kSurnames.size())]);
    return name;
}

// Resets the position for the UF at m_uf, which must be a valid index into ufs(). The landmark
// bits are left alone, as they cover the whole run.
void DemoData::startUf()
{
    const UfInfo& info = ufs()[m_uf];
    m_rows = static_cast<std::size_t>(static_cast<double>(info.rows) * m_scale);
    // A small scale still leaves two rows per city, enough for every city to get a run of its own:
    // AC at scale 0.001 would have 2 rows and is raised to 8 for its four cities.
    if (m_rows < info.cities.size() * 2) m_rows = info.cities.size() * 2;
    m_row = 0;
    const uint64_t first = uint64_t(info.firstPrefix) * 1000;
    const uint64_t span = (uint64_t(info.lastPrefix) + 1) * 1000 - first;
    // Dividing by one more than the rows keeps the last slot inside the range. AC at scale 1 has
    // 100000 / 2001 = 49 CEPs per slot, and its 2000 slots use 98000 of the 100000.
    m_cepStep = span / (m_rows + 1);
    // A scale with more rows than CEPs would give a step of 0, leaving pick nothing to choose from
    // and the CEP standing still.
    if (m_cepStep < 1) m_cepStep = 1;
    m_cep = first;
    m_city = 0;
    // Zero marks that no city has begun, which makes next open the first one without moving past
    // it.
    m_cityEnd = 0;
    m_districtLeft = 0;
}

// Fills row and returns true, or returns false after the last UF and leaves row untouched. Rows
// come out in rising CEP order within a UF, apart from the few whose CEP is left empty.
bool DemoData::next(AddressRow& row)
{
    const auto& list = ufs();
    if (!m_started) {
        m_started = true;
        startUf();
    }
    while (m_row >= m_rows) {
        if (++m_uf >= list.size()) return false;
        startUf();
    }
    const UfInfo& info = list[m_uf];

    // Cities take consecutive runs of CEPs; the capital the largest.
    if (m_row >= m_cityEnd) {
        // Skipped for a UF's first row, where m_cityEnd is still 0; otherwise the capital would be
        // passed over.
        if (m_cityEnd > 0) ++m_city;
        const std::size_t left = m_rows - m_row;
        const std::size_t citiesLeft = info.cities.size() - m_city;
        // The capital takes a third plus one, later cities an equal share of what is left, and the
        // last one the remainder, so rounding loses no row. AC's 2000 rows split into 667, 444,
        // 444 and 445.
        m_cityEnd = citiesLeft <= 1 ? m_rows : m_row + (m_city == 0 ? left / 3 + 1 : left / citiesLeft);
        m_cityHeader = m_city > 0;
        // Forces a new district to be drawn, so that none runs on from one city into the next.
        m_districtLeft = 0;
    }

    char cep[16];
    // Picks a CEP at random inside the current slot; since the next row starts at the following
    // slot, CEPs rise without repeating within the UF. AC's first row lies in 69900000 to
    // 69900048, its second from 69900049. The padding to eight digits keeps SP's leading zero.
    std::snprintf(cep, sizeof cep, "%08llu", static_cast<unsigned long long>(m_cep + pick(m_cepStep)));
    m_cep += m_cepStep;
    ++m_row;

    for (std::size_t i = 0; i < kLandmarks.size(); ++i) {
        const Landmark& l = kLandmarks[i];
        // A landmark is due at the first row whose CEP has reached its own. In SP at scale 1, with
        // slots of 63, 01001000 falls in the slot 01000945 to 01001007, so it takes the 16th row
        // or, if that draw is lower, the 17th. Taking the place of a row keeps both the row count
        // and the CEP order.
        if (!(m_landmarksUsed & (1u << i)) && std::string_view(l.uf) == info.uf &&
            std::string_view(l.cep) <= cep) {
            // Bit i marks landmark i as placed; without it every later row of the UF would match
            // again.
            m_landmarksUsed |= 1u << i;
            row.fields = {l.cep, l.street, l.district, l.city, l.uf};
            return true;
        }
    }

    row.fields[3] = info.cities[m_city];
    row.fields[4] = info.uf;
    // Checked after the landmarks: if one takes a city's first row, the flag stays set and the
    // general CEP comes on the next row.
    if (m_cityHeader) {
        // A city's general CEP: no street, no district.
        m_cityHeader = false;
        row.fields[0] = cep;
        row.fields[1].reset();
        row.fields[2].reset();
        return true;
    }
    if (m_districtLeft == 0) {
        m_district = districtName();
        // A district lasts 20 to 219 rows, or less when its city ends first.
        m_districtLeft = 20 + pick(200);
    }
    --m_districtLeft;
    // About one row in 20,000 has no CEP, so readers of the data meet the empty case too. Its slot
    // is used up all the same.
    row.fields[0] = pick(20000) == 0 ? std::optional<std::string>() : std::optional<std::string>(cep);
    row.fields[1] = streetName();
    // About one row in 300 lacks its district; m_district itself is kept, so the next row of the
    // run can carry it again.
    row.fields[2] = pick(300) == 0 ? std::optional<std::string>() : std::optional<std::string>(m_district);
    return true;
}

} // namespace dbbuild
