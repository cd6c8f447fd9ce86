#pragma once

// The 2.x import dialog's resource ids, source kinds, long actions, stop reasons and run
// results.

#include <cstdint>

// Where the files of an import come from.
enum EImportSource : std::uint32_t
{
    eImportSourceNone = 0,
    eImportSourceDataFolder = 1,
    eImportSourceFolderWithArchives = 2,
    eImportSourceSelectedArchives = 3,
    eImportSourceResumeFolder = 4,
    eImportSourceResumeArchives = 5,
};
inline constexpr bool IsArchiveSource(std::uint32_t kind)
{
    return kind == eImportSourceFolderWithArchives || kind == eImportSourceSelectedArchives ||
           kind == eImportSourceResumeArchives;
}
inline constexpr bool IsResumeSource(std::uint32_t kind)
{
    return kind == eImportSourceResumeFolder || kind == eImportSourceResumeArchives;
}

// The long steps of the dialog; the code travels as the result message's wParam.
enum EImportLongAction : std::uint32_t
{
    eLongActionNone = 0,
    eLongActionCreateTree = 1,
    eLongActionLoadSelectedFiles = 2,
    eLongActionExtractFilesToAnalyze = 3,
    eLongActionSaveSelection = 4,
    eLongActionPrepareArchives = 5,
    eLongActionLoadFilesToImport = 6,
    eLongActionExtractFilesToImport = 7,
};

// Why a run ends (the stop request's wParam, "KezImportExitDone"'s wParam).
enum EImportStopReason : std::uint32_t
{
    eImportStopSaveSelectionFailed = 10,
    eImportStopPrepareArchivesFailed = 11,
    eImportStopLoadFilesToImportCanceled = 12,
    eImportStopExtractFilesToImportCanceled = 13,
    eImportStopClosing = 15,
    eImportStopFinished = 16,
    eImportStopCanceled = 17,
    eImportStopError = 18,
};

// The stored outcome of a run.
enum EImportResult : std::uint32_t
{
    eImportResultCrashed = 0,
    eImportResultCanceledWithErrors = 1,
    eImportResultCanceledWithoutErrors = 2,
    eImportResultFinishedWithErrors = 3,
    eImportResultFinishedWithoutErrors = 4,
};
// A count of Backup.bak that is not known yet.
inline constexpr std::uint32_t g_uiImportCountNotKnown = 947114711u;

