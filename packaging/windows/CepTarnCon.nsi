; The Windows installer: the program's folder into C:\CepTarnCon, with its Dados folder (where the
; address database and the Firebird client library go: fbclient.dll is put there unless the site
; has one of its own), a Start menu entry "Consulta CEP" and an uninstaller. "setup.exe /S" installs silently; "/D=C:\Other" (last on the line) changes the folder.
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
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CepTarnCon"

Section "CepTarnCon"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r /x Dados "${SOURCE}\*"
  ; The database, the client library and the settings are the office's: kept as they are. The
  ; client library comes with the program only where there is none yet.
  SetOutPath "$INSTDIR\Dados"
  SetOverwrite off
  File "${SOURCE}\Dados\fbclient.dll"
  SetOverwrite on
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
  ; What the installer put there, and nothing of the office's (Dados, CepTarnCon.ini).
  Delete "$INSTDIR\CepTarnCon.exe"
  Delete "$INSTDIR\ceptarn-mkdb.exe"
  Delete "$INSTDIR\*.dll"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\licences"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR\Dados"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
