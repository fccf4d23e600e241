; The Windows installer: the program's folder into C:\CepTarnCon (or the folder chosen), with its
; Dados folder (where the address database goes, and the Firebird client library with the embedded
; engine beside it), Qt's Portuguese catalogue, a Start menu entry "Consulta CEP" and an
; uninstaller. "setup.exe /S" installs silently; "/D=C:\Other" (last on the line) changes the folder.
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
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CepTarnCon"
; The note that marks Dados' client and engine as this installer's (see scripts/windows.sh).
!define CLIENT_NOTE "CepTarnCon-client.txt"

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
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Consulta CEP"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Consulta CEP.lnk"
  ; What the installer put there, and nothing of the office's (the database, CepTarnCon.ini, a
  ; site's own client library).
  Delete "$INSTDIR\CepTarnCon.exe"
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
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR\Dados"
  RMDir "$INSTDIR"
  ; The uninstalling user's kept rows and engine set-up; the user's CepTarnCon.ini stays.
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\CepTarnCon\cache"
  RMDir /r "$LOCALAPPDATA\CepTarnCon\engine"
  RMDir /r "$LOCALAPPDATA\CepTarnCon\lock"
  RMDir "$LOCALAPPDATA\CepTarnCon"
  SetShellVarContext all
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
