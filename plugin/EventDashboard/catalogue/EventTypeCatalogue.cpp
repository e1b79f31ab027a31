// The event type catalogue table and the list-string operations built on it.
#include "EventDashboard/catalogue/EventTypeCatalogue.h"

#include <QCoreApplication>

#include <iterator>

namespace EventDashboard {
namespace EventTypeCatalogue {

namespace {

// Spellings are the device's, the language files' and the setup form's: keep them as they are.
constexpr EventTypeEntry kTable[] = {
    {"linedetection",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "CrossTheCordonzUkSOYzrSg"),
     "m_pChkLineDetection"},
    {"fielddetection",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "IntrusionDetection"),
     "m_pChkFieldDetection"},
    {"regionEntrance",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "RegionEntranceDetection"),
     "m_pChkRegionEntrance"},
    {"regionExiting",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "RegionExitingDetection"),
     "m_pChkRegionExiting"},
    {"loitering", QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "LoiteringDetection"),
     "m_pChkLoitering"},
    {"parking", QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "StopTestingMF8GGFLC"),
     "m_pChkParking"},
    {"unattendedBaggage",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "UnattendedBaggageDetection"),
     "m_pChkNnattendedBaggage"},
    {"attendedBaggages",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "ObjectRemovalDetection"),
     "m_pChkAttendedBaggage"},
    {"getUp", QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "AndTesting"), "m_pChkGetup"},
    {"keyPersonGetUp",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "KeyPersonGettingUpAlarm"),
     "m_pChkKeyPersonGetup"},
    {"advReachHeight",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "BrokenLineClimbingAlarm"),
     "m_pChkReachHeight"},
    {"leavePosition", QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "LeaveDetection"),
     "m_pChkLeavePosition"},
    {"toiletTarry",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "ToiletTimeoutDetectibQLMdfqE"),
     "m_pChkToiletTarry"},
    {"audioAbnormal",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "SoundIntensityMutationDetection"),
     "m_pChkAudioAbnormal"},
    {"peopleNumChange",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "NumberOfAbnormallNdBrLJxDA"),
     "m_pChkPeopleNumChange"},
    {"yardTarry", QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "YardTarryAlarm"),
     "m_pChkYardTarry"},
    {"violentMotion",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "VigorousExerciseTest"),
     "m_pChkViolentMotion"},
    {"standUp",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "PersonnelStandingTesdnCkILYn"),
     "m_pChkStandup"},
    {"sitQuietly", QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "SittingStill"),
     "m_pChkSitQuietly"},
    {"playCellphone",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "PlayMobilePhoneELjsJwAM"),
     "m_pChkPlayCellphone"},
    {"nonPoliceIntrusion",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "NonpoliceInvasionxaJBLpwn"),
     "m_pChkNonPoliceIntrusion"},
    {"policeAbsent",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "ThePoliceWereNotPresvcpPvxQs"),
     "m_pChkPoliceAbsent"},
    {"failDown",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "AllOfASuddenFallOnThIpcQjJfE"),
     "m_pChkFalllDown"},
    {"tossing",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "ParabolicDetectionCwQRzMmDGw"),
     "m_pChkTossing"},
    {"rapidMove", QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "FastMovingDetection"),
     "m_pChkRapidMove"},
    {"group", QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "PeopleGatheringDetection"),
     "m_pChkGroup"},
    {"framesPeopleCounting",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "RegionalPeopleCountingAlarm"),
     "m_pChkRegionalPeopleCounting"},
    {"physicalConfront",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "PhysicalConfrontatioEwtlGLsH"),
     "m_pChkPhysicalConfront"},
    {"peopleNumCounting",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "TheNumberOfStatistics"),
     "m_pChkNumberOfStatistics"},
    {"overtimeTarry",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "TimeoutDetectionaOuaHHF"),
     "m_pChkTimeoutDetection"},
    {"indoorPhysicalConfront",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "PhysicalConflictindoUPOVRiJK"),
     "m_pChkPhysicalConflictIndoor"},
    {"crowdSituationAnalysis",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "CrowdSituationAnalysDePzebn"),
     "m_pChkCrowdSituationAnalys"},
    {"uniformDetection",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "RpSpJqBszIUcicrQP"),
     "m_pChkUniformDetection"},
    {"personLeftAloneDetection",
     QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg",
                       "Tarnel_Client.SingleDetectionXqCDluVzfA.name"),
     "m_pChkPersonLeftAloneDetection"},
};
// Taken from the table itself, so the loops below follow when a row is added.
constexpr int kEventTypeCount = static_cast<int>(std::size(kTable));

// The result-only form has no row to take a name from, so its translation key is held here. It is
// the same text as in row 8, so both forms are shown under one name.
constexpr const char* kAttendedBaggageDisplayKey =
    QT_TRANSLATE_NOOP("EventDashboard::CEventDashboardDlg", "ObjectRemovalDetection");

// Rows whose key the list holds, in table order, stopping after `limit` rows (0: no limit).
std::vector<int> rowsHeldBy(const QString& list, int limit)
{
    // The loop walks the table and not the list, which gives table order, drops unknown words and
    // takes a repeated key once. For example "parking,foo,linedetection,parking" gives rows 0 and
    // 5.
    std::vector<int> rows;
    for (int row = 0; row < kEventTypeCount; ++row) {
        // Tested before the row is looked at, so the result never grows past the limit.
        if (limit > 0 && static_cast<int>(rows.size()) >= limit)
            break;
        if (listHoldsKey(list, QString::fromUtf8(kTable[row].key)))
            rows.push_back(row);
    }
    return rows;
}

} // namespace

