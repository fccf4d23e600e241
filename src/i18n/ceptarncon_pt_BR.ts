<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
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
    <name>IniFile</name>
    <message>
        <source>The settings file &quot;%1&quot; cannot be read</source>
        <translation>O arquivo de configurações &quot;%1&quot; não pode ser lido</translation>
    </message>
    <message>
        <source>Line %1 of the settings file &quot;%2&quot; is not a setting (Key=Value), a [Group] or a comment</source>
        <translation>A linha %1 do arquivo de configurações &quot;%2&quot; não é uma configuração (Chave=Valor), um [Grupo] nem um comentário</translation>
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
        <source>usage: ceptarn-mkdb [OPTIONS] [--from directory|dump|tsv] INPUT OUTPUT.FDB
       ceptarn-mkdb [OPTIONS] --demo OUTPUT.FDB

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
  --demo         the built-in demo addresses of all 27 UFs instead of INPUT
  --help         this text
</source>
        <translation>uso: ceptarn-mkdb [OPÇÕES] [--from directory|dump|tsv] ENTRADA SAÍDA.FDB
     ceptarn-mkdb [OPÇÕES] --demo SAÍDA.FDB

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
  --demo         os endereços de demonstração embutidos, das 27 UFs, em vez da ENTRADA
  --help         este texto
</translation>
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
        <source>This is a monthly update (DELTA files): build from the full edition (eDNE_Basico_YYMM.zip).</source>
        <translation>Esta é uma atualização mensal (arquivos DELTA): crie a partir da edição completa (eDNE_Basico_AAMM.zip).</translation>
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
        <source>a quoted field that is never closed</source>
        <translation>um campo entre aspas que nunca é fechado</translation>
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
        <source>cannot open &quot;%1&quot;: %2</source>
        <translation>não foi possível abrir &quot;%1&quot;: %2</translation>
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
        <source>cannot open the zip &quot;%1&quot;: %2</source>
        <translation>não foi possível abrir o zip &quot;%1&quot;: %2</translation>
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
        <source>&quot;%1&quot; does not exist</source>
        <translation>&quot;%1&quot; não existe</translation>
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
</context>
</TS>
