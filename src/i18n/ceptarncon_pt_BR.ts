<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>CepTarnBase</name>
    <message>
        <source>The database Consulta CEP looks for.</source>
        <translation>O banco de dados que a Consulta CEP procura.</translation>
    </message>
    <message>
        <source>Named by Database in [Database] of the settings file &quot;%1&quot;.</source>
        <translation>Indicado por Database em [Database] do arquivo de configurações &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The place Consulta CEP looks in when no settings file names another.</source>
        <translation>O lugar em que a Consulta CEP procura quando nenhum arquivo de configurações indica outro.</translation>
    </message>
    <message>
        <source>This database is on a Firebird server. It is built on the server, by whoever looks after it, with ceptarn-mkdb (see its --help): not from this window.</source>
        <translation>Este banco de dados está num servidor Firebird. Ele é criado no servidor, por quem cuida dele, com o ceptarn-mkdb (veja o --help dele): não por esta janela.</translation>
    </message>
    <message>
        <source>The settings of Consulta CEP cannot be read, so it is not known where its database goes: %1</source>
        <translation>As configurações da Consulta CEP não podem ser lidas, por isso não se sabe onde fica o banco de dados: %1</translation>
    </message>
    <message>
        <source>%1: a TSV file of addresses (CEP, LOGRADOURO, BAIRRO, CIDADE, UF).</source>
        <translation>%1: um arquivo TSV de endereços (CEP, LOGRADOURO, BAIRRO, CIDADE, UF).</translation>
    </message>
    <message>
        <source>%1: the postal directory (its edition is not in the name).</source>
        <translation>%1: o diretório postal (a edição não está no nome).</translation>
    </message>
    <message>
        <source>%1: the postal directory, edition %2.</source>
        <translation>%1: o diretório postal, edição %2.</translation>
    </message>
    <message>
        <source>%1: a monthly update of the postal directory (its month is not in the name).</source>
        <translation>%1: uma atualização mensal do diretório postal (o mês não está no nome).</translation>
    </message>
    <message>
        <source>%1: the monthly update of %2 of the postal directory.</source>
        <translation>%1: a atualização mensal de %2 do diretório postal.</translation>
    </message>
    <message>
        <source>%1: the open CEP dump.</source>
        <translation>%1: o dump aberto de CEPs.</translation>
    </message>
    <message>
        <source>%1 holds neither the postal directory&apos;s tables, nor its monthly update, nor the open CEP dump&apos;s files.</source>
        <translation>%1 não contém as tabelas do diretório postal, nem a atualização mensal dele, nem os arquivos do dump aberto de CEPs.</translation>
    </message>
    <message>
        <source>Address database</source>
        <translation>Base de CEPs</translation>
    </message>
    <message>
        <source>The postal directory, its monthly update, or the open CEP dump</source>
        <translation>O diretório postal, a atualização mensal dele, ou o dump aberto de CEPs</translation>
    </message>
    <message>
        <source>Zip files (*.zip *.ZIP);;All files (*)</source>
        <translation>Arquivos zip (*.zip *.ZIP);;Todos os arquivos (*)</translation>
    </message>
    <message>
        <source>The folder the postal directory, its update or the CEP dump was unpacked to</source>
        <translation>A pasta em que o diretório postal, a atualização dele ou o dump de CEPs foi descompactado</translation>
    </message>
    <message>
        <source>Where the database goes</source>
        <translation>Onde fica o banco de dados</translation>
    </message>
    <message>
        <source>What to build it from</source>
        <translation>De onde criá-lo</translation>
    </message>
    <message>
        <source>From a &amp;file or folder: the postal directory (eDNE_Basico_YYMM.zip), its monthly update (eDNE_Delta_Basico_YYMM.zip), or the open CEP dump</source>
        <translation>De um &amp;arquivo ou pasta: o diretório postal (eDNE_Basico_AAMM.zip), a atualização mensal dele (eDNE_Delta_Basico_AAMM.zip) ou o dump aberto de CEPs</translation>
    </message>
    <message>
        <source>&amp;Zip file…</source>
        <translation>Arquivo &amp;zip…</translation>
    </message>
    <message>
        <source>F&amp;older…</source>
        <translation>&amp;Pasta…</translation>
    </message>
    <message>
        <source>The &amp;demo addresses: made up, to try the program</source>
        <translation>Os endereços de &amp;demonstração: inventados, para experimentar o programa</translation>
    </message>
    <message>
        <source>&amp;Replace the database that is there (only once the new one is complete)</source>
        <translation>&amp;Substituir o banco de dados que está lá (só quando o novo estiver completo)</translation>
    </message>
    <message>
        <source>&amp;Build</source>
        <translation>&amp;Criar</translation>
    </message>
    <message>
        <source>Ca&amp;ncel</source>
        <translation>Ca&amp;ncelar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fechar</translation>
    </message>
    <message>
        <source>There is no database there yet.</source>
        <translation>Ainda não há banco de dados lá.</translation>
    </message>
    <message>
        <source>Looking at the database that is there…</source>
        <translation>Examinando o banco de dados que está lá…</translation>
    </message>
    <message>
        <source>A database is there (written %1), from a build that does not record its source.</source>
        <translation>Há um banco de dados lá (gravado em %1), de uma criação que não registra a origem.</translation>
    </message>
    <message>
        <source>A database is there (written %1): it holds %2.</source>
        <translation>Há um banco de dados lá (gravado em %1): ele contém %2.</translation>
    </message>
    <message>
        <source>A database is there (written %1), but it cannot be read: %2</source>
        <translation>Há um banco de dados lá (gravado em %1), mas ele não pode ser lido: %2</translation>
    </message>
    <message>
        <source>Choose the zip or the folder to build from.</source>
        <translation>Escolha o zip ou a pasta de onde criar.</translation>
    </message>
    <message>
        <source>An update applies to a database built from the postal directory: there is none here yet.</source>
        <translation>Uma atualização se aplica a um banco de dados criado do diretório postal: ainda não há nenhum aqui.</translation>
    </message>
    <message>
        <source>A database is there already: tick &quot;Replace&quot; to build a new one in its place.</source>
        <translation>Já há um banco de dados lá: marque &quot;Substituir&quot; para criar um novo no lugar dele.</translation>
    </message>
    <message>
        <source>Apply the &amp;update</source>
        <translation>Aplicar a a&amp;tualização</translation>
    </message>
    <message>
        <source>Applying the update…</source>
        <translation>Aplicando a atualização…</translation>
    </message>
    <message>
        <source>Building the database…</source>
        <translation>Criando o banco de dados…</translation>
    </message>
    <message>
        <source>%1 rows read; %2 of %3 written</source>
        <translation>%1 linhas lidas; %2 de %3 gravadas</translation>
    </message>
    <message>
        <source>%1 rows read</source>
        <translation>%1 linhas lidas</translation>
    </message>
    <message>
        <source>Done: the database is at &quot;%1&quot;.</source>
        <translation>Pronto: o banco de dados está em &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Close this window: Consulta CEP opens on it.</source>
        <translation>Feche esta janela: a Consulta CEP abre com ele.</translation>
    </message>
    <message>
        <source>The database at &quot;%1&quot; is as it was.</source>
        <translation>O banco de dados em &quot;%1&quot; continua como estava.</translation>
    </message>
    <message>
        <source>No database was made.</source>
        <translation>Nenhum banco de dados foi criado.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Cancelado.</translation>
    </message>
    <message>
        <source>The database could not be built.</source>
        <translation>Não foi possível criar o banco de dados.</translation>
    </message>
    <message>
        <source>Check that the file or folder is the one the postal service or the CEP dump gives, as downloaded (a zip that did not download whole cannot be read: download it again), and build again.</source>
        <translation>Confira se o arquivo ou a pasta é o que os Correios ou o dump de CEPs fornecem, como foi baixado (um zip que não baixou inteiro não pode ser lido: baixe-o de novo), e crie de novo.</translation>
    </message>