const std::vector<EventTypeEntry>& eventTypeTable()
{
    // Copied from kTable on the first call and then shared, so callers may keep the reference. The
    // entries hold pointers to string literals, which the copy leaves valid.
    static const std::vector<EventTypeEntry> table(std::begin(kTable), std::end(kTable));
    return table;
}

int eventTypeRow(const std::string& key)
{
    // std::string's comparison with a C string looks at the text, not the address. "parking" gives
    // 5, while "Parking" gives -1.
    for (int row = 0; row < kEventTypeCount; ++row)
        if (key == kTable[row].key)
            return row;
    return -1;
}

int eventTypeRowOfCheckBox(const QString& objectName)
{
    // The same index as eventTypeRow gives for the row's key: "m_pChkParking" leads to 5, as
    // "parking" does.
    for (int row = 0; row < kEventTypeCount; ++row)
        if (objectName == QLatin1String(kTable[row].checkBoxName))
            return row;
    return -1;
}

bool listHoldsKey(const QString& list, const QString& key)
{
    // A list with just "unattendedBaggage" does not hold "attendedBaggages", because the final "s"
    // is missing; the shorter "attendedBaggage" would be found in it. An empty key counts as held.
    return list.contains(key, Qt::CaseSensitive);
}

bool listHoldsKey(const std::string& list, const std::string& key)
{
    return listHoldsKey(QString::fromStdString(list), QString::fromStdString(key));
}

QString getEventTypeName(const QString& key)
{
    const char* displayKey = nullptr;
    for (const EventTypeEntry& entry : kTable) {
        if (key == QLatin1String(entry.key)) {
            displayKey = entry.displayKey;
            break;
        }
    }
    // Reached with a null displayKey for the result-only form, as no row has that key. The table
    // is asked first, so a row's own name would win.
    if (displayKey == nullptr && key == QLatin1String(kAttendedBaggageResultKey))
        displayKey = kAttendedBaggageDisplayKey;
    if (displayKey == nullptr)
        return QString();
    // The -1 means that no plural form is chosen. When no translation is loaded for the key, Qt
    // returns the key text itself.
    return QCoreApplication::translate(kTranslationContext, displayKey, nullptr, -1);
}

std::vector<std::string> getEventTypeList(const std::string& eventTypes)
{
    // The length is passed along so that the text is not cut at a null byte inside it.
    const QString list = QString::fromUtf8(eventTypes.data(), static_cast<int>(eventTypes.size()));
    std::vector<std::string> keys;
    // The 0 lifts the limit: a list holding 20 known keys gives 20 here, but 15 rows from
    // selectEventTypeRows.
    for (int row : rowsHeldBy(list, 0))
        keys.emplace_back(kTable[row].key);
    return keys;
}

bool isSelectedEventType(const std::string& key, const std::vector<std::string>& selected)
{
    // The second form counts for its row only: counted with any selection it would make the
    // total disagree with the bars, the days and the tasks.
    const std::string row = resultKeyOfRow(key);
    // Whole keys are compared here, unlike the substring test on list strings. A reported
    // "attendedBaggage" is looked up as "attendedBaggages", so a selection that holds just the
    // form without "s" does not match. An empty selection gives false.
    for (const std::string& s : selected)
        if (s == row)
            return true;
    return false;
}

std::string resultKeyOfRow(const std::string& key)
{
    // Index 7 is row 8, "attendedBaggages". The link is by position, so a row inserted above it or
    // a reordered table needs this index changed too.
    return key == kAttendedBaggageResultKey ? std::string(kTable[7].key) : key;
}

std::string joinEventTypeRows(const std::vector<bool>& rowTaken)
{
    std::string list;
    for (int row = 0; row < kEventTypeCount; ++row) {
        // The size is checked before the flag is read, because indexing past the end of a vector
        // is undefined. Flags beyond the last table row are never reached.
        if (row < static_cast<int>(rowTaken.size()) && rowTaken[row]) {
            list += kTable[row].key;
            // The comma follows the last key as well: rows 0 and 5 give "linedetection,parking,".
            // With no flag set the result is empty.
            list += ',';
        }
    }
    return list;
}

std::string joinEventTypeRows(const std::vector<int>& rows)
{
    // Going through flags sorts the rows and removes duplicates in one step: {5, 0, 5, 99} becomes
    // the flags for rows 0 and 5.
    std::vector<bool> taken(kEventTypeCount, false);
    for (int row : rows)
        if (row >= 0 && row < kEventTypeCount)
            taken[row] = true;
    return joinEventTypeRows(taken);
}

std::vector<int> selectEventTypeRows(const QString& list)
{
    // The limit cuts by table order, not by the order in the list. A list with every key gives
    // rows 0 to 14, so "yardTarry" at row 15 is left out even if it is written first.
    return rowsHeldBy(list, kMaxSelectedEventTypes);
}

std::vector<int> selectEventTypeRows(const std::string& list)
{
    return selectEventTypeRows(QString::fromStdString(list));
}

std::vector<int> supportedEventTypeRows(const QString& supportedList)
{
    // A device may support more types than can be selected at once, so the limit of
    // selectEventTypeRows is not applied.
    return rowsHeldBy(supportedList, 0);
}

std::vector<int> supportedEventTypeRows(const std::string& supportedList)
{
    return supportedEventTypeRows(QString::fromStdString(supportedList));
}

std::string defaultEventTypeList()
{
    // The default depends on the table's order: it runs from "linedetection" to "peopleNumChange".
    // Moving a row across that border changes it. Reading the string back with selectEventTypeRows
    // gives the same 15 rows.
    std::vector<int> rows;
    for (int row = 0; row < kMaxSelectedEventTypes; ++row)
        rows.push_back(row);
    return joinEventTypeRows(rows);
}

} // namespace EventTypeCatalogue
} // namespace EventDashboard
