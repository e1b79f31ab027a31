// The event type catalogue: table, membership, list strings, limit and display names.
#include "EventDashboard/catalogue/EventTypeCatalogue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

using namespace EventDashboard;
using EventDashboard::EventTypeCatalogue::kAttendedBaggageResultKey;

namespace {

// Rows here are 0-based indices into the table and go in without a range check, so callers must
// pass rows the table has. Order and repeats are kept, which lets a comparison with the result
// check the order as well.
std::vector<std::string> keysOfRows(const std::vector<int>& rows)
{
    std::vector<std::string> keys;
    for (int row : rows)
        keys.push_back(eventTypeTable()[row].key);
    return keys;
}

// Turns the table's 1-based row numbers into the 0-based rows the catalogue works with:
// rowRange(20, 32) gives the 13 values 19 to 31. A last row below the first gives an empty list.
std::vector<int> rowRange(int firstRow, int lastRow) // 1-based, inclusive
{
    std::vector<int> rows;
    for (int r = firstRow; r <= lastRow; ++r)
        rows.push_back(r - 1);
    return rows;
}

// The rows every device and stored list knows; a type added later goes after them.
constexpr int kKnownRows = 34;

// Read from the live table, so tests built on it also cover types appended after the known rows.
// The cast to int avoids signed and unsigned comparisons in the loops.
int rowCount()
{
    return static_cast<int>(eventTypeTable().size());
}

std::string allKeysList()
{
    return joinEventTypeRows(rowRange(1, rowCount()));
}

TEST(Catalogue, TableRowsAsTheDeviceAndFormsSpellThem)
{
    const auto& t = eventTypeTable();
    // Stops the test here if the table is too short, because the checks below index it up to row
    // 34 without looking at its size.
    ASSERT_GE(t.size(), static_cast<size_t>(kKnownRows));
    struct Row
    {
        int number;
        const char* key;
        const char* displayKey;
        const char* checkBox;
    };
    // The numbers are 1-based, so the entry with number 34 is compared with t[33] below.
    const std::vector<Row> spotChecks = {
        {1, "linedetection", "CrossTheCordonzUkSOYzrSg", "m_pChkLineDetection"},
        {7, "unattendedBaggage", "UnattendedBaggageDetection", "m_pChkNnattendedBaggage"},
        {8, "attendedBaggages", "ObjectRemovalDetection", "m_pChkAttendedBaggage"},
        {15, "peopleNumChange", "NumberOfAbnormallNdBrLJxDA", "m_pChkPeopleNumChange"},
        {23, "failDown", "AllOfASuddenFallOnThIpcQjJfE", "m_pChkFalllDown"},
        {31, "indoorPhysicalConfront", "PhysicalConflictindoUPOVRiJK",
         "m_pChkPhysicalConflictIndoor"},
        {34, "personLeftAloneDetection", "Tarnel_Client.SingleDetectionXqCDluVzfA.name",
         "m_pChkPersonLeftAloneDetection"},
    };
    for (const Row& r : spotChecks) {
        SCOPED_TRACE(r.number);
        EXPECT_STREQ(t[r.number - 1].key, r.key);
        EXPECT_STREQ(t[r.number - 1].displayKey, r.displayKey);
        EXPECT_STREQ(t[r.number - 1].checkBoxName, r.checkBox);
        // The lookups by key and by check box name must lead back to the same 0-based row that the
        // table entry was read from.
        EXPECT_EQ(eventTypeRow(r.key), r.number - 1);
        EXPECT_EQ(eventTypeRowOfCheckBox(QString::fromLatin1(r.checkBox)), r.number - 1);
    }
    // The order of the known rows, as every list and grid of the module follows it; a new type is
    // appended, never put between them.
    EXPECT_EQ(joinEventTypeRows(rowRange(1, kKnownRows)),
              "linedetection,fielddetection,regionEntrance,regionExiting,loitering,parking,"
              "unattendedBaggage,attendedBaggages,getUp,keyPersonGetUp,advReachHeight,"
              "leavePosition,toiletTarry,audioAbnormal,peopleNumChange,yardTarry,violentMotion,"
              "standUp,sitQuietly,playCellphone,nonPoliceIntrusion,policeAbsent,failDown,tossing,"
              "rapidMove,group,framesPeopleCounting,physicalConfront,peopleNumCounting,"
              "overtimeTarry,indoorPhysicalConfront,crowdSituationAnalysis,uniformDetection,"
              "personLeftAloneDetection,");
    // This second form is not a key of the table, so the plain lookup does not find it;
    // resultKeyOfRow is what maps it to row 8's key.
    EXPECT_EQ(eventTypeRow(kAttendedBaggageResultKey), -1);
    // Row 7's check box is spelled m_pChkNnattendedBaggage, so this more natural spelling must
    // find nothing.
    EXPECT_EQ(eventTypeRowOfCheckBox("m_pChkUnattendedBaggage"), -1);
}

// The property that makes the case-sensitive substring test safe for the lists the module writes.
TEST(Catalogue, NoKeyOccursInsideAnotherKey)
{
    const auto& t = eventTypeTable();
    for (int a = 0; a < rowCount(); ++a) {
        // Both directions of a pair are tried, because one key may lie inside another without the
        // reverse being true.
        for (int b = 0; b < rowCount(); ++b) {
            if (a != b) {
                // The key of row b plays the list here and the key of row a is what is searched
                // for in it.
                EXPECT_FALSE(listHoldsKey(std::string(t[b].key), std::string(t[a].key)))
                    << t[a].key << " inside " << t[b].key;
            }
        }
    }
    // ...which a case-insensitive test would break.
    EXPECT_TRUE(QString("keyPersonGetUp").contains("getUp", Qt::CaseInsensitive));
    // The longer key has a capital G in "GetUp", which alone keeps it from matching "getUp".
    EXPECT_FALSE(listHoldsKey(QString("keyPersonGetUp,"), QString("getUp")));
    // Every written list reads back to exactly its rows.
    EXPECT_EQ(getEventTypeList(allKeysList()), keysOfRows(rowRange(1, rowCount())));
}

struct ListCase
{
    const char* name;
    std::string list;
    std::vector<std::string> expected;
};

TEST(Catalogue, GetEventTypeListTable)
{
    // A key counts when it occurs anywhere in the list text, and the result follows the table. So
    // "attendedBaggage," gives nothing, as it lacks the final s of row 8's key, and
    // "unattendedBaggage," gives row 7 alone for the same reason.
    const std::vector<ListCase> cases = {
        {"table_order_not_list_order", "group,linedetection,", {"linedetection", "group"}},
        {"duplicates_once", "linedetection,linedetection,", {"linedetection"}},
        {"empty", "", {}},
        {"unknown_keys_dropped", "PeopleCounting,fooBar,", {}},
        {"no_separators_needed", "tossinggroup", {"tossing", "group"}},
        {"inside_a_longer_word", "xyzlinedetectionabc,", {"linedetection"}},
        {"keyPersonGetUp_is_not_getUp", "keyPersonGetUp,", {"keyPersonGetUp"}},
        {"indoor_is_not_physicalConfront", "indoorPhysicalConfront,", {"indoorPhysicalConfront"}},
        {"case_differs", "LineDetection,GROUP,", {}},
        {"unattended_is_not_row_8", "unattendedBaggage,", {"unattendedBaggage"}},
        {"result_form_never_produced", "attendedBaggage,", {}},
        {"row_8_key", "attendedBaggages,", {"attendedBaggages"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getEventTypeList(c.list), c.expected);
    }
}

TEST(Catalogue, SelectingStopsAtFifteenRows)
{
    EXPECT_EQ(selectEventTypeRows(allKeysList()), rowRange(1, 15));

    // Two early rows plus the thirteen from 20 to 32 make fifteen, so row 33 and those after it
    // are cut. The gaps show that the limit counts the rows found and not their place in the
    // table.
    std::vector<int> someRows = {1, 3}; // rows 2 and 4
    for (int r : rowRange(20, rowCount()))
        someRows.push_back(r);
    const std::string list = joinEventTypeRows(someRows);
    std::vector<int> expected = {1, 3};
    for (int r : rowRange(20, 32))
        expected.push_back(r);
    EXPECT_EQ(selectEventTypeRows(list), expected);
    // The QString overload must stop at the same row as the std::string one.
    EXPECT_EQ(selectEventTypeRows(QString::fromStdString(list)), expected);

    // Filtering by a supported list has no limit.
    EXPECT_EQ(supportedEventTypeRows(allKeysList()), rowRange(1, rowCount()));
    // An empty list selects nothing; it does not fall back to the default list.
    EXPECT_TRUE(selectEventTypeRows(std::string()).empty());
}

TEST(Catalogue, SupportedListFiltersRowsInTableOrder)
{
    // The device's order and unknown keys do not matter; only row 8's own key makes it supported.
    const std::string supported = "group,PeopleCounting,attendedBaggage,linedetection,";
    // "attendedBaggage" lacks the final s of row 8's key, so the substring test does not report
    // that row as supported.
    EXPECT_EQ(keysOfRows(supportedEventTypeRows(supported)),
              (std::vector<std::string>{"linedetection", "group"}));
    EXPECT_EQ(keysOfRows(supportedEventTypeRows(QString("attendedBaggages,"))),
              std::vector<std::string>{"attendedBaggages"});
}

TEST(Catalogue, JoiningWritesKeysInTableOrderEachWithAComma)
{
    // Row 25 is "group" and row 0 "linedetection". The repeated 25 is written once, 99 and -1 are
    // skipped as outside the table, and the output follows the table rather than the argument.
    EXPECT_EQ(joinEventTypeRows(std::vector<int>{25, 0, 25, 99, -1}), "linedetection,group,");
    EXPECT_EQ(joinEventTypeRows(std::vector<int>{}), "");
    // In this overload the index is the row. The vector may be shorter than the table; rows past
    // its end count as not taken.
    std::vector<bool> taken(8, false);
    taken[1] = taken[7] = true;
    EXPECT_EQ(joinEventTypeRows(taken), "fielddetection,attendedBaggages,");
    // The default is the first fifteen rows, as many as selectEventTypeRows accepts, so reading it
    // back loses nothing.
    EXPECT_EQ(defaultEventTypeList(),
              "linedetection,fielddetection,regionEntrance,regionExiting,loitering,parking,"
              "unattendedBaggage,attendedBaggages,getUp,keyPersonGetUp,advReachHeight,"
              "leavePosition,toiletTarry,audioAbnormal,peopleNumChange,");
    EXPECT_EQ(getEventTypeList(defaultEventTypeList()).size(), 15u);
}

TEST(Catalogue, IsSelectedEventType)
{
    const std::vector<std::string> selected = {"linedetection", "getUp"};
    EXPECT_TRUE(isSelectedEventType("linedetection", selected));
    // The second form of row 8's key counts exactly when row 8 is selected.
    EXPECT_FALSE(isSelectedEventType(kAttendedBaggageResultKey, {"linedetection"}));
    // The result form is first mapped to "attendedBaggages" and then compared, so the selection
    // has to hold the table's spelling.
    EXPECT_TRUE(isSelectedEventType(kAttendedBaggageResultKey, {"linedetection", "attendedBaggages"}));
    EXPECT_FALSE(isSelectedEventType(kAttendedBaggageResultKey, {}));
    // The mapping leaves a key that already has the table's form as it is, so applying it twice
    // does no harm.
    EXPECT_EQ(resultKeyOfRow(kAttendedBaggageResultKey), "attendedBaggages");
    EXPECT_EQ(resultKeyOfRow("attendedBaggages"), "attendedBaggages");
    EXPECT_FALSE(isSelectedEventType("linedetection", {}));
    EXPECT_FALSE(isSelectedEventType("keyPersonGetUp", selected)); // exact, not a substring
    EXPECT_FALSE(isSelectedEventType("getup", selected));
    EXPECT_FALSE(isSelectedEventType("attendedBaggages", selected));
    EXPECT_TRUE(isSelectedEventType("attendedBaggages", {"attendedBaggages"}));
}

// Translations that tell the context and display key apart.
class MarkingTranslator : public QTranslator
{
public:
    // Answers "context|key", so a test sees which context was asked for. A lookup with a
    // disambiguation or a plural number gets a null string, for which Qt falls back to the source
    // text, and the comparison then fails.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        // Counted before the check, so that refused lookups show up in the count too.
        ++calls;
        if (disambiguation != nullptr || n != -1)
            return QString();
        return QString("%1|%2").arg(QString::fromLatin1(context), QString::fromLatin1(sourceText));
    }
    // A QTranslator without loaded data reports itself empty, and installTranslator then returns
    // false; this override lets the assertion on it hold.
    bool isEmpty() const override { return false; }
    // Mutable because translate is const.
    mutable int calls = 0;
};

TEST(Catalogue, GetEventTypeNameTranslatesInTheViewContext)
{
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these locals
    // are declared before it.
    int argc = 1;
    char arg0[] = "catalogue_tests";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));

    const QString removal = "EventDashboard::CEventDashboardDlg|ObjectRemovalDetection";
    EXPECT_EQ(getEventTypeName("attendedBaggages"), removal);
    EXPECT_EQ(getEventTypeName("attendedBaggage"), removal);
    EXPECT_EQ(getEventTypeName("linedetection"),
              "EventDashboard::CEventDashboardDlg|CrossTheCordonzUkSOYzrSg");
    EXPECT_EQ(getEventTypeName("personLeftAloneDetection"),
              "EventDashboard::CEventDashboardDlg|Tarnel_Client.SingleDetectionXqCDluVzfA.name");

    translator.calls = 0;
    // The name lookup is exact: "LineDetection" differs by case alone and "linedetection," by the
    // trailing comma, and both must be unknown.
    for (const char* unknown : {"PeopleCounting", "LineDetection", "", "linedetection,"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(getEventTypeName(unknown), QString());
    }
    EXPECT_EQ(translator.calls, 0); // unknown keys look nothing up
    // Taken out so that the last check sees the untranslated text.
    QCoreApplication::removeTranslator(&translator);

    // Without a translation the display key itself comes back.
    EXPECT_EQ(getEventTypeName("group"), "PeopleGatheringDetection");
}

} // namespace