</context>
<context>
    <name>ClientLibrary</name>
    <message>
        <source>Cannot load the Firebird client library &quot;%1&quot;: the file does not exist</source>
        <translation>Não foi possível carregar a biblioteca cliente do Firebird &quot;%1&quot;: o arquivo não existe</translation>
    </message>
    <message>
        <source>Cannot load the Firebird client library &quot;%1&quot;: %2</source>
        <translation>Não foi possível carregar a biblioteca cliente do Firebird &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a Firebird 3 client library (fb_get_master_interface is missing)</source>
        <translation>&quot;%1&quot; não é uma biblioteca cliente do Firebird 3 (falta fb_get_master_interface)</translation>
    </message>
    <message>
        <source>The Firebird client library &quot;%1&quot; did not start</source>
        <translation>A biblioteca cliente do Firebird &quot;%1&quot; não iniciou</translation>
    </message>
    <message>
        <source>Unknown database error</source>
        <translation>Erro desconhecido do banco de dados</translation>
    </message>
</context>
<context>
    <name>Connection</name>
    <message>
        <source>The address database &quot;%1&quot; cannot be opened by the user &quot;%2&quot;: the folder &quot;%3&quot; (%4) does not let this user through (it lacks the search permission, x). A desk user needs search permission on every folder above the file and read permission on the file; as the folder&apos;s owner: chmod o+x &quot;%3&quot;, or add %2 to the folder&apos;s group.</source>
        <translation>O banco de dados de endereços &quot;%1&quot; não pode ser aberto pelo usuário &quot;%2&quot;: a pasta &quot;%3&quot; (%4) não deixa esse usuário passar (falta a permissão de busca, x). Um usuário das estações precisa de permissão de busca em todas as pastas acima do arquivo e de permissão de leitura no arquivo; como dono da pasta: chmod o+x &quot;%3&quot;, ou inclua %2 no grupo da pasta.</translation>
    </message>
    <message>
        <source>The address database &quot;%1&quot; cannot be opened by the user &quot;%2&quot;: the file (%3) does not let this user read it (it lacks the read permission, r). A desk user needs read permission on the file; a read-only build is readable by all who may read its folder (ceptarn-mkdb makes one unless given --writable); else, as the file&apos;s owner: chmod o+r &quot;%1&quot;, or add %2 to the file&apos;s group.</source>
        <translation>O banco de dados de endereços &quot;%1&quot; não pode ser aberto pelo usuário &quot;%2&quot;: o arquivo (%3) não deixa esse usuário lê-lo (falta a permissão de leitura, r). Um usuário das estações precisa de permissão de leitura no arquivo; um banco somente leitura pode ser lido por todos que podem ler a sua pasta (o ceptarn-mkdb cria um assim, a menos que receba --writable); senão, como dono do arquivo: chmod o+r &quot;%1&quot;, ou inclua %2 no grupo do arquivo.</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; is a file on this computer, which needs a Firebird server running here. To read it from the office&apos;s server, name the server in CepTarnCon.ini as Database=host/port:path, for example Database=servidor/3050:C:\CepTarnCon\Dados\CEPTARN.FDB</source>
        <translation>O banco de dados &quot;%1&quot; é um arquivo neste computador, o que exige um servidor Firebird em execução aqui. Para lê-lo do servidor do escritório, indique o servidor no CepTarnCon.ini como Database=servidor/porta:caminho, por exemplo Database=servidor/3050:C:\CepTarnCon\Dados\CEPTARN.FDB</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; cannot be written here (read-only media or its permissions) and is not marked read-only. Use a read-only build: ceptarn-mkdb makes one unless given --writable, and a writable copy is marked read-only with: gfix -user SYSDBA -mode read_only FILE</source>
        <translation>O banco de dados &quot;%1&quot; não pode ser gravado aqui (mídia somente leitura ou permissões do arquivo) e não está marcado como somente leitura. Use uma versão somente leitura: o ceptarn-mkdb cria uma, a menos que receba --writable, e uma cópia gravável é marcada como somente leitura com: gfix -user SYSDBA -mode read_only ARQUIVO</translation>
    </message>
    <message>
        <source>The database server refused the user name &quot;%1&quot; or its password. Check User_Name and Password in [Database] of the settings file &quot;%2&quot;.</source>
        <translation>O servidor do banco de dados recusou o usuário &quot;%1&quot; ou a sua senha. Confira User_Name e Password em [Database] do arquivo de configurações &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>No Firebird server answers at %1, port %2 (Database in [Database] of the settings file &quot;%3&quot;).</source>
        <translation>Nenhum servidor Firebird responde em %1, porta %2 (Database em [Database] do arquivo de configurações &quot;%3&quot;).</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; is a file on this computer, which the program opens itself, without a server: write Database=%1 there.</source>
        <translation>O banco de dados &quot;%1&quot; é um arquivo deste computador, que o próprio programa abre, sem servidor: escreva lá Database=%1.</translation>
    </message>
    <message>
        <source>Check that the server runs there and that its port is open to this computer, or correct Database.</source>
        <translation>Confira se o servidor está rodando lá e se a sua porta está aberta para este computador, ou corrija Database.</translation>
    </message>
    <message>
        <source>The server %1 has no database file &quot;%2&quot; (Database in [Database] of the settings file &quot;%3&quot; names it; the path is the file&apos;s on the server). Correct the path, or make the database there with ceptarn-mkdb, the server&apos;s SYSDBA password in ISC_PASSWORD, from the postal service&apos;s address directory or the demo addresses:
  %4 eDNE_Basico.zip %5
  %4 --demo %5</source>
        <translation>O servidor %1 não tem o arquivo de banco de dados &quot;%2&quot; (indicado por Database em [Database] do arquivo de configurações &quot;%3&quot;; o caminho é o do arquivo no servidor). Corrija o caminho, ou crie lá o banco de dados com o ceptarn-mkdb, com a senha do SYSDBA do servidor em ISC_PASSWORD, a partir do diretório postal de endereços ou dos endereços de demonstração:
  %4 eDNE_Basico.zip %5
  %4 --demo %5</translation>
    </message>
    <message>
        <source>There is no address database at &quot;%1&quot; (the settings file in use: &quot;%2&quot;). Correct Database in [Database] there, or make the database with ceptarn-mkdb, from the postal service&apos;s address directory or the demo addresses:
  %3 eDNE_Basico.zip %4
  %3 --demo %4</source>
        <translation>Não há banco de dados de endereços em &quot;%1&quot; (o arquivo de configurações em uso: &quot;%2&quot;). Corrija Database em [Database] nele, ou crie o banco de dados com o ceptarn-mkdb, a partir do diretório postal de endereços ou dos endereços de demonstração:
  %3 eDNE_Basico.zip %4
  %3 --demo %4</translation>
    </message>
    <message>
        <source>The user %1 may not read the table %2. Give it the right in the database: build the database with ceptarn-mkdb --grant-select %1 (the right comes with each build), or log in as a user that may read it (User_Name and Password in [Database] of the settings file &quot;%3&quot;).</source>
        <translation>O usuário %1 não pode ler a tabela %2. Dê a ele o direito no banco de dados: crie o banco de dados com ceptarn-mkdb --grant-select %1 (o direito vem com cada criação), ou entre como um usuário que possa lê-la (User_Name e Password em [Database] do arquivo de configurações &quot;%3&quot;).</translation>
    </message>
    <message>
        <source>There is no address database at &quot;%1&quot;. Make one with ceptarn-mkdb, from the postal service&apos;s address directory or the demo addresses:
  %2 eDNE_Basico.zip %3
  %2 --demo %3</source>
        <translation>Não há banco de dados de endereços em &quot;%1&quot;. Crie um com o ceptarn-mkdb, a partir do diretório postal de endereços ou dos endereços de demonstração:
  %2 eDNE_Basico.zip %3
  %2 --demo %3</translation>
    </message>
    <message>
        <source>The address database &quot;%1&quot; is a folder, not a database file: name the file in it, for example &quot;%2&quot;.</source>
        <translation>O banco de dados de endereços &quot;%1&quot; é uma pasta, não um arquivo de banco de dados: indique o arquivo dentro dela, por exemplo &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The address database &quot;%1&quot; is a device or another special file, not a database file.</source>
        <translation>O banco de dados de endereços &quot;%1&quot; é um dispositivo ou outro arquivo especial, não um arquivo de banco de dados.</translation>
    </message>
