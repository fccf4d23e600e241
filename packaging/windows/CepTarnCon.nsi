; The Windows installer: the program's folder into C:\CepTarnCon (or the folder chosen), with its
; Dados folder (where the address database goes, and the Firebird client library with the embedded
; engine beside it), Qt's Portuguese catalogue, the licence texts, Start menu entries "Consulta CEP"
; and "Base de CEPs" (the builder's window) and an uninstaller. Its last page offers to open the
; builder's window, or to build the demo addresses at once where there is no database yet.
; "setup.exe /S" installs silently; "/D=C:\Other" (last on the line) changes the folder.
; Built by scripts/windows.sh: makensis -DVERSION=... -DSOURCE=folder -DOUTFILE=setup.exe
; A 64-bit installer for a 64-bit program (and for Wine without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "Consulta CEP"
OutFile "${OUTFILE}"
InstallDir "C:\CepTarnCon"
BrandingText "CepTarnCon ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CepTarnCon"
; The note that marks Dados' client and engine as this installer's (see scripts/windows.sh).
!define CLIENT_NOTE "CepTarnCon-client.txt"
; The name the program's banner links to, as the vendor of the uninstall entry.
!define PUBLISHER "SistemasTarn"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The last page: the builder's window, where the office makes its address database.
!define MUI_FINISHPAGE_TITLE "Consulta CEP instalada"
!define MUI_FINISHPAGE_TEXT "A Consulta CEP lê os endereços de uma base de CEPs em $INSTDIR\Dados. Crie-a na janela Base de CEPs (também no menu Iniciar), a partir do diretório postal dos Correios (eDNE_Basico_AAMM.zip), do dump aberto de CEPs ou dos endereços de demonstração; lá também se aplicam as atualizações mensais (eDNE_Delta_Basico_AAMM.zip)."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Abrir a Base de CEPs"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenBuilder
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Criar já a base com os endereços de demonstração"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION BuildDemo
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShown
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; What the uninstaller leaves, said on its last page (and in its details, file by file).
!define MUI_FINISHPAGE_TITLE "Consulta CEP removida"
!define MUI_FINISHPAGE_TEXT "O programa foi removido. Ficaram no computador, por serem do escritório: a base de CEPs ($INSTDIR\Dados\CEPTARN.FDB), as configurações (CepTarnCon.ini ao lado do programa, em %LOCALAPPDATA%\CepTarnCon e em C:\ProgramData\CepTarnCon) e um fbclient.dll que seja do próprio escritório. Apague-os quando não forem mais usados."
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "PortugueseBR"

; The demo addresses can be built at once only where no database is there yet.
Function FinishShown
  ${If} ${FileExists} "$INSTDIR\Dados\CEPTARN.FDB"
    ShowWindow $mui.FinishPage.ShowReadme ${SW_HIDE}
  ${EndIf}
FunctionEnd

; Both ticked: the window opens once, building the demo addresses.
Function OpenBuilder
  ${NSD_GetState} $mui.FinishPage.ShowReadme $0
  ${If} $0 <> ${BST_CHECKED}
    Exec '"$INSTDIR\CepTarnBase.exe"'
  ${EndIf}
FunctionEnd

Function BuildDemo
  Exec '"$INSTDIR\CepTarnBase.exe" --demo'
FunctionEnd

Section "CepTarnCon"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r /x Dados "${SOURCE}\*"
  ; The database and the settings are the office's: never touched. A client library there without
  ; the installer's note is the site's own: it stays, and nothing of ours is put beside it.
  SetOutPath "$INSTDIR\Dados"
  ${If} ${FileExists} "$INSTDIR\Dados\fbclient.dll"
  ${AndIfNot} ${FileExists} "$INSTDIR\Dados\${CLIENT_NOTE}"
    DetailPrint "Dados\fbclient.dll is the site's own: kept"
  ${Else}
    File /r /x CEPTARN.FDB "${SOURCE}\Dados\*"
  ${EndIf}
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Consulta CEP.lnk" "$INSTDIR\CepTarnCon.exe"
  CreateShortcut "$SMPROGRAMS\Base de CEPs.lnk" "$INSTDIR\CepTarnBase.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Consulta CEP"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\CepTarnCon.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; What the installer put there, in KB: the folder without the office's database.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${If} ${FileExists} "$INSTDIR\Dados\CEPTARN.FDB"
    ${GetSize} "$INSTDIR\Dados" "/M=CEPTARN.FDB /S=0K" $3 $1 $2
    IntOp $0 $0 - $3
  ${EndIf}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Says, in the details, each of the office's files that stays.
!macro KEPT FILE
  ${If} ${FileExists} "${FILE}"
    DetailPrint "Mantido: ${FILE}"
  ${EndIf}
!macroend

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Consulta CEP.lnk"
  Delete "$SMPROGRAMS\Base de CEPs.lnk"
  ; What the installer put there, and nothing of the office's (the database, CepTarnCon.ini, a
  ; site's own client library).
  Delete "$INSTDIR\CepTarnCon.exe"
  Delete "$INSTDIR\CepTarnBase.exe"
  Delete "$INSTDIR\ceptarn-mkdb.exe"
  Delete "$INSTDIR\*.dll"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\licences"
  ${If} ${FileExists} "$INSTDIR\Dados\${CLIENT_NOTE}"
    Delete "$INSTDIR\Dados\fbclient.dll"
    Delete "$INSTDIR\Dados\ib_util.dll"
    Delete "$INSTDIR\Dados\icu*.dll"
    Delete "$INSTDIR\Dados\icudt*.dat"
    Delete "$INSTDIR\Dados\firebird.msg"
    RMDir /r "$INSTDIR\Dados\plugins"
    RMDir /r "$INSTDIR\Dados\intl"
    Delete "$INSTDIR\Dados\${CLIENT_NOTE}"
  ${EndIf}
  ; The engine's log, which the engine beside the client writes there.
  Delete "$INSTDIR\Dados\firebird.log"
  Delete "$INSTDIR\Uninstall.exe"
  !insertmacro KEPT "$INSTDIR\Dados\CEPTARN.FDB"
  !insertmacro KEPT "$INSTDIR\Dados\fbclient.dll"
  !insertmacro KEPT "$INSTDIR\CepTarnCon.ini"
  !insertmacro KEPT "$APPDATA\CepTarnCon\CepTarnCon.ini"
  RMDir "$INSTDIR\Dados"
  RMDir "$INSTDIR"
  ; The uninstalling user's kept rows and engine set-up; the user's CepTarnCon.ini stays.
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\CepTarnCon\cache"
  RMDir /r "$LOCALAPPDATA\CepTarnCon\engine"
  RMDir /r "$LOCALAPPDATA\CepTarnCon\lock"
  !insertmacro KEPT "$LOCALAPPDATA\CepTarnCon\CepTarnCon.ini"
  RMDir "$LOCALAPPDATA\CepTarnCon"
  SetShellVarContext all
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
