// The known folders of the program (program folder, application data, main application folder,
// documents, temporary folder), placing file names into them, the short user form of paths
// ("Exe", "App", "Docs", "Temp"), the "$(OrvandalApp)" macro, temporary names and the storage
// cards. The settings, the log, the language files and almost every loader locate files through it.
#pragma once

#include "base/dstring.h"
#include "base/file_name.h"

template <class T> class VectorS;

// The process-wide table of known folders and the operations that use it; static only. The entries
// are set during start-up (the program folder and the data root on first use) and afterwards only
// read; the table has no lock.
//
// On this system: the program folder is where the installed files live; the application-data
// folder is the data root ($ORVAN_HOME, else $XDG_DATA_HOME/orvanduvari), created and seeded with
// the installed defaults on first use; the temporary folder is the process's private folder under
// $TMPDIR. Each can be replaced with its Set_this_ setter.
class TCarpetasConocidas {
public:
    static constexpr const char* kMacroApp = "$(OrvandalApp)";
    static constexpr const char* kCortoDocs = "Docs";
    static constexpr const char* kCortoTemp = "Temp";
    static constexpr const char* kCortoApp = "App";
    static constexpr const char* kCortoExe = "Exe";
    // Sub-folder of the installed files whose content seeds a new data root.
    static constexpr const char* kCarpetaDefaults = "defaults";

    // Setting the table.
    static void Set_this_Path_Exe(const char* path); // the folder part of path
    static void Set_this_Path_de_AppData(const char* folder);
    static void Set_this_Path_Main_App(const char* folder);
    static void Set_this_Path_MyDocuments(const char* folder);
    static void Set_this_Path_Temp(const char* folder);
    static void DeleteGlobals();

    // Reading the table.
    static DString Ret_Path_Exe();     // empty until found
    static const char* RetPathExe();   // never null; does not look the folder up
    static DString Ret_Path_AppData(); // the data root when not set (prepared on first use)
    static DString Ret_Path_AppMain();
    static DString Ret_Path_Temp(); // the private temporary folder when not set
    static bool GetMyDocsPath(DString& folder, DString& short_name);
    // The program folder as this system finds it, without storing it.
    static DString Busca_Path_Exe();

    // Placing a file name into a known folder (the value keeps its file name).
    static bool Set_Path_Exe(TStringNomFitx& f);
    static bool Set_Path_ExeF(TStringNomFitx& f);
    static TStringNomFitx& Set_Path_ExeD(TStringNomFitx& f, const char* sub);
    static bool Set_Path_AppData(TStringNomFitx& f);
    static bool Set_Path_AppLog(TStringNomFitx& f) { return Set_Path_AppData(f); }
    static void Set_Path_Exe_o_AppData(TStringNomFitx& f) { Set_Path_AppData(f); }
    static void Set_Path_Temp(TStringNomFitx& f);
    static void Set_Path_Docs(TStringNomFitx& f);

    // Short user form of paths: plain prefix replacements, case ignored.
    static bool ReducePath(TStringNomFitx& f, bool unused, const DString& folder, const char* short_name);
    static bool ReducePathMyDocs(TStringNomFitx& f, bool unused);
    static bool ReducePathUser(TStringNomFitx& f, bool unused);
    static bool ExpandePathMyDocs(TStringNomFitx& f, bool unused);
    static bool ExpandePathUser(TStringNomFitx& f, bool unused);
    // The main application folder inside stored paths as "$(OrvandalApp)" and back.
    static void CodificaNomFitx(TStringNomFitx& f);
    static void DescodificaNomFitx(TStringNomFitx& f);

    // Temporary names, all inside the private temporary folder.
    // A unique folder name (the folder is not created), ending in a separator.
    static bool SetTempPath(TStringNomFitx& f);
    // A temporary file name derived from text: the same text always gives the same name.
    static bool SetTempHashFile(TStringNomFitx& f, const DString& text);

    // Appends the path of every storage card; always true.
    static bool GetDrives(VectorS<DString>& out);
};