namespace kez::import::ids {

// Dialog template 237 and menu 238.
inline constexpr unsigned IDD_IMPORT = 237;
inline constexpr unsigned IDR_MENU_IMPORT = 238;

inline constexpr int IDC_GB_SERVER = 1633;
inline constexpr int IDC_CB_SERVER = 1439;
inline constexpr int IDC_MARKER = 1359;
inline constexpr int IDC_GB_ITEMS = 1634;
inline constexpr int IDC_TC_FILES = 1201;
inline constexpr int IDC_GB_ACTIONS = 1635;
inline constexpr int IDC_PB_IMPORT = 1041;
inline constexpr int IDC_PB_PAUSE = 1042;
inline constexpr int IDC_PB_CANCEL = 1044;
inline constexpr int IDC_GB_EXPERT = 1636;
inline constexpr int IDC_CHK_EXPERT = 1304;
inline constexpr int IDC_ST_INSTANCES = 1307;
inline constexpr int IDC_CB_INSTANCES = 1203;
inline constexpr int IDC_ST_RESTART = 1308;
inline constexpr int IDC_ED_RESTART = 1000;
inline constexpr int IDC_PB_APPLY_RESTART = 1529;
inline constexpr int IDC_CHK_SHOW_INSTANCES = 1528;
inline constexpr int IDC_ST_TIMEOUT = 1309;
inline constexpr int IDC_ED_TIMEOUT = 1001;
inline constexpr int IDC_PB_APPLY_TIMEOUT = 1530;
inline constexpr int IDC_CHK_OVERWRITE = 1534;

inline constexpr int IDC_GB_CORRUPT = 1671;
inline constexpr int IDC_LC_CORRUPT = 1205;
inline constexpr int IDC_ST_CORRUPT_COUNT = 1206;
inline constexpr int IDC_ST_STARTED = 1218;
inline constexpr int IDC_ST_RUNNING_SINCE = 1219;
inline constexpr int IDC_PB_OPEN_LOG_CORRUPT = 1531;
inline constexpr int IDC_GB_PROCESSED = 1672;
inline constexpr int IDC_CHK_LOG_PROBLEMS_ONLY = 1303;
inline constexpr int IDC_LC_PROCESSED = 1207;
inline constexpr int IDC_ST_PROCESSED_COUNT = 1212;
inline constexpr int IDC_ST_TIME_LEFT = 1220;
inline constexpr int IDC_ST_FINISHED = 1221;
inline constexpr int IDC_PB_OPEN_LOG_PROCESSED = 1532;
inline constexpr int IDC_GB_IMPORTED = 1673;
inline constexpr int IDC_LC_IMPORTED = 1209;
inline constexpr int IDC_ST_IMPORTED_COUNT = 1210;
inline constexpr int IDC_ST_AVERAGE_DURATION = 1216;
inline constexpr int IDC_ST_AVERAGE_SIZE = 1217;
inline constexpr int IDC_PB_OPEN_LOG_IMPORTED = 1533;
inline constexpr int IDC_GB_ANALYZE_PROGRESS = 1677;
inline constexpr int IDC_GB_IMPORT_PROGRESS = 1678;
inline constexpr int IDC_STATUS_BAR = 103;

// One progress row: label, bar, actual count, percentage, total.
struct SProgressRowIds
{
    int label;
    int bar;
    int actual;
    int percent;
    int total;
};
// Analysis rows: images, materials, fonts, geometries, scenes, unknowns, TOTAL.
inline constexpr SProgressRowIds kAnalyzeRows[7] = {
    {1679, 1240, 1251, 1253, 1252}, {1680, 1242, 1257, 1259, 1258}, {1681, 1243, 1260, 1262, 1261},
    {1682, 1263, 1264, 1266, 1265}, {1683, 1267, 1268, 1270, 1269}, {1684, 1287, 1288, 1290, 1289},
    {1685, 1239, 1245, 1249, 1246},
};
// Import rows: images, materials, fonts, geometries, scenes, TOTAL.
inline constexpr SProgressRowIds kImportRows[6] = {
    {1686, 1241, 1254, 1256, 1255}, {1687, 1271, 1272, 1274, 1273}, {1688, 1275, 1276, 1278, 1277},
    {1689, 1279, 1280, 1282, 1281}, {1690, 1283, 1284, 1286, 1285}, {1691, 1244, 1247, 1250, 1248},
};
inline constexpr int kAnalyzeTotalRow = 6;
inline constexpr int kImportTotalRow = 5;

// Menu 238, popup "&File".
inline constexpr unsigned ID_FILE_OPEN_DATA = 57601;
inline constexpr unsigned ID_FILE_SELECT_DIR_WITH_ARCHIVES = 32828;
inline constexpr unsigned ID_FILE_SELECTED_ARCHIVES = 32991;
inline constexpr unsigned ID_FILE_RESUME_IMPORT = 32826;
inline constexpr unsigned ID_FILE_EDIT_PREFERENCES = 32995;
inline constexpr unsigned ID_FILE_EXIT = 32820;

// The long-action dialogs' template 266.
inline constexpr unsigned IDD_LONG_ACTION = 266;
inline constexpr int IDC_LA_CANCEL = 1306;
inline constexpr int IDC_LA_MAIN_TEXT = 1304;
inline constexpr int IDC_LA_SECOND_TEXT = 1305;
inline constexpr int IDC_LA_STATUS = 1307;
inline constexpr int IDC_LA_HEADER = 1308;
inline constexpr int IDC_LA_FRAMED = 1311;

// The target-folder dialog's template 262.
inline constexpr unsigned IDD_INPUT = 262;
inline constexpr int IDC_IN_FOLDER = 1001;
inline constexpr int IDC_IN_MODIFY = 1041;
inline constexpr int IDC_IN_LOWERCASE = 2226;
inline constexpr int IDC_IN_EXTERNAL_REFERENCES = 2227;

// The text of the running-import marker that the main frame searches for.
inline constexpr const wchar_t* kRunningImportMarker = L"KezDbManager-Import-Test";

} // namespace kez::import::ids