</context>
<context>
    <name>EngineSettings</name>
    <message>
        <source>The address database &quot;%1&quot; is writable (not marked read-only), and the database engine&apos;s lock folder &quot;%2&quot; is not open to the user &quot;%3&quot;, so this user cannot open it.

Either add %3 to the engine&apos;s group (as root: adduser %3 firebird; then log out and in again), or use a read-only build of the database: ceptarn-mkdb builds one unless given --writable, and an existing file is made read-only (by its owner, with no one using it) with: gfix -user SYSDBA -mode read_only &quot;%1&quot;</source>
        <translation>O banco de dados de endereços &quot;%1&quot; é gravável (não está marcado como somente leitura) e a pasta de travas do motor de banco de dados, &quot;%2&quot;, não está aberta ao usuário &quot;%3&quot;; por isso, este usuário não pode abri-lo.

Adicione %3 ao grupo do motor (como root: adduser %3 firebird; depois saia da sessão e entre de novo) ou use uma versão somente leitura do banco de dados: o ceptarn-mkdb cria uma, a menos que receba --writable, e um arquivo existente passa a ser somente leitura (pelo dono, sem ninguém usando) com: gfix -user SYSDBA -mode read_only &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Unknown error</source>
        <translation>Erro desconhecido</translation>
    </message>
</context>
<context>
    <name>FilteredRows</name>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>Campo &apos;%1&apos; não encontrado</translation>
    </message>
</context>
<context>
    <name>FirstRunBox</name>
    <message>
        <source>&amp;Make the address database…</source>
        <translation>&amp;Criar a base de CEPs…</translation>
    </message>
    <message>
        <source>C&amp;opy the commands</source>
        <translation>C&amp;opiar os comandos</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fechar</translation>
    </message>
    <message>
        <source>The commands are on the clipboard: paste them into cmd (or a terminal).</source>
        <translation>Os comandos estão na área de transferência: cole-os no cmd (ou num terminal).</translation>
    </message>
    <message>
        <source>The address database&apos;s window is open: build the database there, then close it.</source>
        <translation>A janela Base de CEPs está aberta: crie o banco de dados nela e depois feche-a.</translation>
    </message>
    <message>
        <source>The address database&apos;s window (%1) could not be started: %2. The commands above make the database as well.</source>
        <translation>A janela Base de CEPs (%1) não pôde ser aberta: %2. Os comandos acima também criam o banco de dados.</translation>
    </message>
    <message>
        <source>No database was made at &quot;%1&quot;.</source>
        <translation>Nenhum banco de dados foi criado em &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>FoundCount</name>
    <message>
        <source>no UF in the UF box: choose one</source>
        <translation>nenhuma UF na caixa da UF: escolha uma</translation>
    </message>
    <message>
        <source>%1 is not a UF</source>
        <translation>%1 não é uma UF</translation>
    </message>
    <message>
        <source>%1: type a CEP or a street to search it</source>
        <translation>%1: digite um CEP ou um logradouro para buscar nela</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>The settings file &quot;%1&quot; cannot be read</source>
        <translation>O arquivo de configurações &quot;%1&quot; não pode ser lido</translation>
    </message>
    <message>
        <source>Line %1 of the settings file &quot;%2&quot; is not a setting (Key=Value), a [Group] or a comment</source>
        <translation>A linha %1 do arquivo de configurações &quot;%2&quot; não é uma configuração (Chave=Valor), um [Grupo] nem um comentário</translation>
    </message>
    <message>
        <source>%1 in [%2] of %3 is given twice, on lines %4 and %5: keep one of them</source>
        <translation>%1 em [%2] de %3 aparece duas vezes, nas linhas %4 e %5: deixe só uma delas</translation>
    </message>
</context>
<context>
    <name>Program</name>
    <message>
        <source>There is no address database at &quot;%1&quot;.</source>
        <translation>Não há banco de dados de endereços em &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>It is named by Database in [Database] of the settings file &quot;%1&quot;.</source>
        <translation>Ele é indicado por Database em [Database] do arquivo de configurações &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; names no database (Database in [Database]), so the program looks in its default place.</source>
        <translation>O arquivo de configurações &quot;%1&quot; não indica banco de dados (Database em [Database]); por isso, o programa procura no local padrão.</translation>
    </message>
    <message>
        <source>No settings file names one, so the program looks in its default place. It looked for a settings file at:
%1</source>
        <translation>Nenhum arquivo de configurações indica um banco de dados; por isso, o programa procura no local padrão. Ele procurou um arquivo de configurações em:
%1</translation>
    </message>
    <message>
        <source>Make one with ceptarn-mkdb, from the postal service&apos;s address directory (its zip or folder), from the open CEP dump (its folder of CSV files), or from the demo addresses:
  %2 eDNE_Basico.zip %1
  %2 cepaberto-folder %1
  %2 --demo %1</source>
        <translation>Crie um com o ceptarn-mkdb, a partir do diretório postal de endereços (o zip ou a pasta), do dump aberto de CEPs (a pasta de arquivos CSV) ou dos endereços de demonstração:
  %2 eDNE_Basico.zip %1
  %2 pasta-do-cepaberto %1
  %2 --demo %1</translation>
    </message>
    <message>
        <source>A database file on this computer needs a Firebird server running here. To read the office&apos;s server instead, name it in CepTarnCon.ini as Database=host/port:path, for example Database=servidor/3050:C:\CepTarnCon\Dados\CEPTARN.FDB</source>
        <translation>Um arquivo de banco de dados neste computador exige um servidor Firebird em execução aqui. Para ler do servidor do escritório, indique-o no CepTarnCon.ini como Database=servidor/porta:caminho, por exemplo Database=servidor/3050:C:\CepTarnCon\Dados\CEPTARN.FDB</translation>
    </message>
    <message>
        <source>Database error: %1</source>
        <translation>Erro de banco de dados: %1</translation>
    </message>
    <message>
        <source>Settings error: %1</source>
        <translation>Erro nas configurações: %1</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not read: the program reads only CepTarnCon.ini. If it holds your settings, rename it to CepTarnCon.ini (Windows may hide the extension that Notepad added).</source>
        <translation>O arquivo &quot;%1&quot; não é lido: o programa lê apenas CepTarnCon.ini. Se ele guarda as suas configurações, renomeie-o para CepTarnCon.ini (o Windows pode esconder a extensão que o Bloco de Notas acrescentou).</translation>
    </message>
</context>
<context>
    <name>RowFetch</name>
    <message>
        <source>The column %1 cannot be read as text (its type is %2).</source>
        <translation>A coluna %1 não pode ser lida como texto (o seu tipo é %2).</translation>
    </message>
    <message>
        <source>The database described the column %1 outside the rows it sends (%2 bytes at %3 in a row of %4 bytes).</source>
        <translation>O banco de dados descreveu a coluna %1 fora das linhas que envia (%2 bytes em %3 numa linha de %4 bytes).</translation>
    </message>
    <message>
        <source>The value of the column %1 in row %2 is %3 bytes long, but the column holds at most %4: the database file is damaged.</source>
        <translation>O valor da coluna %1 na linha %2 tem %3 bytes, mas a coluna comporta no máximo %4: o arquivo do banco de dados está danificado.</translation>
    </message>
