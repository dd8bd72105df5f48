// What the previous model's installer left behind, and the program's own texts. The texts
// and the link names are in code page 936 (GBK), as the program shows and deletes them.
#pragma once

#include <win/windows.h>

namespace olduninstall {

inline constexpr char kPrinterName[] = "Hadrel RV4000";
// The language monitor of the 9x platform (95, 98 and Me), and that of the NT versions.
inline constexpr char kMonitor9x[] = "Hadrel RV4000 PJL Language Monitor";
inline constexpr char kMonitorEnvironment9x[] = "Windows 4.0";
inline constexpr char kMonitorNt[] = "Hadrel RV4000 Language Monitor";
inline constexpr char kMonitorEnvironmentNt[] = "Windows NT x86";

inline constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr char kProgramsValue[] = "Programs";
inline constexpr char kShortcutFolder[] = "\\Hadrel RV4000";
// "\RV4000帮助文件.lnk", "\打印机状态监视器.lnk", "\RV4000卸载文件.lnk"
inline constexpr const char* kLinks[] = {
    "\\RV4000\xb0\xef\xd6\xfa\xce\xc4\xbc\xfe.lnk",
    "\\\xb4\xf2\xd3\xa1\xbb\xfa\xd7\xb4\xcc\xac\xbc\xe0\xca\xd3\xc6\xf7.lnk",
    "\\RV4000\xd0\xb6\xd4\xd8\xce\xc4\xbc\xfe.lnk",
};

// "打印机Hadrel RV4000没安装", "RV4000安装"
inline constexpr char kNotInstalledText[] = "\xb4\xf2\xd3\xa1\xbb\xfaHadrel RV4000\xc3\xbb\xb0\xb2\xd7\xb0";
inline constexpr char kInstallTitle[] = "RV4000\xb0\xb2\xd7\xb0";
// "删除RV4000失败.", "删除RV4000成功.", "Hadrel RV4000"
inline constexpr char kFailedText[] = "\xc9\xbe\xb3\xfdRV4000\xca\xa7\xb0\xdc.";
inline constexpr char kSucceededText[] = "\xc9\xbe\xb3\xfdRV4000\xb3\xc9\xb9\xa6.";
inline constexpr char kModelTitle[] = "Hadrel RV4000";
// "删除取消！", "RV4000删除"
inline constexpr char kCancelledText[] = "\xc9\xbe\xb3\xfd\xc8\xa1\xcf\xfb\xa3\xa1";
inline constexpr char kDeleteTitle[] = "RV4000\xc9\xbe\xb3\xfd";
// "文件进度", "正在删除文件...\n\n"
inline constexpr char kProgressTitle[] = "\xce\xc4\xbc\xfe\xbd\xf8\xb6\xc8";
inline constexpr char kProgressText[] = "\xd5\xfd\xd4\xda\xc9\xbe\xb3\xfd\xce\xc4\xbc\xfe...\n\n";

// The folders the files lie in.
enum class Folder { File, System, Windows };
struct OldFile {
  Folder folder;
  const char* name;  // appended to the folder
};

// Windows 95/98: every file in the system folder.
inline constexpr OldFile kFiles9x[] = {
    {Folder::File, "\\Rv40916.dll"}, {Folder::File, "\\Rv40932.dll"}, {Folder::File, "\\Rv409dr.drv"},
    {Folder::File, "\\Rv409lm.dll"}, {Folder::File, "\\Rv409rc.dll"}, {Folder::File, "\\Rv409ui.dll"},
    {Folder::File, "\\Rv409ui.hlp"}, {Folder::File, "\\Rv40xSM.EXE"}, {Folder::File, "\\Rv40xSM.dat"},
    {Folder::File, "\\LdRV4000.bin"}, {Folder::File, "\\Rv40xWM.dat"},
};

// Windows 2000 and later, in the order they go: the printer-driver folder, its version
// folder, the system folder and the maker's folder in the Windows folder.
inline constexpr OldFile kFilesNt[] = {
    {Folder::File, "\\LDRV4000.BIN"},       {Folder::File, "\\Rv402.dat"},
    {Folder::File, "\\Rv402ui.HLP"},        {Folder::File, "\\Rv40xSM.EXE"},
    {Folder::File, "\\Rv402dr.dll"},        {Folder::File, "\\Rv402LM.dll"},
    {Folder::File, "\\Rv402pi.dll"},        {Folder::File, "\\Rv402rc.dll"},
    {Folder::File, "\\Rv402ui.dll"},        {Folder::File, "\\USBMON.DLL"},
    {Folder::File, "\\Rv40xWM.dat"},        {Folder::File, "\\Judge.dll"},
    {Folder::File, "\\Rv40uis.exe"},        {Folder::File, "\\3\\Rv402.dat"},
    {Folder::File, "\\3\\Rv402ui.HLP"},     {Folder::File, "\\3\\Rv402dr.dll"},
    {Folder::File, "\\3\\Rv402LM.dll"},     {Folder::File, "\\3\\Rv402pi.dll"},
    {Folder::File, "\\3\\Rv402rc.dll"},     {Folder::File, "\\3\\Rv402ui.dll"},
    {Folder::File, "\\3\\USBMON.DLL"},      {Folder::File, "\\3\\Rv40xWM.dat"},
    {Folder::System, "\\Rv402LM.dll"},      {Folder::System, "\\Rv40xSM.EXE"},
    {Folder::System, "\\Rv40xSM.dat"},      {Folder::System, "\\LDRV4000.BIN"},
    {Folder::System, "\\Rv40xWM.dat"},      {Folder::Windows, "\\hadrel\\LDRV4000.BIN"},
    {Folder::Windows, "\\hadrel\\Rv402.dat"},   {Folder::Windows, "\\hadrel\\Rv402ui.HLP"},
    {Folder::Windows, "\\hadrel\\Rv40xSM.EXE"}, {Folder::Windows, "\\hadrel\\Rv402dr.dll"},
    {Folder::Windows, "\\hadrel\\Rv402LM.dll"}, {Folder::Windows, "\\hadrel\\Rv402pi.dll"},
    {Folder::Windows, "\\hadrel\\Rv402rc.dll"}, {Folder::Windows, "\\hadrel\\Rv402ui.dll"},
    {Folder::Windows, "\\hadrel\\USBMON.DLL"},  {Folder::Windows, "\\hadrel\\Rv40xWM.dat"},
    {Folder::Windows, "\\hadrel\\rv37uis.exe"}, {Folder::Windows, "\\hadrel\\JUDGE.DLL"},
    {Folder::Windows, "\\hadrel\\Rv402if.inf"},
};
static_assert(sizeof kFiles9x / sizeof kFiles9x[0] == 11 && sizeof kFilesNt / sizeof kFilesNt[0] == 41);
inline constexpr char kMakerFolderNt[] = "\\hadrel";  // in the Windows folder, removed when empty

}  // namespace olduninstall
