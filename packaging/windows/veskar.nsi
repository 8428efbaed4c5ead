; Installer of the Veskar client for Windows, built by scripts/package-windows:
;   makensis -DVERSION=1.0 -DARCH=x86_64 -DFOLDER=<self-contained folder> -DICON=<veskar.ico>
;            -DLISTS=<lists> -DOUTFILE=<Veskar-1.0-x86_64-setup.exe> veskar.nsi
; FOLDER holds the files to install; LISTS/files.nsh and LISTS/files-uninstall.nsh name each of
; them (File and Delete lines), so the uninstaller removes what was installed and nothing else.
;
; The program goes per machine into Program Files. Its working folder, where it reads conf.ini
; and writes user.ini, log.txt, zp1.jpg and zp2.jpg, is C:\ProgramData\Veskar: a shortcut has
; one fixed working folder for every account, the installer runs elevated (often as another
; account than the operator's), and Users are given the right to change files there. The
; uninstaller keeps it (the operator's login and photos) unless asked: the component
; "删除工作文件夹" or /PURGE on its command line. /S installs and uninstalls silently.

Unicode true
SetCompressor /SOLID lzma
; Large enough to hold the whole folder, so the DLLs that tools/ holds again cost nothing.
SetCompressorDictSize 64

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh

!define PRODUCT "维斯卡实名辅助客户端"
!define PUBLISHER "Veskar Technology Co., Ltd."
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veskar"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; $APPDATA under SetShellVarContext all: C:\ProgramData.
!define WORKDIR "$APPDATA\Veskar"
; The built-in Users group, by its SID so that any language of Windows knows it.
!define USERS_SID "*S-1-5-32-545"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION} (${ARCH})"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!if ${ARCH} == x86_64
    InstallDir "$PROGRAMFILES64\Veskar"
!else
    InstallDir "$PROGRAMFILES\Veskar"
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_LICENSE "${FOLDER}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "run now": started from the elevated installer, the client would log in and keep its token
; as the administrator who installs, not as the operator.
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\使用说明.txt"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
    SetShellVarContext all
!if ${ARCH} == x86_64
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "这是 64 位 Windows 的安装程序, 请使用 32 位 (i686) 的安装程序。" /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
!endif
FunctionEnd

; An earlier installation is uninstalled first (silently, in place), so no file of an older
; version stays behind; its working folder is kept.
Function RemoveEarlierVersion
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        ExecWait '"$0\uninstall.exe" /S _?=$0'
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}
FunctionEnd

Section "程序" SecProgram
    SectionIn RO
    Call RemoveEarlierVersion
    SetOutPath "$INSTDIR"
    !include "${LISTS}/files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "${WORKDIR}"
    nsExec::ExecToLog 'icacls "${WORKDIR}" /grant ${USERS_SID}:(OI)(CI)M'
    Pop $0
    ${If} $0 != 0
        DetailPrint "icacls: $0 (工作文件夹的权限未更改)"
    ${EndIf}
    ; The operator's settings of an earlier installation stay.
    ${IfNot} ${FileExists} "${WORKDIR}\conf.ini"
        CopyFiles /SILENT "$INSTDIR\conf.ini" "${WORKDIR}\conf.ini"
    ${EndIf}

    ; The shortcut's working folder is the output folder when it is made.
    SetOutPath "${WORKDIR}"
    CreateShortCut "${SHORTCUT}" "$INSTDIR\Veskar.exe" "" "$INSTDIR\Veskar.exe" 0 \
        SW_SHOWNORMAL "" "实名认证客户端"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Veskar.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.程序" SecUnProgram
    SectionIn RO
    Delete "${SHORTCUT}"
    !include "${LISTS}/files-uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.删除工作文件夹 (登录信息、设置、日志和照片)" SecWorkFolder
    RMDir /r "${WORKDIR}"
SectionEnd

; After the sections: it selects one of them.
Function un.onInit
    SetShellVarContext all
!if ${ARCH} == x86_64
    SetRegView 64
!endif
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PURGE" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${SecWorkFolder} ${SF_SELECTED}
    ${EndIf}
FunctionEnd
