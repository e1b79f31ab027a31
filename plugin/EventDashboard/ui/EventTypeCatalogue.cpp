// The event type catalogue table and the list-string operations built on it.
#include "EventDashboard/ui/EventTypeCatalogue.h"

#include <QCoreApplication>

namespace EventDashboard {
namespace EventTypeCatalogue {

namespace {

// Spellings are the device's, the language files' and the setup form's: keep them as they are.
const std::array<EventTypeEntry, kEventTypeCount> kTable = {{
    {"linedetection", "CrossTheCordonzUkSOYzrSg", "m_pChkLineDetection"},
    {"fielddetection", "IntrusionDetection", "m_pChkFieldDetection"},
    {"regionEntrance", "RegionEntranceDetection", "m_pChkRegionEntrance"},
    {"regionExiting", "RegionExitingDetection", "m_pChkRegionExiting"},
    {"loitering", "LoiteringDetection", "m_pChkLoitering"},
    {"parking", "StopTestingMF8GGFLC", "m_pChkParking"},
    {"unattendedBaggage", "UnattendedBaggageDetection", "m_pChkNnattendedBaggage"},
    {"attendedBaggages", "ObjectRemovalDetection", "m_pChkAttendedBaggage"},
    {"getUp", "AndTesting", "m_pChkGetup"},
    {"keyPersonGetUp", "KeyPersonGettingUpAlarm", "m_pChkKeyPersonGetup"},
    {"advReachHeight", "BrokenLineClimbingAlarm", "m_pChkReachHeight"},
    {"leavePosition", "LeaveDetection", "m_pChkLeavePosition"},
    {"toiletTarry", "ToiletTimeoutDetectibQLMdfqE", "m_pChkToiletTarry"},
    {"audioAbnormal", "SoundIntensityMutationDetection", "m_pChkAudioAbnormal"},
    {"peopleNumChange", "NumberOfAbnormallNdBrLJxDA", "m_pChkPeopleNumChange"},
    {"yardTarry", "YardTarryAlarm", "m_pChkYardTarry"},
    {"violentMotion", "VigorousExerciseTest", "m_pChkViolentMotion"},
    {"standUp", "PersonnelStandingTesdnCkILYn", "m_pChkStandup"},
    {"sitQuietly", "SittingStill", "m_pChkSitQuietly"},
    {"playCellphone", "PlayMobilePhoneELjsJwAM", "m_pChkPlayCellphone"},
    {"nonPoliceIntrusion", "NonpoliceInvasionxaJBLpwn", "m_pChkNonPoliceIntrusion"},
    {"policeAbsent", "ThePoliceWereNotPresvcpPvxQs", "m_pChkPoliceAbsent"},
    {"failDown", "AllOfASuddenFallOnThIpcQjJfE", "m_pChkFalllDown"},
    {"tossing", "ParabolicDetectionCwQRzMmDGw", "m_pChkTossing"},
    {"rapidMove", "FastMovingDetection", "m_pChkRapidMove"},
    {"group", "PeopleGatheringDetection", "m_pChkGroup"},
    {"framesPeopleCounting", "RegionalPeopleCountingAlarm", "m_pChkRegionalPeopleCounting"},
    {"physicalConfront", "PhysicalConfrontatioEwtlGLsH", "m_pChkPhysicalConfront"},
    {"peopleNumCounting", "TheNumberOfStatistics", "m_pChkNumberOfStatistics"},
    {"overtimeTarry", "TimeoutDetectionaOuaHHF", "m_pChkTimeoutDetection"},
    {"indoorPhysicalConfront", "PhysicalConflictindoUPOVRiJK", "m_pChkPhysicalConflictIndoor"},
    {"crowdSituationAnalysis", "CrowdSituationAnalysDePzebn", "m_pChkCrowdSituationAnalys"},
    {"uniformDetection", "RpSpJqBszIUcicrQP", "m_pChkUniformDetection"},
    {"personLeftAloneDetection", "Tarnel_Client.SingleDetectionXqCDluVzfA.name",
     "m_pChkPersonLeftAloneDetection"},
}};

// The same text as the display key of the attendedBaggages row, so that both spellings of the key
// show one name; change the two together.
constexpr const char* kAttendedBaggageDisplayKey = "ObjectRemovalDetection";

// Rows whose key the list holds, in table order, stopping after `limit` rows (0: no limit).
std::vector<int> rowsHeldBy(const QString& list, int limit)
{
    std::vector<int> rows;
    for (int row = 0; row < kEventTypeCount; ++row) {
        // Tested before the row is looked at, so with a limit of 2 the scan ends once two rows are
        // held and later keys in the list are ignored.
        if (limit > 0 && static_cast<int>(rows.size()) >= limit)
            break;
        if (listHoldsKey(list, QString::fromUtf8(kTable[row].key)))
            rows.push_back(row);
    }
    return rows;
}

} // namespace

// The index into this table is the row number that the other functions here take and return, so
// moving an entry changes what a stored row number means.
const std::array<EventTypeEntry, kEventTypeCount>& eventTypeTable()
{
    return kTable;
}

// Compares the whole key, unlike listHoldsKey, and gives -1 for a key the table lacks; test for
// that before using the result as an index.
int eventTypeRow(const std::string& key)
{
    for (int row = 0; row < kEventTypeCount; ++row)
        if (key == kTable[row].key)
            return row;
    return -1;
}

int eventTypeRowOfCheckBox(const QString& objectName)
{
    for (int row = 0; row < kEventTypeCount; ++row)
        if (objectName == QLatin1String(kTable[row].checkBoxName))
            return row;
    return -1;
}

// A plain substring search that does not look at the commas. It works because no key of the table
// is contained in another with the same case: keyPersonGetUp holds "GetUp" but not "getUp", and
// unattendedBaggage lacks the final s of attendedBaggages. Check a new key against the others in
// both directions. An empty key counts as held.
bool listHoldsKey(const QString& list, const QString& key)
{
    return list.contains(key, Qt::CaseSensitive);
}

bool listHoldsKey(const std::string& list, const std::string& key)
{
    return listHoldsKey(QString::fromStdString(list), QString::fromStdString(key));
}

// Looks the key up in the table first and then tries the result spelling of attended baggage. An
// unknown key gives a null QString, while a known key without a translation gives its display key,
// as translate() returns the source text then.
QString getEventTypeName(const QString& key)
{
    const char* displayKey = nullptr;
    for (const EventTypeEntry& entry : kTable) {
        if (key == QLatin1String(entry.key)) {
            displayKey = entry.displayKey;
            break;
        }
    }
    // Only reached with a null displayKey when no table row matched, so a table entry takes
    // precedence over this special spelling.
    if (displayKey == nullptr && key == QLatin1String(kAttendedBaggageResultKey))
        displayKey = kAttendedBaggageDisplayKey;
    if (displayKey == nullptr)
        return QString();
    return QCoreApplication::translate(kTranslationContext, displayKey, nullptr, -1);
}

// Rebuilds the list from the table rather than splitting it: "loitering,linedetection,loitering"
// gives linedetection, loitering. The order is the table's, duplicates collapse, unknown words
// drop out and no limit applies.
std::vector<std::string> getEventTypeList(const std::string& eventTypes)
{
    const QString list = QString::fromUtf8(eventTypes.data(), static_cast<int>(eventTypes.size()));
    std::vector<std::string> keys;
    for (int row : rowsHeldBy(list, 0))
        keys.emplace_back(kTable[row].key);
    return keys;
}

bool isSelectedEventType(const std::string& key, const std::vector<std::string>& selected)
{
    // Has to come before the next check: with nothing selected even the result spelling of
    // attended baggage is refused, whereas with any selection it is accepted without being
    // searched for.
    if (selected.empty())
        return false;
    if (key == kAttendedBaggageResultKey)
        return true;
    for (const std::string& s : selected)
        if (s == key)
            return true;
    return false;
}

// Every key is followed by a comma, the last one too: rows 0 and 4 give
// "linedetection,loitering,". Rows beyond the end of a short vector count as not taken, and flags
// beyond the table are ignored.
std::string joinEventTypeRows(const std::vector<bool>& rowTaken)
{
    std::string list;
    for (int row = 0; row < kEventTypeCount; ++row) {
        if (row < static_cast<int>(rowTaken.size()) && rowTaken[row]) {
            list += kTable[row].key;
            list += ',';
        }
    }
    return list;
}

std::string joinEventTypeRows(const std::vector<int>& rows)
{
    // Going through flags sorts the rows, removes duplicates and drops those out of range: 4, 0,
    // 4, -1 becomes "linedetection,loitering,". The vector<bool> also selects the other overload,
    // so this does not call itself.
    std::vector<bool> taken(kEventTypeCount, false);
    for (int row : rows)
        if (row >= 0 && row < kEventTypeCount)
            taken[row] = true;
    return joinEventTypeRows(taken);
}

// When the list holds more than kMaxSelectedEventTypes keys, the ones that come first in the table
// are kept, not the ones that come first in the list.
std::vector<int> selectEventTypeRows(const QString& list)
{
    return rowsHeldBy(list, kMaxSelectedEventTypes);
}

std::vector<int> selectEventTypeRows(const std::string& list)
{
    return selectEventTypeRows(QString::fromStdString(list));
}

// Shares the scan with selectEventTypeRows but passes 0, so no key found in the list is cut off.
std::vector<int> supportedEventTypeRows(const QString& supportedList)
{
    return rowsHeldBy(supportedList, 0);
}

std::vector<int> supportedEventTypeRows(const std::string& supportedList)
{
    return supportedEventTypeRows(QString::fromStdString(supportedList));
}

// The default is simply the first kMaxSelectedEventTypes rows, so reordering the top of the table
// changes it. The result has the trailing comma of joinEventTypeRows.
std::string defaultEventTypeList()
{
    std::vector<int> rows;
    for (int row = 0; row < kMaxSelectedEventTypes; ++row)
        rows.push_back(row);
    return joinEventTypeRows(rows);
}

} // namespace EventTypeCatalogue
} // namespace EventDashboard
