; The Windows installer of both programs: per user, no administrator rights, under the user's own
; programs folder (so the converter's result folder beside the program stays writable), with
; Start-menu shortcuts and an uninstaller that removes every file it installed.
;   makensis -DVERSION=x.y.z -DSTAGE=<folder of the files> -DFILES=<file list> -DOUTFILE=<setup.exe> installer.nsi
; FILES lists the installed files, one line each, `${FileEntry} "<path in STAGE>" "<folder>" "<path>"`
; (the folder and the installed path as Windows writes them), written by scripts/lib/package-windows.sh.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "goods-tools"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "商品工具 ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "Software\${PRODUCT}" "InstallDir"
ShowInstDetails show
ShowUninstDetails show

LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro InstallFile source folder installed
  SetOutPath "$INSTDIR\${folder}"
  File "${STAGE}/${source}"
!macroend
!macro RemoveFile source folder installed
  Delete "$INSTDIR\${installed}"
!macroend

Section "install"
  !define FileEntry "!insertmacro InstallFile"
  !include "${FILES}"
  !undef FileEntry
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\转换器.lnk" "$INSTDIR\converter-window.exe"
  CreateShortcut "$SMPROGRAMS\链接客户端.lnk" "$INSTDIR\linkclient-window.exe"
  WriteRegStr HKCU "Software\${PRODUCT}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "商品工具 (转换器, 链接客户端)"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what was installed and nothing else: the converter's records and example files in the
; program folder are the user's, so the folder stays when they are there.
Section "Uninstall"
  !define FileEntry "!insertmacro RemoveFile"
  !include "${FILES}"
  !undef FileEntry
  Delete "$SMPROGRAMS\转换器.lnk"
  Delete "$SMPROGRAMS\链接客户端.lnk"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\platforms"
  RMDir "$INSTDIR\translations"
  RMDir "$INSTDIR\licenses"
  RMDir "$INSTDIR\转换成功目录"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\${PRODUCT}"
SectionEnd