</context>
<context>
    <name>RowStore</name>
    <message>
        <source>The rows of this query are too large to hold in memory</source>
        <translation>As linhas desta consulta são grandes demais para caber na memória</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>%1 in [%2] of %3 %4</source>
        <comment>key, group, file, why</comment>
        <translation>%1 em [%2] de %3 %4</translation>
    </message>
    <message>
        <source>is not a number of seconds (1 to 3600)</source>
        <translation>não é um número de segundos (de 1 a 3600)</translation>
    </message>
    <message>
        <source>is not a number of megabytes (0 to 1048576)</source>
        <translation>não é um número de megabytes (de 0 a 1048576)</translation>
    </message>
    <message>
        <source>is not yes or no</source>
        <translation>não é yes nem no</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>está vazio</translation>
    </message>
    <message>
        <source>is not a host name (such as www.example.com)</source>
        <translation>não é um nome de host (como www.exemplo.com.br)</translation>
    </message>
    <message>
        <source>[%1] on line %2 of %3 is not a section of the settings, which are: %4.</source>
        <translation>[%1] na linha %2 de %3 não é uma seção das configurações, que são: %4.</translation>
    </message>
    <message>
        <source>Did you mean [%1]?</source>
        <translation>Quis dizer [%1]?</translation>
    </message>
    <message>
        <source>%1 in [%2] of %3 (line %4) is not a setting of [%2], which has: %5.</source>
        <translation>%1 em [%2] de %3 (linha %4) não é uma configuração de [%2], que tem: %5.</translation>
    </message>
    <message>
        <source>%1 on line %2 of %3 is not under a section of the settings (%4).</source>
        <translation>%1 na linha %2 de %3 não está sob uma seção das configurações (%4).</translation>
    </message>
    <message>
        <source>%1 belongs in [%2].</source>
        <translation>%1 fica em [%2].</translation>
    </message>
    <message>
        <source>Did you mean %1?</source>
        <translation>Quis dizer %1?</translation>
    </message>
    <message>
        <source>Did you mean %1 in [%2]?</source>
        <translation>Quis dizer %1 em [%2]?</translation>
    </message>
</context>
<context>
    <name>UfCache</name>
    <message>
        <source>the folder &quot;%1&quot; cannot be made (%2)</source>
        <translation>a pasta &quot;%1&quot; não pode ser criada (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>&quot;%1&quot; não é uma pasta</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; belongs to another user</source>
        <translation>a pasta &quot;%1&quot; pertence a outro usuário</translation>
    </message>
    <message>
        <source>other users may write in the folder &quot;%1&quot;</source>
        <translation>outros usuários podem gravar na pasta &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; cannot be written</source>
        <translation>a pasta &quot;%1&quot; não pode ser gravada</translation>
    </message>
    <message>
        <source>The addresses loaded are not kept for the next start: %1.</source>
        <translation>Os endereços carregados não ficam guardados para a próxima vez: %1.</translation>
    </message>
</context>
<context>
    <name>UfLoader</name>
    <message>
        <source>The address database &quot;%1&quot; did not answer within %2 s (sending the addresses of %3).</source>
        <translation>O banco de dados de endereços &quot;%1&quot; não respondeu em %2 s (enviando os endereços de %3).</translation>
    </message>
    <message>
        <source>The database server &quot;%1&quot; did not answer within %2 s (sending the addresses of %3).</source>
        <translation>O servidor de banco de dados &quot;%1&quot; não respondeu em %2 s (enviando os endereços de %3).</translation>
    </message>
    <message>
        <source>The address database &quot;%1&quot; did not answer within %2 s (opening it).</source>
        <translation>O banco de dados de endereços &quot;%1&quot; não respondeu em %2 s (ao abri-lo).</translation>
    </message>
    <message>
        <source>The database server &quot;%1&quot; did not answer within %2 s (connecting).</source>
        <translation>O servidor de banco de dados &quot;%1&quot; não respondeu em %2 s (conectando).</translation>
    </message>
    <message>
        <source>Reading the addresses of %1 from the address database &quot;%2&quot; failed:
%3</source>
        <translation>Falha ao ler os endereços de %1 do banco de dados de endereços &quot;%2&quot;:
%3</translation>
    </message>
    <message>
        <source>Reading the address database &quot;%1&quot; failed:
%2</source>
        <translation>Falha ao ler o banco de dados de endereços &quot;%1&quot;:
%2</translation>
    </message>
    <message>
        <source>Connecting to the address database &quot;%1&quot; failed:
%2</source>
        <translation>Falha ao conectar ao banco de dados de endereços &quot;%1&quot;:
%2</translation>
    </message>
    <message>
        <source>Opening the address database &quot;%1&quot; failed:
%2</source>
        <translation>Falha ao abrir o banco de dados de endereços &quot;%1&quot;:
%2</translation>
    </message>
</context>
<context>
    <name>UfRows</name>
    <message>
        <source>en_US</source>
        <comment>the locale of the notes&apos; numbers</comment>
        <translation>pt_BR</translation>
    </message>
    <message>
        <source>Loading the addresses of %1…</source>
        <translation>Carregando os endereços de %1…</translation>
    </message>
    <message>
        <source>The connection dropped at %1 with %2 received; starting again:</source>
        <translation>A ligação caiu às %1 com %2 recebidos; recomeçando:</translation>
    </message>
    <message>
        <source>The connection dropped at %1 with %2 received; starting again…</source>
        <translation>A ligação caiu às %1 com %2 recebidos; recomeçando…</translation>
    </message>
    <message>
        <source>%1 received</source>
        <translation>%1 recebidos</translation>
    </message>
    <message>
        <source>%1 of %2 (%3%)</source>
        <translation>%1 de %2 (%3%)</translation>
    </message>
    <message>
        <source>Addresses of %1 received (%2); preparing the search…</source>
        <translation>Endereços de %1 recebidos (%2); preparando a pesquisa…</translation>
    </message>
</context>
<context>
    <name>ceptarn-mkdb</name>
    <message>
        <source>&quot;%1&quot; is not a user name: use letters, digits, _ and $, a letter first, at most 31 characters</source>
        <translation>&quot;%1&quot; não é um nome de usuário: use letras, dígitos, _ e $, começando por uma letra, com no máximo 31 caracteres</translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot;</source>
        <translation>opção desconhecida &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 precisa de um valor</translation>
    </message>
    <message>
        <source>unknown input form &quot;%1&quot;</source>
        <translation>forma de entrada desconhecida &quot;%1&quot;</translation>
    </message>
    <message>
        <source>unknown character set &quot;%1&quot;</source>
        <translation>conjunto de caracteres desconhecido &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--demo takes only OUTPUT</source>
        <translation>--demo recebe apenas SAÍDA</translation>
    </message>
    <message>
        <source>INPUT and OUTPUT are needed</source>
        <translation>ENTRADA e SAÍDA são necessárias</translation>
    </message>
    <message>
        <source>.</source>
        <comment>decimal point</comment>
        <translation>,</translation>
    </message>
    <message numerus="yes">
        <source>wrote %1 addresses to %2 in %3 s (%4 rows/s)</source>
        <translation>
            <numerusform>gravou %1 endereço em %2 (%3 s, %4 linhas/s)</numerusform>
            <numerusform>gravou %1 endereços em %2 (%3 s, %4 linhas/s)</numerusform>
        </translation>
    </message>
    <message>
        <source>Column widths (characters):</source>
        <translation>Larguras das colunas (caracteres):</translation>
    </message>
    <message>
        <source>cannot tell what &quot;%1&quot; holds (neither the directory&apos;s tables nor the dump&apos;s files); give --from</source>
        <translation>não foi possível saber o que &quot;%1&quot; contém (nem as tabelas do diretório, nem os arquivos do dump); use --from</translation>
    </message>
    <message>
        <source>addresses</source>
        <translation>endereços</translation>
    </message>
    <message>
        <source>reading</source>
        <translation>lendo</translation>
    </message>
    <message>
        <source>text that is not valid UTF-8, read as Windows-1252</source>
        <translation>texto que não é UTF-8 válido, lido como Windows-1252</translation>
    </message>
    <message>
        <source>The longest values of the columns together (%1 bytes) do not fit in a Firebird row of 64 KB</source>
        <translation>Os valores mais longos das colunas juntos (%1 bytes) não cabem em uma linha do Firebird de 64 KB</translation>
    </message>
    <message>
        <source>%1 has a character that Windows-1252 cannot hold</source>
        <translation>%1 tem um caractere que o Windows-1252 não comporta</translation>
    </message>
    <message>
        <source>%1 is longer than its column</source>
        <translation>%1 é mais longo que a sua coluna</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists; use --force to replace it</source>
        <translation>&quot;%1&quot; já existe; use --force para substituí-lo</translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation>linha %1: %2</translation>
    </message>
    <message>
        <source>writing</source>
        <translation>gravando</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>Não foi possível gravar &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>a line with too few &quot;@&quot;-separated fields</source>
        <translation>uma linha com poucos campos separados por &quot;@&quot;</translation>
    </message>
    <message>
        <source>the localities: the city of every row, and the towns with one CEP for all</source>
        <translation>as localidades: a cidade de cada linha e as cidades com um único CEP</translation>
    </message>
    <message>
        <source>the districts of the streets, large users and postal units</source>
        <translation>os bairros dos logradouros, grandes usuários e unidades operacionais</translation>
    </message>
    <message>
        <source>the large users: firms and buildings with a CEP of their own</source>
        <translation>os grandes usuários: empresas e edifícios com CEP próprio</translation>
    </message>
    <message>
        <source>the postal units</source>
        <translation>as unidades postais</translation>
    </message>
    <message>
        <source>the community post boxes</source>
        <translation>as caixas postais comunitárias</translation>
    </message>
    <message>
        <source>%1, for %2</source>
        <comment>a table the directory lacks</comment>
        <translation>%1, para %2</translation>
    </message>
    <message>
        <source>LOG_LOGRADOURO_XX.TXT (one per UF), for the streets</source>
        <translation>LOG_LOGRADOURO_XX.TXT (um por UF), para os logradouros</translation>
    </message>
    <message>
        <source>the directory lacks these tables:</source>
        <translation>faltam estas tabelas no diretório:</translation>
    </message>
    <message>
        <source>no street file (LOG_LOGRADOURO_XX.TXT) for %1</source>
        <translation>nenhum arquivo de logradouros (LOG_LOGRADOURO_XX.TXT) para %1</translation>
    </message>
    <message>
        <source>large users</source>
        <translation>grandes usuários</translation>
    </message>
    <message>
        <source>postal units</source>
        <translation>unidades operacionais</translation>
    </message>
    <message>
        <source>community boxes</source>
        <translation>caixas comunitárias</translation>
    </message>
    <message>
        <source>localities</source>
        <translation>localidades</translation>
    </message>
    <message>
        <source>a locality number given twice (the first is used)</source>
        <translation>um número de localidade repetido (vale o primeiro)</translation>
    </message>
    <message>
        <source>districts</source>
        <translation>bairros</translation>
    </message>
    <message>
        <source>a district number given twice (the first is used)</source>
        <translation>um número de bairro repetido (vale o primeiro)</translation>
    </message>
    <message>
        <source>its locality is not in LOG_LOCALIDADE: city left empty</source>
        <translation>a localidade não está em LOG_LOCALIDADE: cidade deixada vazia</translation>
    </message>
    <message>
        <source>its district is not in LOG_BAIRRO: district left empty</source>
        <translation>o bairro não está em LOG_BAIRRO: bairro deixado vazio</translation>
    </message>
    <message>
        <source>single-CEP localities</source>
        <translation>localidades de CEP único</translation>
    </message>
    <message>
        <source>its parent locality is not in LOG_LOCALIDADE: city left empty</source>
        <translation>a localidade superior não está em LOG_LOCALIDADE: cidade deixada vazia</translation>
    </message>
    <message>
        <source>streets</source>
        <translation>logradouros</translation>
    </message>
    <message>
        <source>a line with too few comma-separated fields</source>
        <translation>uma linha com poucos campos separados por vírgula</translation>
    </message>
    <message>
        <source>states.csv, for the UF of every address</source>
        <translation>states.csv, para a UF de cada endereço</translation>
    </message>
    <message>
        <source>cities.csv, for the city names</source>
        <translation>cities.csv, para os nomes das cidades</translation>
    </message>
    <message>
        <source>xx.cepaberto_parte_N.csv (per UF), for the addresses</source>
        <translation>xx.cepaberto_parte_N.csv (por UF), para os endereços</translation>
    </message>
    <message>
        <source>the dump lacks these files:</source>
        <translation>faltam estes arquivos no dump:</translation>
    </message>
    <message>
        <source>no street name: street left empty</source>
        <translation>sem nome de logradouro: logradouro deixado vazio</translation>
    </message>
    <message>
        <source>its city id is not in cities.csv: city left empty</source>
        <translation>o id da cidade não está em cities.csv: cidade deixada vazia</translation>
    </message>
    <message>
        <source>its state id is not in states.csv: UF taken from the file name</source>
        <translation>o id do estado não está em states.csv: UF tirada do nome do arquivo</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>observação: %1</translation>
    </message>
    <message>
        <source>Skipped:</source>
        <translation>Descartadas:</translation>
    </message>
    <message>
        <source>Kept with what could be known:</source>
        <translation>Mantidas com o que se pôde saber:</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>linha %1</translation>
    </message>
    <message>
        <source>,</source>
        <comment>thousands separator</comment>
        <translation>.</translation>
    </message>
    <message>
        <source>%1: %2 of %3 rows</source>
        <translation>%1: %2 de %3 linhas</translation>
    </message>
    <message>
        <source>%1: %2 rows</source>
        <translation>%1: %2 linhas</translation>
    </message>
    <message>
        <source>%1, %2 rows/s</source>
        <translation>%1, %2 linhas/s</translation>
    </message>
    <message>
        <source>CEP of seven digits, its leading zero put back</source>
        <translation>CEP de sete dígitos, com o zero inicial reposto</translation>
    </message>
    <message>
        <source>CEP is not eight digits</source>
        <translation>o CEP não tem oito dígitos</translation>
    </message>
    <message>
        <source>UF is not two letters</source>
        <translation>a UF não tem duas letras</translation>
    </message>
    <message>
        <source>%1 is %2 characters long, more than a Firebird column holds (%3)</source>
        <translation>%1 tem %2 caracteres, mais do que cabe em uma coluna do Firebird (%3)</translation>
    </message>
    <message>
        <source>a character Windows-1252 cannot hold, stored as &quot;?&quot; (--charset UTF8 keeps it)</source>
        <translation>um caractere que o Windows-1252 não comporta, gravado como &quot;?&quot; (--charset UTF8 o mantém)</translation>
    </message>
    <message>
        <source>Cannot read back the temporary file of the rows</source>
        <translation>Não foi possível reler o arquivo temporário das linhas</translation>
    </message>
    <message>
        <source>Cannot create a temporary file for the rows: %1</source>
        <translation>Não foi possível criar um arquivo temporário para as linhas: %1</translation>
    </message>
    <message>
        <source>Cannot write the temporary file of the rows: %1</source>
        <translation>Não foi possível gravar o arquivo temporário das linhas: %1</translation>
    </message>
    <message>
        <source>cannot read &quot;%1&quot;</source>
        <translation>não foi possível ler &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cannot read the folder &quot;%1&quot;: %2</source>
        <translation>não foi possível ler a pasta &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>cannot inflate &quot;%1&quot;: %2</source>
        <translation>não foi possível descompactar &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>the zip holds no &quot;%1&quot;</source>
        <translation>o zip não contém &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cannot open &quot;%1&quot; in the zip: %2</source>
        <translation>não foi possível abrir &quot;%1&quot; no zip: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a folder nor a zip file</source>
        <translation>&quot;%1&quot; não é uma pasta nem um arquivo zip</translation>
    </message>
    <message>
        <source>the input is empty: the first line must be the header %1</source>
        <translation>a entrada está vazia: a primeira linha deve ser o cabeçalho %1</translation>
    </message>
    <message>
        <source>line 1: the header must be CEP, LOGRADOURO, BAIRRO, CIDADE, UF separated by tabs</source>
        <translation>linha 1: o cabeçalho deve ser CEP, LOGRADOURO, BAIRRO, CIDADE, UF separados por tabulações</translation>
    </message>
    <message>
        <source>a line with fewer than 5 tab-separated fields</source>
        <translation>uma linha com menos de 5 campos separados por tabulação</translation>
    </message>
    <message>
        <source>a line with more than 5 tab-separated fields</source>
        <translation>uma linha com mais de 5 campos separados por tabulação</translation>
    </message>
    <message>
        <source>--demo, --update and --info go alone</source>
        <translation>--demo, --update e --info não se combinam</translation>
    </message>
    <message>
        <source>--info takes only DATABASE</source>
        <translation>--info recebe apenas BANCO</translation>
    </message>
    <message>
        <source>--update takes the update and DATABASE</source>
        <translation>--update recebe a atualização e BANCO</translation>
    </message>
    <message>
        <source>%1 holds %2.</source>
        <translation>%1 contém %2.</translation>
    </message>
    <message>
        <source>addresses whose source it does not record</source>
        <translation>endereços cuja origem ele não registra</translation>
    </message>
    <message>
        <source>It is marked read-only.</source>
        <translation>Está marcado como somente leitura.</translation>
    </message>
    <message>
        <source>It is writable (not marked read-only).</source>
        <translation>É gravável (não está marcado como somente leitura).</translation>
    </message>
    <message>
        <source>Users granted select: %1</source>
        <translation>Usuários com permissão de leitura (select): %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a monthly update of the postal directory, not a whole one: apply it to the database built from the full edition with --update</source>
        <translation>&quot;%1&quot; é uma atualização mensal do diretório postal, não um diretório inteiro: aplique-a com --update ao banco criado da edição completa</translation>
    </message>
    <message>
        <source>a database on a server is not updated in place, where the desks read it: give the updated database a new name as a third argument, then point the server&apos;s alias at it</source>
        <translation>um banco de dados num servidor não é atualizado no lugar, onde as estações o leem: dê ao banco atualizado um nome novo como terceiro argumento e depois aponte o alias do servidor para ele</translation>
    </message>
    <message>
        <source>reading the update</source>
        <translation>lendo a atualização</translation>
    </message>
    <message>
        <source>its name does not say which month it updates: the postal service names it eDNE_Delta_Basico_YYMM.zip</source>
        <translation>o nome não diz de que mês é a atualização: os Correios a chamam eDNE_Delta_Basico_AAMM.zip</translation>
    </message>
    <message>
        <source>reading the database</source>
        <translation>lendo o banco de dados</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 does not keep the postal directory&apos;s tables, which an update is applied to: build it again from the full edition, then apply the updates after it.</source>
        <translation>%1 não guarda as tabelas do diretório postal, às quais uma atualização se aplica: crie-o de novo a partir da edição completa e depois aplique as atualizações seguintes.</translation>
    </message>
    <message>
        <source>The update of %1 changed:</source>
        <translation>A atualização de %1 mudou:</translation>
    </message>
    <message>
        <source>%1 added, %2 changed, %3 removed</source>
        <translation>%1 incluídos, %2 alterados, %3 excluídos</translation>
    </message>
    <message>
        <source>The database holds %1.</source>
        <translation>O banco de dados contém %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is in use by another program (a copy of Consulta CEP loading its addresses, or a database tool), so it cannot be replaced now; it is as it was. Close the programs that use it, or wait until they have loaded, and build again.</source>
        <translation>&quot;%1&quot; está em uso por outro programa (uma cópia da Consulta CEP carregando os endereços, ou uma ferramenta de banco de dados), por isso não pode ser substituído agora; ele continua como estava. Feche os programas que o usam, ou espere até que terminem de carregar, e crie de novo.</translation>
    </message>
    <message>
        <source>waiting for the programs that read the database to let go of it</source>
        <translation>esperando os programas que leem o banco de dados o liberarem</translation>
    </message>
    <message>
        <source>creating the indexes</source>
        <translation>criando os índices</translation>
    </message>
    <message>
        <source>keeping the directory&apos;s tables</source>
        <translation>guardando as tabelas do diretório</translation>
    </message>
    <message>
        <source>marking the database read-only</source>
        <translation>marcando o banco de dados como somente leitura</translation>
    </message>
    <message>
        <source>there is no database &quot;%1&quot; in the folder &quot;%2&quot;</source>
        <translation>não há banco de dados &quot;%1&quot; na pasta &quot;%2&quot;</translation>
    </message>
    <message>
        <source>this is not a monthly update of the postal directory: it holds no DELTA_LOG_*.TXT tables (eDNE_Delta_Basico_YYMM.zip holds them)</source>
        <translation>esta não é uma atualização mensal do diretório postal: não contém tabelas DELTA_LOG_*.TXT (eDNE_Delta_Basico_AAMM.zip as contém)</translation>
    </message>
    <message>
        <source>an update&apos;s line without INS, UPD or DEL after its fields</source>
        <translation>uma linha da atualização sem INS, UPD ou DEL depois dos campos</translation>
    </message>
    <message>
        <source>an update&apos;s line without the row&apos;s number</source>
        <translation>uma linha da atualização sem o número da linha da tabela</translation>
    </message>
    <message>
        <source>update lines</source>
        <translation>linhas da atualização</translation>
    </message>
    <message>
        <source>applying the update</source>
        <translation>aplicando a atualização</translation>
    </message>
    <message>
        <source>an insertion (INS) of a row the database holds already: it replaces the row</source>
        <translation>uma inclusão (INS) de uma linha que o banco já tem: ela substitui a linha</translation>
    </message>
    <message>
        <source>a deletion (DEL) of a row the database does not hold</source>
        <translation>uma exclusão (DEL) de uma linha que o banco não tem</translation>
    </message>
    <message>
        <source>an update (UPD) of a row the database does not hold: added</source>
        <translation>uma alteração (UPD) de uma linha que o banco não tem: incluída</translation>
    </message>
    <message>
        <source>a street the update adds without its UF</source>
        <translation>um logradouro que a atualização inclui sem a UF</translation>
    </message>
    <message>
        <source>This is a monthly update (DELTA files): build from the full edition (eDNE_Basico_YYMM.zip), then apply the update to that database with --update.</source>
        <translation>Esta é uma atualização mensal (arquivos DELTA): crie a partir da edição completa (eDNE_Basico_AAMM.zip) e depois aplique a atualização a esse banco com --update.</translation>
    </message>
    <message>
        <source>the copy of %1 the database keeps is damaged</source>
        <translation>a cópia de %1 que o banco de dados guarda está danificada</translation>
    </message>
    <message>
        <source>%1 holds no &quot;%2&quot;</source>
        <translation>%1 não contém &quot;%2&quot;</translation>
    </message>
    <message>
        <source>the postal directory, edition not known</source>
        <translation>o diretório postal, edição desconhecida</translation>
    </message>
    <message>
        <source>the postal directory, edition %1</source>
        <translation>o diretório postal, edição %1</translation>
    </message>
    <message>
        <source>the postal directory, edition %1, with the update of %2</source>
        <translation>o diretório postal, edição %1, com a atualização de %2</translation>
    </message>
    <message>
        <source>the open CEP dump</source>
        <translation>o dump aberto de CEPs</translation>
    </message>
    <message>
        <source>the demo addresses</source>
        <translation>os endereços de demonstração</translation>
    </message>
    <message>
        <source>a TSV file of addresses</source>
        <translation>um arquivo TSV de endereços</translation>
    </message>
    <message>
        <source>a source it does not record</source>
        <translation>uma origem que ele não registra</translation>
    </message>
    <message>
        <source>A monthly update applies only to a database built from the postal directory&apos;s full edition (eDNE_Basico_YYMM.zip) and the updates after it.</source>
        <translation>Uma atualização mensal só se aplica a um banco criado da edição completa do diretório postal (eDNE_Basico_AAMM.zip) e das atualizações seguintes.</translation>
    </message>
    <message>
        <source>The database does not record what it was built from (it was built by an earlier ceptarn-mkdb, or by other means). %1 Build it again from the full edition, then apply the updates after it.</source>
        <translation>O banco de dados não registra de onde foi criado (foi criado por um ceptarn-mkdb anterior, ou de outro modo). %1 Crie-o de novo a partir da edição completa e depois aplique as atualizações seguintes.</translation>
    </message>
    <message>
        <source>The database holds %1, not the postal directory. %2 It was left as it was.</source>
        <translation>O banco de dados contém %1, não o diretório postal. %2 Ele ficou como estava.</translation>
    </message>
    <message>
        <source>The database does not record which edition of the postal directory it holds: it was built from a folder whose name does not say (eDNE_Basico_YYMM). Build it again from the zip as sold, eDNE_Basico_YYMM.zip, then apply the updates after it.</source>
        <translation>O banco de dados não registra que edição do diretório postal contém: foi criado de uma pasta cujo nome não diz (eDNE_Basico_AAMM). Crie-o de novo a partir do zip como é vendido, eDNE_Basico_AAMM.zip, e depois aplique as atualizações seguintes.</translation>
    </message>
    <message>
        <source>The update of %1 was applied to this database already (it holds %2).</source>
        <translation>A atualização de %1 já foi aplicada a este banco de dados (ele contém %2).</translation>
    </message>
    <message>
        <source>The update of %1 is older than the database, which holds %2: its changes are in it already.</source>
        <translation>A atualização de %1 é mais antiga que o banco de dados, que contém %2: as mudanças dela já estão nele.</translation>
    </message>
    <message>
        <source>The database holds %1: the update of %2 comes before this one of %3. Apply the updates month by month, or build again from a newer full edition.</source>
        <translation>O banco de dados contém %1: a atualização de %2 vem antes desta, de %3. Aplique as atualizações mês a mês, ou crie de novo a partir de uma edição completa mais nova.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in the folder &quot;%2&quot;</source>
        <translation>&quot;%1&quot; na pasta &quot;%2&quot;</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>não foi possível abrir %1: %2</translation>
    </message>
    <message>
        <source>cannot open the zip %1: %2</source>
        <translation>não foi possível abrir o zip %1: %2</translation>
    </message>
    <message>
        <source>there is no %1</source>
        <translation>não há %1</translation>
    </message>
    <message>
        <source>--attach-timeout takes a whole number of seconds, 1 or more, not &quot;%1&quot;</source>
        <translation>--attach-timeout recebe um número inteiro de segundos, 1 ou mais, não &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the memory ran out while the database was written</source>
        <translation>a memória acabou enquanto o banco de dados era gravado</translation>
    </message>
    <message>
        <source>the unfinished file &quot;%1&quot; could not be removed: remove it</source>
        <translation>o arquivo inacabado &quot;%1&quot; não pôde ser removido: remova-o</translation>
    </message>
    <message>
        <source>stopped: &quot;%1&quot; is as it was</source>
        <translation>interrompido: &quot;%1&quot; está como estava</translation>
    </message>
    <message>
        <source>stopped: no database was made</source>
        <translation>interrompido: nenhum banco de dados foi criado</translation>
    </message>
    <message>
        <source>the database server &quot;%1&quot; did not answer within %2 s (creating &quot;%3&quot;)</source>
        <translation>o servidor de banco de dados &quot;%1&quot; não respondeu em %2 s (criando &quot;%3&quot;)</translation>
    </message>
    <message>
        <source>the database server &quot;%1&quot; did not answer within %2 s (opening &quot;%3&quot;)</source>
        <translation>o servidor de banco de dados &quot;%1&quot; não respondeu em %2 s (abrindo &quot;%3&quot;)</translation>
    </message>
    <message>
        <source>the database engine did not answer within %1 s (creating &quot;%2&quot;). It keeps its locks in the folder &quot;%3&quot;: a process that stopped or died holding one of them there holds up every other. End that process, or remove the files of that folder while no program of the engine runs.</source>
        <translation>o motor de banco de dados não respondeu em %1 s (criando &quot;%2&quot;). Ele guarda as suas travas na pasta &quot;%3&quot;: um processo que parou ou morreu segurando uma delas ali trava todos os outros. Encerre esse processo, ou remova os arquivos dessa pasta enquanto nenhum programa do motor estiver em execução.</translation>
    </message>
    <message>
        <source>the database engine did not answer within %1 s (opening &quot;%2&quot;). It keeps its locks in the folder &quot;%3&quot;: a process that stopped or died holding one of them there holds up every other. End that process, or remove the files of that folder while no program of the engine runs.</source>
        <translation>o motor de banco de dados não respondeu em %1 s (abrindo &quot;%2&quot;). Ele guarda as suas travas na pasta &quot;%3&quot;: um processo que parou ou morreu segurando uma delas ali trava todos os outros. Encerre esse processo, ou remova os arquivos dessa pasta enquanto nenhum programa do motor estiver em execução.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder: name the database file to make in it, for example &quot;%2&quot;</source>
        <translation>&quot;%1&quot; é uma pasta: indique o arquivo de banco de dados a criar nela, por exemplo &quot;%2&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a device or another special file, not a database file</source>
        <translation>&quot;%1&quot; é um dispositivo ou outro arquivo especial, não um arquivo de banco de dados</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: the folder &quot;%2&quot; takes no new file (%3)</source>
        <translation>Não foi possível gravar &quot;%1&quot;: a pasta &quot;%2&quot; não aceita um arquivo novo (%3)</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>interrompido</translation>
    </message>
    <message>
        <source>text in UTF-8 where the directory&apos;s Windows-1252 was expected, read as UTF-8</source>
        <translation>texto em UTF-8 onde se esperava o Windows-1252 do diretório, lido como UTF-8</translation>
    </message>
    <message>
        <source>%1 holds no row: the directory is not whole</source>
        <translation>%1 não tem nenhuma linha: o diretório não está completo</translation>
    </message>
    <message>
        <source>a quoted field not closed on its line (a stray quote): the line is damaged</source>
        <translation>um campo entre aspas não fechado na sua linha (uma aspa perdida): a linha está danificada</translation>
    </message>
    <message>
        <source>%1 holds no row: the dump is not whole</source>
        <translation>%1 não tem nenhuma linha: o dump não está completo</translation>
    </message>
    <message>
        <source>a line longer than any record of its source can be</source>
        <translation>uma linha mais longa do que qualquer registro da sua origem pode ser</translation>
    </message>
    <message>
        <source>a NUL byte in its text, read as a blank</source>
        <translation>um byte NUL no texto, lido como espaço</translation>
    </message>
    <message>
        <source>a control character in its text, read as a blank</source>
        <translation>um caractere de controle no texto, lido como espaço</translation>
    </message>
    <message>
        <source>a CEP an earlier row has too (both kept)</source>
        <translation>um CEP que uma linha anterior também tem (ambas mantidas)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a device, not a file of addresses</source>
        <translation>&quot;%1&quot; é um dispositivo, não um arquivo de endereços</translation>
    </message>
    <message>
        <source>the memory ran out while reading %1</source>
        <translation>a memória acabou durante a leitura de %1</translation>
    </message>
    <message>
        <source>usage: ceptarn-mkdb [OPTIONS] [--from directory|dump|tsv] INPUT OUTPUT.FDB
       ceptarn-mkdb [OPTIONS] --demo OUTPUT.FDB
       ceptarn-mkdb --update eDNE_Delta_Basico_YYMM.zip DATABASE.FDB [UPDATED.FDB]
       ceptarn-mkdb --info DATABASE.FDB

INPUT, by --from:
  directory  the postal service&apos;s national address directory, delimited edition: the zip as
             sold (eDNE_Basico_YYMM.zip), read without unpacking, or the folder it unpacks to
  dump       the open CEP dump: a folder (or zip) of xx.cepaberto_parte_N.csv files with
             cities.csv and states.csv
  tsv        UTF-8 text, one address a line, fields separated by tabs; the first line is the
             header CEP&lt;TAB&gt;LOGRADOURO&lt;TAB&gt;BAIRRO&lt;TAB&gt;CIDADE&lt;TAB&gt;UF. \N stands for NULL, an
             empty field for empty text.
Without --from the form is told from INPUT: a zip or folder by the files it holds, any other
file is read as TSV.

OUTPUT.FDB is a file, or host[/port]:/path/CEPTARN.FDB for a Firebird server, which creates it
in place; there the user is ISC_USER (default SYSDBA) and the password ISC_PASSWORD.

Text is stored as the lookup searches it: every text column trimmed, each run of blanks made
one space, and in upper case with its accents (é becomes É, ç becomes Ç); CEP as its eight digits;
UF as two letters. Each column is as wide as its longest value. A row that cannot be taken is
skipped, a row taken incomplete is kept; the summary at the end counts both by reason, with
the first places (file:line) of each.

The database records what it holds (the table CEPTARN_EDITION): the directory&apos;s edition, the
month YYMM of eDNE_Basico_YYMM.zip, and the last monthly update applied; the open dump, the
demo or TSV. A database built from the directory also keeps the directory&apos;s tables, deflated,
for the monthly updates (the table CEPTARN_DIRECTORY, about a sixth of the database&apos;s size).

--update applies a month&apos;s update of the directory (eDNE_Delta_Basico_YYMM.zip, or the folder it
unpacks to) to a database built from the directory: the result holds the rows the next edition
built whole would, with the database&apos;s character set, case, read-only mark and readers, and
replaces DATABASE.FDB once complete (programs loading from it read the old rows until their next
load), or goes to UPDATED.FDB. The updates apply month after month; one already applied, one
older than the database, one that leaves a month out, and a database built from another source
are refused, the database left as it was.

Options:
  --force        replace an existing OUTPUT
  --writable     leave the database writable (by default it is marked read-only when complete,
                 which lets it be read from read-only media and by any desk user, and lets
                 the program keep its loaded rows)
  --grant-select USER
                 let the database user USER read the table (grant select), before the database
                 is marked read-only, after which nothing can be granted; PUBLIC lets every
                 user read it. May be given more than once
  --charset C    the columns&apos; character set: WIN1252 (default), UTF8, or NONE (Windows-1252
                 bytes without a declared set)
  --keep-case    keep the source&apos;s upper and lower case (the lookup&apos;s search is case-sensitive)
  --attach-timeout SECONDS
                 how long to wait for the database engine or server to answer when the
                 database is created or opened (default 20)
  --demo         the built-in demo addresses of all 27 UFs instead of INPUT
  --update       apply the monthly update INPUT to DATABASE.FDB (see above)
  --info         say what DATABASE.FDB holds, as it records it
  --help         this text
</source>
        <translation>uso: ceptarn-mkdb [OPÇÕES] [--from directory|dump|tsv] ENTRADA SAÍDA.FDB
     ceptarn-mkdb [OPÇÕES] --demo SAÍDA.FDB
     ceptarn-mkdb --update eDNE_Delta_Basico_AAMM.zip BANCO.FDB [ATUALIZADO.FDB]
     ceptarn-mkdb --info BANCO.FDB

ENTRADA, conforme --from:
  directory  o diretório postal nacional de endereços, edição delimitada: o zip como é
             vendido (eDNE_Basico_AAMM.zip), lido sem descompactar, ou a pasta em que ele se abre
  dump       o dump aberto de CEPs: uma pasta (ou zip) de arquivos xx.cepaberto_parte_N.csv com
             cities.csv e states.csv
  tsv        texto UTF-8, um endereço por linha, campos separados por tabulações; a primeira linha
             é o cabeçalho CEP&lt;TAB&gt;LOGRADOURO&lt;TAB&gt;BAIRRO&lt;TAB&gt;CIDADE&lt;TAB&gt;UF. \N representa NULL, um
             campo vazio, texto vazio.
Sem --from, a forma é deduzida da ENTRADA: um zip ou uma pasta pelos arquivos que contém;
qualquer outro arquivo é lido como TSV.

SAÍDA.FDB é um arquivo, ou host[/porta]:/caminho/CEPTARN.FDB para um servidor Firebird, que o
cria no próprio servidor; lá o usuário é ISC_USER (padrão SYSDBA) e a senha, ISC_PASSWORD.

O texto é gravado como a consulta o pesquisa: cada coluna de texto sem espaços nas pontas, cada
sequência de espaços reduzida a um, e em maiúsculas com os acentos (é vira É, ç vira Ç); o CEP
com os seus oito dígitos; a UF com duas letras. Cada coluna tem a largura do seu valor mais longo.
Uma linha que não pode ser aproveitada é descartada, uma linha aproveitada incompleta é mantida;
o resumo no final conta as duas por motivo, com os primeiros lugares (arquivo:linha) de cada uma.

O banco de dados registra o que contém (a tabela CEPTARN_EDITION): do diretório, a edição, o
mês AAMM de eDNE_Basico_AAMM.zip, e a última atualização mensal aplicada; ou o dump aberto, a
demonstração, um TSV. Um banco criado do diretório guarda também as tabelas do diretório,
compactadas, para as atualizações mensais (a tabela CEPTARN_DIRECTORY, cerca de um sexto do
tamanho do banco).

--update aplica a atualização de um mês do diretório (eDNE_Delta_Basico_AAMM.zip, ou a pasta em
que ele se abre) a um banco criado do diretório: o resultado contém as linhas que a edição
seguinte, criada inteira, conteria, com o conjunto de caracteres, as maiúsculas, a marca de
somente leitura e os leitores do banco, e substitui BANCO.FDB quando completo (os programas que
carregam dele leem as linhas antigas até a carga seguinte), ou vai para ATUALIZADO.FDB. As
atualizações se aplicam mês após mês; uma já aplicada, uma mais antiga que o banco, uma que pula
um mês e um banco criado de outra origem são recusados, e o banco fica como estava.

Opções:
  --force        substitui uma SAÍDA existente
  --writable     deixa o banco de dados gravável (por padrão ele é marcado como somente leitura
                 ao final, o que permite lê-lo de mídia somente leitura e por qualquer usuário
                 das estações, e permite ao programa guardar as linhas carregadas)
  --grant-select USUÁRIO
                 permite ao usuário USUÁRIO do banco de dados ler a tabela (grant select), antes
                 de o banco ser marcado como somente leitura, depois do que nada mais pode ser
                 concedido; PUBLIC permite a leitura a todos os usuários. Pode ser repetida
  --charset C    o conjunto de caracteres das colunas: WIN1252 (padrão), UTF8 ou NONE (bytes
                 Windows-1252 sem conjunto declarado)
  --keep-case    mantém as maiúsculas e minúsculas da origem (a pesquisa da consulta diferencia
                 maiúsculas de minúsculas)
  --attach-timeout SEGUNDOS
                 quanto esperar que o motor de banco de dados ou o servidor responda quando o
                 banco é criado ou aberto (padrão 20)
  --demo         os endereços de demonstração embutidos, das 27 UFs, em vez da ENTRADA
  --update       aplica a atualização mensal ENTRADA a BANCO.FDB (veja acima)
  --info         diz o que BANCO.FDB contém, como ele registra
  --help         este texto
</translation>
    </message>
    <message>
        <source>the zip %1 is cut short: its end, which lists its files, is missing (a copy or a download that did not finish)</source>
        <translation>o zip %1 está incompleto: falta o seu final, que lista os seus arquivos (uma cópia ou um download que não terminou)</translation>
    </message>
</context>
</TS>
